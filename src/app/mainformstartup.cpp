// The window's side of start-up (the data directory, recovery, the command line, the tips,
// getting started) and of closing.

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QTimer>

#include "app/automationhosting.h"
#include "app/mainform.h"
#include "engine/crawlrun.h"
#include "platform/datadirlock.h"
#include "scripthost/scriptengine.h"
#include "store/treg.h"
#include "ui/prompter.h"

namespace App {
namespace {

constexpr int kCloseRetryMs = 100;  // as the editor waits for a run to end

}  // namespace

std::unique_ptr<TMainForm> createMainForm(const MainFormServices& services,
                                          const std::function<void()>& beforeRefusal) {
    try {
        return std::make_unique<TMainForm>(services);
    } catch (const Platform::DataDirLockError& e) {
        QString text;
        const QString dir = QString::fromStdString(services.dataDir.string());
        const pid_t holder = Platform::DataDirLock::recordedHolder(services.dataDir);
        if (e.reason() == Platform::DataDirLockError::Reason::Busy && holder > 0)
            text = QStringLiteral(
                       "Ornitrax cannot start: its data directory %1 is in use by "
                       "another Ornitrax window or search (process %2).")
                       .arg(dir)
                       .arg(holder);
        else
            text = QStringLiteral("Ornitrax cannot start: ") + QString::fromLocal8Bit(e.what());
        if (beforeRefusal)
            beforeRefusal();
        services.prompter.message(nullptr, Dialogs::MessageKind::Error,
                                  QString::fromLatin1(TMainForm::kProduct), text);
        return nullptr;
    }
}

void TMainForm::startUpSequence(const QString& jobFile) {
    startUp(jobFile);
    showTipsAtStartUp();
    showGettingStartedAtStartUp();
}

void TMainForm::startUp(const QString& jobFile) {
    guarded([this, jobFile] {
        std::error_code ec;
        if (std::filesystem::exists(m_run->autosaveFile(), ec) &&
            m_services.prompter.confirm(this, QString::fromLatin1(kAutosaveQuestion))) {
            OpenJob(QString::fromStdString(m_run->autosaveFile().string()));
            return;
        }
        if (jobFile.isEmpty()) {
            m_run->ResetJob(false);
            afterJobReset();
            return;
        }
        try {
            if (!QFileInfo::exists(jobFile))
                throw Engine::CommandError("File not found \"" + jobFile.toStdString() + "\"");
            // A job opened with StartJobImmeadiately on has resumed already: once is enough.
            if (!OpenJob(jobFile))
                m_run->ResumeSearch();
        } catch (...) {
            if (!m_run->running()) {
                m_run->ResetJob(false);
                afterJobReset();
            }
            throw;
        }
    });
}

void TMainForm::showTipsAtStartUp() {
    if (m_services.reg.riShowTipOfTheDay.asBoolean())
        ShowTips();
}

// The close command is off while a search runs. Otherwise a running script is ended, an
// unsaved job is offered for saving (Cancel keeps the window open) and the script editor
// closes for good (it may ask about its own text).
void TMainForm::closeEvent(QCloseEvent* event) {
    if (m_running) {
        event->ignore();
        return;
    }
    if (m_automation && !m_automation->mayClose(this, m_services.prompter)) {
        event->ignore();
        return;
    }
    bool close = false;
    guarded([this, &close] {
        stopScriptForClose();
        // A script procedure below this close (in its MsgBox or DoEvents) has still to
        // return: the window closes once it has, and asks its questions then.
        if (m_scriptEngine->interpreter().running()) {
            QTimer::singleShot(kCloseRetryMs, this, [this] {
                if (!m_running)
                    QWidget::close();
            });
            return;
        }
        close = QuerySaveJob() && closeEditorForGood();
    });
    if (close)
        event->accept();
    else
        event->ignore();
}

}  // namespace App
