// Runs one .SBS file's Sub Main once, its Debug.Print lines to standard output: the
// program to put under callgrind when profiling the interpreter alone, e.g.
//   valgrind --tool=callgrind build/bench/script/script_run bench/script/programs/fib.SBS
// With --dump first it prints each procedure's instructions instead of running.

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "script/compiler.h"
#include "script/interpreter.h"
#include "script/parser.h"

namespace {

// The interpreter's host for this run: each Debug.Print line is written to standard output with a
// newline after it.
class PrintingHost final : public Script::ScriptHost {
public:
    void debugPrint(const std::string& line) override { std::cout << line << '\n'; }
};

int dump(const std::string& text) {
    Script::ParseResult parsed = Script::parseModule(text);
    // The parse errors are moved into the list the compiler also appends to, so one check below
    // reports both kinds together.
    std::vector<Script::Diagnostic> errors = std::move(parsed.errors);
    Script::Program program = Script::compileModule(parsed.module, nullptr, errors);
    // With any diagnostic the program is not printed and the exit code is 1.
    if (!errors.empty()) {
        for (const Script::Diagnostic& d : errors)
            std::cerr << d.full() << '\n';
        return 1;
    }
    for (const Script::Procedure& p : program.procedures) {
        std::cout << p.spelled << ":\n";
        for (size_t i = 0; i < p.code.size(); ++i) {
            const Script::Instr& in = p.code[i];
            // The opcode and x are cast to int so they print as numbers; each line is the
            // instruction's index, a tab, then op, x and the four operands a to d.
            std::cout << "  " << i << "\top " << int(in.op) << " x " << int(in.x) << " a " << in.a
                      << " b " << in.b << " c " << in.c << " d " << in.d << '\n';
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // --dump counts only as the first of exactly two arguments; "script_run FILE --dump" falls to
    // the usage message.
    const bool dumping = argc == 3 && std::string(argv[1]) == "--dump";
    if (argc != 2 && !dumping) {
        std::cerr << "usage: script_run [--dump] FILE.SBS\n";
        // Exit code 2 is for usage and unreadable files, 1 for compile or run errors, 0 for a
        // completed Sub Main.
        return 2;
    }
    // The file is the last argument in both forms.
    const char* file = argv[argc - 1];
    // Read in binary mode so the parser gets the file's bytes with no newline translation.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << file << '\n';
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (dumping)
        return dump(text.str());
    PrintingHost host;
    Script::Interpreter interpreter(host);
    // The file name is passed along with the text; on a failed load the interpreter's diagnostics
    // are printed.
    if (!interpreter.load(text.str(), file)) {
        for (const Script::Diagnostic& d : interpreter.errors())
            std::cerr << d.full() << '\n';
        return 1;
    }
    Script::RunResult result = interpreter.runMain();
    // A run-time error is reported through the result rather than through errors().
    if (!result.ok()) {
        std::cerr << result.error.full() << '\n';
        return 1;
    }
    return 0;
}
