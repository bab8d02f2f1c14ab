// The main window as the engine's owner: rows, counts, addresses, questions.

#include <QApplication>
#include <QComboBox>
#include <QLabel>

#include "app/emaillistbox.h"
#include "app/mainform.h"
#include "app/progresswindow.h"
#include "app/visitedpagesmodel.h"
#include "engine/crawlrun.h"
#include "platform/windows1252.h"
#include "store/treg.h"
#include "ui/prompter.h"

namespace App {
namespace {

// Applied only while m_rebuildingRows is set, so rows added during a live search keep their whole
// URL.
constexpr int kRebuiltCaptionLength = 100;  // rows of an opened job show this much URL

// Engine strings are Windows-1252 bytes; every engine text passes through here before it reaches a
// widget or dialog.
QString ui(const std::string& text) {
    return Platform::fromWindows1252(text);
}

Dialogs::MessageKind boxKind(Engine::MessageKind kind) {
    switch (kind) {
        case Engine::MessageKind::Error:
            return Dialogs::MessageKind::Error;
        case Engine::MessageKind::Warning:
            return Dialogs::MessageKind::Warning;
        case Engine::MessageKind::Information:
            break;
    }
    // Information, and any value outside the three cases, lands here.
    return Dialogs::MessageKind::Information;
}

}  // namespace

void TMainForm::showMessage(Engine::MessageKind kind, const std::string& text) {
    const Dialogs::MessageKind box = boxKind(kind);
    m_services.prompter.message(this, box, Dialogs::captionOf(box), ui(text));
}

bool TMainForm::confirm(const std::string& text) {
    return m_services.prompter.confirm(this, ui(text));
}

// Returns -1 and adds nothing when riShowVisitedUrls is off; otherwise it returns the model's row
// index.
int TMainForm::addRow(const std::string& entry, int level, int matchLevel) {
    if (!m_services.reg.riShowVisitedUrls.asBoolean())
        return -1;
    QString caption = ui(entry);
    if (m_rebuildingRows)
        caption.truncate(kRebuiltCaptionLength);
    return m_model->addRow(caption, level, matchLevel);
}

void TMainForm::showRowProgress(int row, std::int64_t bytes, int percent) {
    m_model->showProgress(row, bytes, percent);
}

void TMainForm::completeRow(int row, const Engine::RowOutcome& outcome) {
    m_model->complete(row, outcome.status, outcome.seconds, outcome.emails, outcome.bytes,
                      ui(outcome.failure));
}

void TMainForm::markRowUnfinished(int row) {
    m_model->markUnfinished(row);
}

void TMainForm::deleteRow(int row) {
    m_model->removeRow(row);
}

void TMainForm::clearRows() {
    m_model->clear();
}

void TMainForm::removeRequeuedRows(bool includeFailed) {
    m_model->removeRequeued(includeFailed);
}

// The counts change with every page; a label is only touched when its text changes.
void TMainForm::showUrlCounts(int visited, int pending) {
    // resetStatusPanels sets m_shownVisited and m_shownPending to -1, so the first call after a
    // reset always writes both panels; a repeated count such as 5 then 5 writes nothing.
    if (visited != m_shownVisited) {
        m_shownVisited = visited;
        setPanel(1, QStringLiteral("URLs Visited: %1").arg(visited));
    }
    if (pending != m_shownPending) {
        m_shownPending = pending;
        setPanel(2, QStringLiteral("URLs Pending: %1").arg(pending));
    }
}

void TMainForm::showElapsed(std::int64_t milliseconds) {
    // Integer division: 1500 ms and 1999 ms both give second 1, so the second call returns early.
    // Only whole-second changes reach setPanel, and formatElapsedTime still gets the full
    // milliseconds.
    const std::int64_t second = milliseconds / 1000;
    if (second == m_shownSecond)
        return;
    m_shownSecond = second;
    setPanel(0, formatElapsedTime(milliseconds));
}

void TMainForm::showEmailCounts(int emails, const std::string& lastEmail) {
    setPanel(3, QStringLiteral("E-mails: %1").arg(emails));
    setPanel(4, QStringLiteral("Last E-mail: %1").arg(ui(lastEmail)));
    // Between searches Save List follows the count; during one, UpdateControls keeps it off.
    if (!m_running)
        setSaveListEnabled(emails > 0);
}

void TMainForm::emailFound(const std::string& address) {
    if (m_services.reg.riShowEmailList.asBoolean())
        m_mmEmails->addAddress(address);
    if (!m_running)
        setSaveListEnabled(true);
}

void TMainForm::clearEmails() {
    if (m_services.reg.riShowEmailList.asBoolean())
        m_mmEmails->clearAddresses();
}

// The search starts from this address: it goes to the top of the history.
void TMainForm::startUrlAccepted(const std::string& url) {
    // The drop-down is rebuilt only when touch returns an entry, shown as the box's text.
    const auto top = m_history.touch(url, m_services.reg.riAddressListLength.asInteger());
    if (top)
        showHistory(ui(*top));
}

void TMainForm::showHistory(const QString& current) {
    // Blocks the box's signals while it is refilled, so clear, addItem and setCurrentIndex reach
    // no handler connected to them.
    const QSignalBlocker quiet(m_urls);
    m_urls->clear();
    for (const std::string& entry : m_history.entries())
        m_urls->addItem(ui(entry));
    // No item is selected, so the edit text is exactly current and not the first history entry.
    m_urls->setCurrentIndex(-1);
    m_urls->setEditText(current);
}

void TMainForm::updateControls(bool running) {
    // Read before m_running is overwritten, so runningChanged is emitted only on a real change of
    // state.
    const bool changed = running != m_running;
    m_running = running;
    m_model->flush();
    m_mmEmails->setCoalescing(running);
    // Writes the texts setPanel held back for its timer at once.
    showPanels();
    refreshTitle();  // a new search has replaced the job
    UpdateControls();
    if (changed)
        Q_EMIT runningChanged(running);
}

void TMainForm::setEnabled(bool enabled) {
    QWidget::setEnabled(enabled);
}

// The engine is about to discard a job with an unsaved interrupted search.
bool TMainForm::querySaveJob() {
    // Answers true without asking a second time.
    if (m_saveQuestionAsked)
        return true;  // the command asked already and the user said No
    return QuerySaveJob();
}

void TMainForm::saveList() {
    m_model->flush();
    SaveListCommand();
}

void TMainForm::showProgress(const std::string& caption, int percent) {
    // A report already at 100% opens no window; once a window exists, every later report goes to
    // it.
    if (!m_progress) {
        if (percent >= 100)
            return;
        m_progress = new ProgressWindow(this);
    }
    m_progress->report(ui(caption), percent);
}

}  // namespace App
