// The main window's commands: jobs, the list export, start and stop, recent jobs, help.
// Each runs inside guarded(), the one place where a failed command becomes an error box.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTreeView>
#include <QUrl>

#include "app/aboutbox.h"
#include "app/emaillistbox.h"
#include "app/mainform.h"
#include "app/mostrecentusedlist.h"
#include "app/visitedpagesmodel.h"
#include "engine/crawlrun.h"
#include "engine/dmdbf.h"
#include "platform/windows1252.h"
#include "store/listexport.h"
#include "store/treg.h"
#include "ui/prompter.h"

namespace App {
namespace {

// Engine messages are Windows-1252 text, but some carry a file name, which on Linux is
// UTF-8: take the bytes as UTF-8 when they are valid UTF-8.
QString messageText(const char* what) {
    const QByteArray bytes(what);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? Platform::fromWindows1252(bytes.toStdString()) : text;
}

std::filesystem::path toPath(const QString& file) {
    return std::filesystem::path(file.toStdString());
}

// Sets a flag for the lifetime of a scope.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~FlagScope() { m_flag = m_was; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
    bool m_was;
};

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

int commandDepth = 0;  // guarded() calls in progress; commands nest (Start -> save list)

}  // namespace

void TMainForm::guarded(const std::function<void()>& command) {
    ++commandDepth;
    try {
        command();
    } catch (const std::exception& e) {
        m_services.prompter.message(this, Dialogs::MessageKind::Error,
                                    QString::fromLatin1(kProduct), messageText(e.what()));
    }
    --commandDepth;
    if (commandDepth == 0) {
        refreshTitle();
        UpdateControls();
    }
}

// "Save Current Job": false when the user cancelled, here or in the save dialog.
bool TMainForm::QuerySaveJob() {
    if (!m_run->JobUnsaved())
        return true;
    switch (m_services.prompter.askYesNoCancel(this, QString::fromLatin1(kSaveJobCaption),
                                               QString::fromLatin1(kSaveJobQuestion))) {
        case Dialogs::Answer::Yes:
            try {
                return saveJob();
            } catch (const std::exception& e) {
                // The job could not be saved: keep it rather than go on and lose it.
                m_services.prompter.message(this, Dialogs::MessageKind::Error,
                                            QString::fromLatin1(kProduct), messageText(e.what()));
                return false;
            }
        case Dialogs::Answer::No:
            return true;
        case Dialogs::Answer::Cancel:
            break;
    }
    return false;
}

bool TMainForm::saveJob() {
    const std::string& name = m_run->JobFileName();
    if (name.empty())
        return saveJobAs();
    m_run->SaveJob(std::filesystem::path(name));
    refreshTitle();
    return true;
}

bool TMainForm::saveJobAs() {
    const auto file = m_services.prompter.saveFile(
        this, {QString(), QStringLiteral("swj"), QString::fromLatin1(kJobFilter),
               Platform::fromWindows1252(m_services.reg.riJobsDirectory.Text())});
    if (!file)
        return false;
    m_mru->add(file->path);
    m_run->SaveJob(toPath(file->path));
    refreshTitle();
    return true;
}

void TMainForm::NewJobCommand() {
    guarded([this] {
        if (!m_run->ResetJob(true))
            return;
        m_urls->setEditText(QString());
        m_run->setAddress(std::string());
        afterJobReset();
    });
}

void TMainForm::OpenJobCommand() {
    guarded([this] {
        if (!QuerySaveJob())
            return;
        FlagScope asked(m_saveQuestionAsked);
        const auto file = m_services.prompter.openFile(
            this, {QString(), QStringLiteral("swj"), QString::fromLatin1(kJobFilter),
                   Platform::fromWindows1252(m_services.reg.riJobsDirectory.Text())});
        if (!file)
            return;
        m_mru->add(*file);
        OpenJob(*file);
    });
}

void TMainForm::SaveJobCommand() {
    guarded([this] { saveJob(); });
}

void TMainForm::SaveJobAsCommand() {
    guarded([this] { saveJobAs(); });
}

void TMainForm::SaveListCommand() {
    guarded([this] {
        const auto choice = m_services.prompter.saveFile(
            this, {QStringLiteral("Save list as"), QStringLiteral("dbf"),
                   QString::fromLatin1(kListFilter),
                   Platform::fromWindows1252(m_services.reg.riListsDirectory.Text())});
        if (!choice)
            return;
        const int index = std::clamp(choice->filterIndex, 1, 3);
        WaitCursor busy;
        m_run->ExportList(toPath(choice->path), static_cast<Store::ExportFormat>(index));
    });
}

void TMainForm::StartCommand() {
    guarded([this] {
        m_run->setAddress(Platform::toWindows1252(m_urls->currentText()));
        m_run->Start();
    });
}

void TMainForm::StopCommand() {
    m_run->StopSearch();
}

void TMainForm::OpenRecentJob(const QString& file) {
    guarded([this, file] {
        if (!QFileInfo::exists(file))
            throw Engine::CommandError("File not found: " + file.toStdString());
        if (!QuerySaveJob())
            return;
        FlagScope asked(m_saveQuestionAsked);
        OpenJob(file);
    });
}

// Opens a job file; resumes it at once when StartJobImmeadiately says so. True when it
// resumed. On failure the window shows no job and the error goes to the caller.
bool TMainForm::OpenJob(const QString& file) {
    {
        WaitCursor busy;
        FlagScope rebuilding(m_rebuildingRows);
        try {
            m_run->OpenJob(toPath(file));
        } catch (...) {
            afterJobReset();
            throw;
        }
        m_urls->setEditText(Platform::fromWindows1252(m_run->address()));
        if (m_emailListShown) {
            std::vector<std::string> last;
            m_run->tables()->FillEmailList(last);
            m_mmEmails->fill(last);
        }
        m_model->flush();
        refreshTitle();
        UpdateControls();
    }
    if (!m_services.reg.riStartJobImmeadiately.asBoolean())
        return false;
    m_run->ResumeSearch();
    return true;
}

void TMainForm::afterJobReset() {
    refreshTitle();
    resetStatusPanels();
    UpdateControls();
}

void TMainForm::ShowTips() {
    guarded([this] {
        m_tips.NotShowAtStart = !m_services.reg.riShowTipOfTheDay.asBoolean();
        m_tips.execute(this, m_services.prompter);
        m_services.reg.riShowTipOfTheDay.setAsBoolean(!m_tips.NotShowAtStart);
        m_services.reg.apply();  // now, not only at exit
    });
}

void TMainForm::ShowAbout() {
    guarded([this] {
        TAboutBox box(m_version, this);
        m_services.prompter.exec(box);
    });
}

void TMainForm::ShowHelp() {
    guarded([this] {
        const QString file = m_services.helpFile;
        if (file.isEmpty() || !QFileInfo::exists(file))
            throw Engine::CommandError(
                "The manual was not found" +
                (file.isEmpty() ? std::string() : ": " + file.toStdString()));
        const QUrl url = QUrl::fromLocalFile(file);
        const bool opened =
            m_services.openUrl ? m_services.openUrl(url) : QDesktopServices::openUrl(url);
        if (!opened)
            throw Engine::CommandError("No program could open " + file.toStdString());
    });
}

int TMainForm::selectedRow() const {
    const QModelIndexList rows = m_lvUrls->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

// A POST entry carries its form data after "|"; the browser gets the address only.
void TMainForm::openSelectedUrl() {
    const int row = selectedRow();
    if (row < 0)
        return;
    const QString entry = m_model->urlAt(row);
    const QUrl url(entry.section(QLatin1Char('|'), 0, 0));
    if (m_services.openUrl)
        m_services.openUrl(url);
    else
        QDesktopServices::openUrl(url);
}

void TMainForm::copySelectedUrl() {
    const int row = selectedRow();
    if (row >= 0)
        QApplication::clipboard()->setText(m_model->urlAt(row));
}

}  // namespace App
