#include "scripthost/scriptedsearch.h"

#include <QTimer>

#include "engine/crawlrun.h"
#include "scripthost/scriptengine.h"
#include "scripthost/scripthookhost.h"
#include "store/listfiles.h"
#include "store/treg.h"

namespace Scripting {

namespace {

// Clears the starting flag and reads the settings back on every way out of a search.
class StartingScope {
public:
    StartingScope(bool& flag, std::function<void()> atEnd)
        : m_flag(flag), m_atEnd(std::move(atEnd)) {
        m_flag = true;
    }
    ~StartingScope() {
        m_atEnd();
        m_flag = false;
    }
    StartingScope(const StartingScope&) = delete;
    StartingScope& operator=(const StartingScope&) = delete;

private:
    bool& m_flag;                   // the search's starting flag
    std::function<void()> m_atEnd;  // the read-back
};

}  // namespace

ScriptedSearch::ScriptedSearch(ScriptedSearchEnvironment env, QObject* parent)
    : QObject(parent), m_env(std::move(env)) {
    connect(&m_env.engine, &TScriptEngine::macroBegin, this,
            [this] { start(m_env.run.Unfinished()); });
}

ScriptedSearch::~ScriptedSearch() = default;

void ScriptedSearch::start(bool restart) {
    m_aborted = false;
    m_lastError.clear();
    {
        const StartingScope scope(m_starting, [this] { readSettingsBack(); });
        try {
            runSteps(restart);
        } catch (const Engine::CommandError& e) {
            m_lastError = e.what();
            if (m_showFailures)
                m_env.owner.showMessage(Engine::MessageKind::Error, m_lastError);
        }
    }
    emit searchEnded();
    if (m_endRunAfterSearch)
        endRunLater();
}

void ScriptedSearch::runSteps(bool restart) {
    if (!m_env.engine.Run())
        return;
    if (!restart && !m_env.run.PrepareNewSearch(false))
        return;
    bool abort = false;
    try {
        m_env.hooks.OnStart(restart, abort);
    } catch (const Engine::ScriptError& e) {
        // Shown as the engine shows OnEnd's and OnDomain's; the search still starts,
        // and starting it is what clears the unfinished state again.
        m_env.owner.showMessage(Engine::MessageKind::Error, Engine::firstLine(e.what()));
    }
    m_env.run.RecordStartAddress();
    m_aborted = abort;
    // The user may have ended the script while OnStart ran (its End command, closing the
    // window): then there is no script to steer a search.
    if (abort || !m_env.engine.Run())
        return;
    if (restart)
        m_env.run.ContinueSearch();
    else
        m_env.run.StartSearch(false, false);
}

// What the script changed through the automation object lasts only for its search.
void ScriptedSearch::readSettingsBack() {
    m_env.reg.revert();
    try {
        m_env.lists = Store::loadPatternLists(m_env.dataDir);
    } catch (const std::exception& e) {
        m_env.owner.showMessage(Engine::MessageKind::Warning, e.what());
    }
}

void ScriptedSearch::endRunLater(int delayMs) {
    QTimer::singleShot(delayMs, this, [this, delayMs] {
        // Fired inside a search's own event processing: waiting here would hold that
        // search up, so look again later.
        if (m_starting) {
            endRunLater(delayMs);
            return;
        }
        m_env.engine.setRun(false);
        emit scriptEnded();
    });
}

}  // namespace Scripting
