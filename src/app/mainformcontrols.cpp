// The main window's state on screen: the enabling rules of UpdateControls and the menus,
// the address box's change rule, the title, the status bar, the screen options and the
// key preview of the address box.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>

#include "app/emaillistbox.h"
#include "app/mainform.h"
#include "app/mostrecentusedlist.h"
#include "app/searchanimation.h"
#include "engine/crawlrun.h"
#include "engine/dmdbf.h"
#include "platform/windows1252.h"
#include "scripthost/scriptengine.h"
#include "store/treg.h"

namespace App {

void TMainForm::syncFileMenu() {
    const MainActions& a = m_actions;
    a.stop->setEnabled(a.stopBtn->isEnabled());
    a.start->setEnabled(a.refreshBtn->isEnabled());
    a.saveList->setEnabled(a.saveAsBtn->isEnabled());
    const bool hasJob = m_run->tables() != nullptr;
    a.saveJob->setEnabled(hasJob && !m_running);
    a.saveJobAs->setEnabled(hasJob && !m_running);
}

// The recent scripts are offered when there are some.
void TMainForm::syncScriptMenu() {
    const bool scripts = scriptsAvailable();
    m_actions.scriptReopen->menuAction()->setEnabled(scripts && !m_macroOpenMru->isEmpty());
    m_actions.scriptRerun->menuAction()->setEnabled(scripts && !m_macroRunMru->isEmpty());
}

void TMainForm::syncPopupMenu() {
    m_actions.openUrl->setEnabled(selectedRow() >= 0);
}

// RunState idle or running: which commands are available.
void TMainForm::UpdateControls() {
    const MainActions& a = m_actions;
    const bool running = m_running;
    if (running && !m_busyCursor) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        m_busyCursor = true;
    } else if (!running && m_busyCursor) {
        QApplication::restoreOverrideCursor();
        m_busyCursor = false;
    }
    a.stopBtn->setEnabled(running);
    m_urls->setEnabled(!running);
    for (QMenu* menu : {a.fileMenu, a.optionsMenu, a.scriptMenu, a.helpMenu})
        menu->menuAction()->setEnabled(!running);
    // The list is saved between searches only: the export needs the e-mail table closed.
    const bool hasEmails = m_run->tables() && m_run->tables()->emailCount() > 0;
    setSaveListEnabled(hasEmails && !running);
    refreshStartEnabled();
    // Scripts work on unnamed jobs only, one at a time.
    const bool scripts = scriptsAvailable();
    for (QAction* script : {a.scriptEdit, a.scriptOpen, a.scriptRun})
        script->setEnabled(scripts);
    syncScriptMenu();
    m_animate->setActive(running);
    syncFileMenu();
}

// The button and the menu item (with its Ctrl+S) together.
void TMainForm::setSaveListEnabled(bool on) {
    m_actions.saveAsBtn->setEnabled(on);
    m_actions.saveList->setEnabled(on);
}

// Start is available when the address box holds text and no search runs; a running
// script has the job to itself.
void TMainForm::refreshStartEnabled() {
    const bool on = !m_running && !m_urls->currentText().isEmpty() && !m_scriptEngine->Run();
    m_actions.refreshBtn->setEnabled(on);
    m_actions.start->setEnabled(on);
}

// A change the user made: Start now begins a new search instead of resuming.
void TMainForm::addressEdited() {
    m_run->setAddress(Platform::toWindows1252(m_urls->currentText()));
    refreshStartEnabled();
}

QString TMainForm::titleText() const {
    const std::string& job = m_run->JobFileName();
    const QString name =
        job.empty() ? QString::fromLatin1(kUnnamedJob)
                    : QString::fromStdString(std::filesystem::path(job).filename().string());
    const QString marker = m_run->recovered() ? QString::fromLatin1(kRecoveredMarker) : QString();
    return QStringLiteral("%1 - [%2] %3    %4")
        .arg(QString::fromLatin1(kProduct), name, marker, QString());
}

void TMainForm::refreshTitle() {
    setWindowTitle(titleText());
}

void TMainForm::resetStatusPanels() {
    m_shownSecond = -1;
    m_shownVisited = m_shownPending = -1;
    showUrlCounts(m_run->tables() ? m_run->tables()->visitedCount() : 0,
                  m_run->tables() ? m_run->tables()->pendingCount() : 0);
    showEmailCounts(m_run->tables() ? m_run->tables()->emailCount() : 0,
                    m_run->tables() ? m_run->tables()->lastEmail() : std::string());
    setPanel(0, QStringLiteral("00:00:00"));
}

// During a search the figures change with every page; repainting the status bar each
// time would cost the crawl more than the pages do, so the labels follow at most ten
// times a second.
void TMainForm::setPanel(int panel, const QString& text) {
    m_panelTexts[panel] = text;
    if (!m_running)
        showPanels();
    else if (!m_panelTimer->isActive())
        m_panelTimer->start();
}

void TMainForm::showPanels() {
    m_panelTimer->stop();
    for (int i = 0; i < 5; ++i) {
        if (m_panels[i]->text() != m_panelTexts[i])
            m_panels[i]->setText(m_panelTexts[i]);
    }
    m_panels[4]->setToolTip(m_panelTexts[4]);  // the whole address when the panel cuts it
}

QString TMainForm::statusText(int panel) const {
    return panel >= 0 && panel < 5 ? m_panelTexts[panel] : QString();
}

void TMainForm::ApplyScreenOptions() {
    const bool show = m_services.reg.riShowEmailList.asBoolean();
    if (m_emailListShown && !show)
        m_mmEmails->clearAddresses();
    if (!m_emailListShown && show && m_run->tables()) {
        std::vector<std::string> last;
        m_run->tables()->FillEmailList(last);
        m_mmEmails->fill(last);
    }
    m_emailListShown = show;
    m_panel1->setVisible(show);
    if (m_splitter2->handle(1))
        m_splitter2->handle(1)->setVisible(show);
}

// Key preview: Enter in the address box clicks Start; no Enter reaches the box itself,
// so it neither inserts an item nor beeps.
bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_urls->lineEdit() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (!m_urls->currentText().isEmpty() && m_actions.refreshBtn->isEnabled())
                m_actions.refreshBtn->trigger();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace App
