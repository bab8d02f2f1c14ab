/*
 * Runs the tip dialog from a TTips value: execute copies every caption, the check box state, the
 * tips and the tutorial handler into a fresh form, runs it through the prompter and copies the
 * check box back; setUpOrnitraxTips fills a TTips with the main window's English captions and
 * tips.
 */
#include "tips.h"

#include "app/tipform.h"
#include "ui/prompter.h"

namespace App {

bool TTips::execute(QWidget* parent, Dialogs::Prompter& prompter) {
    // The form lives only for this call, so each execute starts from the current TTips values and
    // picks a new random tip.
    TTipForm form(parent);
    form.setWindowTitle(Title);
    form.setHeading(TipWelcome);
    form.setHelpText(TipHelp);
    form.setNotShowAtStart(NotShowAtStart);
    form.setTips(m_tips);
    form.setCaptions(CaptionOK, CaptionNextTip, CaptionPreviosTip, CaptionTutorial,
                     CaptionDontShowTips);
    // An empty onTutorial hides the tutorial button, so the handler has to be set before execute
    // for the button to appear.
    form.setTutorialHandler(onTutorial);
    // Only a QDialog::Accepted result counts as Ok; rejecting or closing the dialog gives false.
    const bool ok = prompter.exec(form) == QDialog::Accepted;
    // The check box is read back whatever the result, so a change is kept even when the dialog is
    // cancelled.
    NotShowAtStart = form.notShowAtStart();
    return ok;
}

void setUpOrnitraxTips(TTips& tips) {
    // Every caption is set here, replacing the class's default captions.
    tips.Title = QStringLiteral("Tip of The Day");
    tips.TipHelp = QStringLiteral("Did you know that...");
    tips.TipWelcome = QStringLiteral("Welcome to Ornitrax!");
    tips.CaptionOK = QStringLiteral("Ok");
    tips.CaptionNextTip = QStringLiteral("&Next Tip");
    tips.CaptionPreviosTip = QStringLiteral("&Previous Tip");
    tips.CaptionTutorial = QStringLiteral("&Tutorial");
    tips.CaptionDontShowTips = QStringLiteral("&Don't show tips at startup");
    // Replaces any earlier list; Next walks the tips in this order, starting from the randomly
    // picked one and wrapping after the thirteenth.
    tips.setTips({
        QStringLiteral("If you are behind a proxy, do not forget to fill the proxy fields in "
                       "the connection tab."),
        QStringLiteral("You can use Ornitrax's jobs to save and restore any unfinished "
                       "search.."),
        QStringLiteral("Enable the Autosave feature to protect your searches from abnormal "
                       "interruptions."),
        QStringLiteral("Just fill the \"Address\" field with the URL you want to search and "
                       "press \"Start\" to begin the search."),
        QStringLiteral("To increase the quality of the e-mails collected, check \"Get only "
                       "e-mails preceeded by 'mailto:'\" in the \"General\" options tab."),
        QStringLiteral("If you have a fast internet connection, increase the value of "
                       "\"Simultaneous connections\"  in the \"Connections\" options tab."),
        QStringLiteral("Check \"Auto hang up when finished\" if use a phone line to access the "
                       "internet and you want to finish the connection when the search is "
                       "done. (That will save your money!)."),
        QStringLiteral("If you want to search a single domain only, such as www.example.org, "
                       "uncheck \"Visit foreign domains\" in the \"Depth\" options tab."),
        QStringLiteral("If you just want to visit the FIRST page of each url (i.e. you do not "
                       "want to search any links this page has),  check \"Restrict to\" 1 "
                       "\"levels at the starting domain\"."),
        QStringLiteral("Uncheck \"Show E-mails list\" in the \"Screen\" options tab to prevent "
                       "it of being shown."),
        QStringLiteral("You can filter the e-mails you want to get in the \"E-mail Selection\" "
                       "options tab. You can even use the \"?\" , \"*\" wildcards!"),
        QStringLiteral("You can filter the URLs you want to search in the \"URL Selection\" "
                       "options tab. You can even use the \"?\",\"*\" wildcards!"),
        QStringLiteral("Since ZavrikScript is 100% VBA, you should consider buying a book to "
                       "master it."),
    });
}

}  // namespace App
