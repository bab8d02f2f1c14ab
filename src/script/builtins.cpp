/*
 * Builds, on first use, one registry of every builtin family in a fixed order, indexed both by
 * position and by lower-case name. It also resolves the fixed vb-named constants. findBuiltin,
 * builtinAt and midAssignBuiltin share that indexing, so an index stays valid for the whole
 * process. The arg helpers read optional arguments and treat one that is absent or Missing as its
 * fallback.
 */
#include "script/builtins.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "script/convert.h"
#include "script/errors.h"

namespace Script {

namespace {

struct Registry {
    std::vector<Builtin> all;
    std::unordered_map<std::string, int> byName;
    int midAssign = -1;

    Registry() {
        for (auto family : {stringBuiltins(), conversionBuiltins(), mathBuiltins(), timeBuiltins(),
                            arrayBuiltins(), interactionBuiltins()}) {
            for (const Builtin& b : family) {
                // If two families register the same name, byName keeps the later index while both
                // entries stay in all.
                byName[b.name] = int(all.size());
                all.push_back(b);
            }
        }
        // at throws std::out_of_range when no family registers "(midassign)", so that failure
        // would surface on the first registry use.
        midAssign = byName.at("(midassign)");
    }
};

const Registry& registry() {
    // Built once, on the first call, with the thread-safe initialisation C++ gives static locals.
    static const Registry r;
    return r;
}

struct NamedConstant {
    const char* name;
    int number;        // for the numeric ones
    const char* text;  // for the text ones (number ignored)
};

// Names are lower case because lookups compare them exactly against lower-case names. A null text
// marks a numeric constant, except vbnullchar, whose NUL character a C string cannot hold.
const NamedConstant kConstants[] = {
    {"vbcr", 0, "\r"},
    {"vblf", 0, "\n"},
    {"vbcrlf", 0, "\r\n"},
    {"vbnewline", 0, "\r\n"},
    {"vbtab", 0, "\t"},
    {"vbnullstring", 0, ""},
    {"vbnullchar", 0, nullptr},
    {"vbok", 1, nullptr},
    {"vbcancel", 2, nullptr},
    {"vbabort", 3, nullptr},
    {"vbretry", 4, nullptr},
    {"vbignore", 5, nullptr},
    {"vbyes", 6, nullptr},
    {"vbno", 7, nullptr},
    {"vbokonly", 0, nullptr},
    {"vbokcancel", 1, nullptr},
    {"vbabortretryignore", 2, nullptr},
    {"vbyesnocancel", 3, nullptr},
    {"vbyesno", 4, nullptr},
    {"vbretrycancel", 5, nullptr},
    {"vbcritical", 16, nullptr},
    {"vbquestion", 32, nullptr},
    {"vbexclamation", 48, nullptr},
    {"vbinformation", 64, nullptr},
    {"vbdefaultbutton1", 0, nullptr},
    {"vbdefaultbutton2", 256, nullptr},
    {"vbdefaultbutton3", 512, nullptr},
    {"vbbinarycompare", 0, nullptr},
    {"vbtextcompare", 1, nullptr},
    {"vbempty", 0, nullptr},
    {"vbnull", 1, nullptr},
    {"vbinteger", 2, nullptr},
    {"vblong", 3, nullptr},
    {"vbsingle", 4, nullptr},
    {"vbdouble", 5, nullptr},
    {"vbcurrency", 6, nullptr},
    {"vbdate", 7, nullptr},
    {"vbstring", 8, nullptr},
    {"vbobject", 9, nullptr},
    {"vberror", 10, nullptr},
    {"vbboolean", 11, nullptr},
    {"vbvariant", 12, nullptr},
    {"vbbyte", 17, nullptr},
    {"vbarray", 8192, nullptr},
    {"vbsunday", 1, nullptr},
    {"vbmonday", 2, nullptr},
    {"vbtuesday", 3, nullptr},
    {"vbwednesday", 4, nullptr},
    {"vbthursday", 5, nullptr},
    {"vbfriday", 6, nullptr},
    {"vbsaturday", 7, nullptr},
    {"vbusesystemdayofweek", 0, nullptr},
};

}  // namespace

int findBuiltin(std::string_view lowerName) {
    const Registry& r = registry();
    auto it = r.byName.find(std::string(lowerName));
    return it == r.byName.end() ? -1 : it->second;
}

const Builtin& builtinAt(int index) {
    // No bounds check is made, so the index must come from a non-negative findBuiltin result or
    // from midAssignBuiltin.
    return registry().all[index];
}

int midAssignBuiltin() {
    return registry().midAssign;
}

bool findConstant(std::string_view lowerName, Value& out) {
    // This is a linear scan that stops at the first exact match.
    for (const NamedConstant& c : kConstants) {
        if (lowerName != c.name)
            continue;
        // vbnullchar builds its single "\0" explicitly. vbnullstring takes the text branch and
        // gives an empty string.
        if (lowerName == "vbnullchar")
            out = Value::str(std::string(1, '\0'));
        else if (c.text)
            out = Value::str(std::string(c.text));
        else if (c.number >= -32768 && c.number <= 32767)
            out = Value::integer(int16_t(c.number));
        else
            out = Value::lng(c.number);
        return true;
    }
    return false;
}

bool isMissing(const Value& v) {
    return v.type() == Type::Missing;
}

int32_t argLong(std::span<Value> args, size_t i, int32_t fallback) {
    // An argument past the end was not passed, and a Missing one was left out as in f(1, , 3). For
    // example, argLong(args, 2, 1) with two arguments gives 1.
    if (i >= args.size() || isMissing(args[i]))
        return fallback;
    return toLong(args[i]);
}

std::string argString(std::span<Value> args, size_t i) {
    // An absent or Missing argument reads as an empty string, which cannot be told apart from one
    // passed as "".
    if (i >= args.size() || isMissing(args[i]))
        return std::string();
    return toStr(args[i]);
}

}  // namespace Script
