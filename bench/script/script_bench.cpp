// ZavrikScript side by side with Lua 5.4 on the same four programs (programs/*.SBS and
// programs/*.lua), and the hook path: a hook looked up once, then AddUrlQuery called with
// five by-reference arguments and a two-statement body.
//
// The ZavrikScript figures include compiling the file; the Lua figures include starting
// the lua5.4 process (about a millisecond), which runs its own compiler too.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <unistd.h>
#include <QCoreApplication>
#include <string>

#include "script/interpreter.h"
#include "scripthost/scriptengine.h"
#include "scripthost/scripthookhost.h"

extern char** environ;

namespace {

const char* const kPrograms[] = {"count", "fib", "strings", "sort"};

std::string programFile(int index, const char* extension) {
    return std::string(ORNITRAX_BENCH_PROGRAMS) + "/" + kPrograms[index] + extension;
}

QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "script_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

void BM_ZavrikScript(benchmark::State& state) {
    app();
    const std::string file = programFile(int(state.range(0)), ".SBS");
    Scripting::TScriptEngine engine;
    engine.setFileName(file);
    for (auto _ : state) {
        if (engine.runMain() != Scripting::TScriptEngine::MainOutcome::Completed) {
            state.SkipWithError(("the program failed: " + file).c_str());
            break;
        }
    }
    state.SetLabel(kPrograms[state.range(0)]);
}
BENCHMARK(BM_ZavrikScript)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Runs lua5.4 on the file with its output to /dev/null; false when it did not run.
bool runLua(const std::string& file) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string program = "lua5.4";
    char* argv[] = {program.data(), const_cast<char*>(file.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "lua5.4", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_Lua(benchmark::State& state) {
    const std::string file = programFile(int(state.range(0)), ".lua");
    for (auto _ : state) {
        if (!runLua(file)) {
            state.SkipWithError("lua5.4 did not run (tools/install-deps.sh installs it)");
            break;
        }
    }
    state.SetLabel(kPrograms[state.range(0)]);
}
BENCHMARK(BM_Lua)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr char kHookScript[] =
    "Sub AddUrlQuery (Url as String , ForeignLevel as Integer, Level as Integer, MatchLevel as "
    "Integer, AddUrl as Boolean)\n"
    "    Level = Level + 1\n"
    "    AddUrl = ForeignLevel < 3\n"
    "End Sub\n";

// The whole path the crawl takes: the hook host's call, arguments in, answers converted
// and written back.
void BM_HookAddUrlQuery(benchmark::State& state) {
    app();
    Scripting::TScriptEngine engine;
    Scripting::ScriptHookHost hooks(engine);
    engine.setText(kHookScript);
    if (!engine.setRun(true)) {
        state.SkipWithError("the hook script did not compile");
        return;
    }
    std::string url = "http://www.example.com/some/page.html";
    int foreign = 1, level = 1, match = 0;
    bool add = true;
    for (auto _ : state) {
        level = 1;
        hooks.AddUrlQuery(url, foreign, level, match, add);
        benchmark::DoNotOptimize(level);
    }
    engine.setRun(false);
}
BENCHMARK(BM_HookAddUrlQuery);

// The interpreter's share of it: the procedure's Call with the five values.
void BM_HookCallOnly(benchmark::State& state) {
    app();
    Scripting::TScriptEngine engine;
    engine.setText(kHookScript);
    if (!engine.setRun(true)) {
        state.SkipWithError("the hook script did not compile");
        return;
    }
    const Script::ProcedureRef hook = engine.interpreter().procedure(Scripting::kAddUrlQueryDecl);
    std::vector<Script::Value> args;
    for (auto _ : state) {
        args = {Script::Value::str("http://www.example.com/some/page.html"), Script::Value::lng(1),
                Script::Value::lng(1), Script::Value::lng(0), Script::Value::boolean(true)};
        benchmark::DoNotOptimize(hook.Call(args));
    }
    engine.setRun(false);
}
BENCHMARK(BM_HookCallOnly);

}  // namespace
