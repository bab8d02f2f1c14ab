// The main window's dialogs that change the search: the options dialog, the Search Wizard
// and the getting-started dialog. The dialogs commit settings and lists themselves; the
// window applies what they report.

#include <QComboBox>
#include <QDialog>
#include <QScopeGuard>

#include "app/emaillistbox.h"
#include "app/mainform.h"
#include "app/visitedpagesmodel.h"
#include "engine/crawlrun.h"
#include "engine/dmdbf.h"
#include "platform/rasconnection.h"
#include "platform/windows1252.h"
#include "store/treg.h"
#include "ui/dialogcontext.h"
#include "ui/prompter.h"
#include "ui/tformgetstarted.h"
#include "ui/tformwizard.h"
#include "ui/tfrmopcoes.h"

namespace App {

Dialogs::DialogContext TMainForm::dialogContext() {
    return {m_services.reg, m_lists, m_services.dataDir, *m_parser, m_services.prompter};
}

// "&Clear Address List" acts at once: the box's drop-down empties, the typed text stays.
void TMainForm::clearAddressHistory() {
    m_history = Store::AddressHistory(m_services.dataDir);
    m_historyUnreadable = false;  // an empty history may now replace the file
    showHistory(m_urls->currentText());
}

void TMainForm::OptionsCommand(int tag) {
    guarded([this, tag] {
        Dialogs::OptionsEnvironment environment{Platform::RasAvailable(),
                                                [this] { clearAddressHistory(); }};
        Dialogs::TfrmOpcoes dialog(dialogContext(), std::move(environment), tag - 1, this);
        if (m_services.prompter.exec(dialog) != QDialog::Accepted)
            return;
        if (dialog.emailListDisplayChanged())
            ApplyScreenOptions();
        if (dialog.visitedListDisplayChanged() && m_run->tables())
            ApplyVisitedListDisplay();
    });
}

void TMainForm::ApplyVisitedListDisplay() {
    m_model->clear();
    if (!m_services.reg.riShowVisitedUrls.asBoolean() || !m_run->tables())
        return;
    const bool wasRebuilding = m_rebuildingRows;
    m_rebuildingRows = true;  // rows of a stored job show the first 100 characters
    const auto restore = qScopeGuard([&] { m_rebuildingRows = wasRebuilding; });
    m_run->tables()->forEachVisited([this](const Engine::VisitedRecord& v) {
        const int row = addRow(v.url, v.level, v.matchLevel);
        completeRow(row, Engine::RowOutcome{v.status, v.tempo, v.qte, v.size, {}});
    });
    m_model->flush();
}

void TMainForm::SearchWizardCommand() {
    guarded([this] {
        Dialogs::TFormWizard wizard(dialogContext(), this);
        if (m_services.prompter.exec(wizard) != QDialog::Accepted)
            return;
        m_urls->setEditText(wizard.startUrl());
        refreshStartEnabled();
        if (wizard.startNow())
            StartCommand();  // a new address starts a new search, after the save question
    });
}

// What the dialog asked for runs once it has gone: a script's search may take long.
void TMainForm::GettingStartedCommand() {
    Dialogs::GetStartedChoice choice = Dialogs::GetStartedChoice::Nothing;
    QString script;
    guarded([this, &choice, &script] {
        Dialogs::TFormGetStarted dialog(m_services.reg, m_services.prompter, true, this,
                                        m_services.sampleScriptsDir);
        if (m_services.prompter.exec(dialog) != QDialog::Accepted)
            return;
        choice = dialog.choice();
        script = dialog.scriptFile();
    });
    switch (choice) {
        case Dialogs::GetStartedChoice::Nothing:
            break;
        case Dialogs::GetStartedChoice::Wizard:
            SearchWizardCommand();
            break;
        case Dialogs::GetStartedChoice::Script:
            RunScript(script);
            break;
        case Dialogs::GetStartedChoice::FindScript:
            ScriptRunCommand();
            break;
    }
}

void TMainForm::showGettingStartedAtStartUp() {
    if (m_services.reg.riShowGettingStartedDialog.asBoolean())
        GettingStartedCommand();
}

}  // namespace App
