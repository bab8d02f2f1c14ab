#pragma once
// What the dialogs that change crawl settings work on: the program's settings, the five
// pattern lists the main window holds, the data directory their files live in, the
// expression filter (recompiled whenever the setting Expression changes) and the prompter
// for message boxes. The dialogs keep references only; everything must outlive them.

#include <filesystem>

namespace Store {
class TReg;
struct PatternLists;
}  // namespace Store
namespace Text {
class TDescendantParser;
}

namespace Dialogs {

class Prompter;

struct DialogContext {
    Store::TReg& reg;                 // settings store
    Store::PatternLists& lists;       // the main window's pattern lists
    std::filesystem::path dataDir;    // where the list files are saved
    Text::TDescendantParser& parser;  // follows the setting Expression
    Prompter& prompter;               // message boxes and the folder browser
};

}  // namespace Dialogs
