/*
 * Supplies VBA's message texts and the exceptions that carry them. The one-argument RuntimeError
 * takes both its what() text and its description from errorText, so a number with no case here,
 * kErrHostFailure included, reads as the generic text.
 */
#include "script/errors.h"

namespace Script {

std::string errorText(int number) {
    switch (number) {
        case 3:
            return "Return without GoSub";
        case 5:
            return "Invalid procedure call or argument";
        case 6:
            return "Overflow";
        case 7:
            return "Out of memory";
        case 9:
            return "Subscript out of range";
        case 10:
            return "This array is fixed or temporarily locked";
        case 11:
            return "Division by zero";
        case 13:
            return "Type mismatch";
        case 20:
            return "Resume without error";
        case 28:
            return "Out of stack space";
        case 35:
            return "Sub or Function not defined";
        case 91:
            return "Object variable not set";
        case 92:
            return "For loop not initialized";
        case 94:
            return "Invalid use of Null";
        case 424:
            return "Object required";
        case 438:
            return "Object doesn't support this property or method";
        case 450:
            return "Wrong number of arguments or invalid property assignment";
        default:
            return "Application-defined or object-defined error";
    }
}

RuntimeError::RuntimeError(int number)
    : std::runtime_error(errorText(number)), m_number(number), m_description(errorText(number)) {}

// what() and description() hold the same text, and the source defaults to empty.
RuntimeError::RuntimeError(int number, std::string description, std::string source)
    : std::runtime_error(description),
      m_number(number),
      m_description(std::move(description)),
      m_source(std::move(source)) {}

std::string Diagnostic::full() const {
    return file + "(" + std::to_string(line) + "): " + text;
}

}  // namespace Script
