#pragma once
// Paths in the notes that ornitrax-cli prints are meant to be pasted into a shell
// ("resume it with: ornitrax-cli resume <file>"), so they are quoted for a POSIX shell.

#include <string>

namespace Cli {

// The text as one shell word: unchanged when it holds only characters no shell treats
// specially, else in single quotes (a single quote inside becomes '\'').
std::string shellQuoted(const std::string& text);

}  // namespace Cli
