#pragma once
// TTips: the "Tip of The Day" of the main window: its captions and its list of tips, and
// running the tip dialog (TTipForm) with them. The main window reads and writes the
// ShowTipOfTheDay setting around execute().

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace Dialogs {
class Prompter;
}

namespace App {

class TTips {
public:
    QString Title;                // the dialog's caption
    QString TipHelp;              // heading above the tip text
    QString TipWelcome;           // the dialog's heading
    bool NotShowAtStart = false;  // the check box
    QString CaptionOK = QStringLiteral("Ok");
    QString CaptionNextTip;
    QString CaptionPreviosTip = QStringLiteral("Dica &Anterior");
    QString CaptionTutorial = QStringLiteral("&Tutorial");
    QString CaptionDontShowTips;
    std::function<void()> onTutorial;  // shows the tutorial button when set

    void setTips(const QStringList& tips) { m_tips = tips; }
    const QStringList& tips() const { return m_tips; }
    int TipsCount() const { return static_cast<int>(m_tips.size()); }

    // Runs the dialog modally through `prompter`; reads the check box back into
    // NotShowAtStart. True when it was closed with Ok.
    bool execute(QWidget* parent, Dialogs::Prompter& prompter);

private:
    QStringList m_tips;  // the tip texts
};

// TTips as the main window sets it up: captions and the thirteen tips.
void setUpOrnitraxTips(TTips& tips);

}  // namespace App
