/*
 * Implements the Err object's members. memberId lowercases a name and returns its position in
 * kNames, which must keep the order of Member because invoke switches on those positions. invoke
 * handles writes and reads of the three properties, Clear, and Raise, which throws rather than
 * returning.
 */
#include "script/errobject.h"

#include <cctype>

#include "script/convert.h"
#include "script/errors.h"

namespace Script {

namespace {
enum Member { kNumber, kDescription, kSource, kClear, kRaise };
const char* const kNames[] = {"number", "description", "source", "clear", "raise"};
}  // namespace

// An unknown name gives -1.
int ErrObject::memberId(std::string_view name) const {
    std::string lower(name);
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (int i = 0; i < 5; ++i) {
        if (lower == kNames[i])
            return i;
    }
    return -1;
}

void ErrObject::set(int number, const std::string& description, const std::string& source) {
    m_number = number;
    m_description = description;
    m_source = source;
}

Value ErrObject::invoke(int id, Access access, std::span<Value> args) {
    // Only the three properties can be assigned. Put with more or fewer than one value, or on
    // Clear or Raise, raises 450. Number goes through toLong, so 2.5 stores 2.
    if (access == Access::Put) {
        if (args.size() != 1)
            throw RuntimeError(kErrWrongArgs);
        switch (id) {
            case kNumber:
                m_number = toLong(args[0]);
                return Value();
            case kDescription:
                m_description = toStr(args[0]);
                return Value();
            case kSource:
                m_source = toStr(args[0]);
                return Value();
            default:
                throw RuntimeError(kErrWrongArgs);
        }
    }
    switch (id) {
        case kNumber:
        case kDescription:
        case kSource:
            if (!args.empty())
                throw RuntimeError(kErrWrongArgs);
            if (id == kNumber)
                return Value::lng(m_number);
            return Value::str(id == kDescription ? m_description : m_source);
        case kClear:
            if (!args.empty())
                throw RuntimeError(kErrWrongArgs);
            clear();
            return Value();
        // Stores nothing itself: it throws with the number, the source, and either the given
        // description or that number's built-in text. A Missing argument counts as left out, and
        // numbers outside 1–65535 raise 5.
        case kRaise: {
            if (args.empty() || args.size() > 5)
                throw RuntimeError(kErrWrongArgs);
            int number = toLong(args[0]);
            if (number <= 0 || number > 65535)
                throw RuntimeError(kErrInvalidCall);
            std::string source =
                args.size() > 1 && args[1].type() != Type::Missing ? toStr(args[1]) : std::string();
            std::string text = args.size() > 2 && args[2].type() != Type::Missing
                                   ? toStr(args[2])
                                   : errorText(number);
            throw RuntimeError(number, text, source);
        }
    }
    throw RuntimeError(kErrNoSuchMember);
}

}  // namespace Script
