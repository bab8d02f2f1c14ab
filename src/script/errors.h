#pragma once
// Script failures. A run-time error carries VBA's number and text and is what `On Error`
// handles; a compile error stops the file before anything runs. Both know the 1-based
// source line, and full() gives the "<file>(<line>): <text>" form the user sees.

#include <stdexcept>
#include <string>

namespace Script {

// The run-time error numbers the interpreter raises itself.
enum ErrorNumber : int {
    kErrReturnWithoutGosub = 3,
    kErrInvalidCall = 5,
    kErrOverflow = 6,
    kErrOutOfMemory = 7,
    kErrSubscript = 9,
    kErrFixedArray = 10,
    kErrDivByZero = 11,
    kErrTypeMismatch = 13,
    kErrOutOfStack = 28,
    kErrResumeWithoutError = 20,
    kErrNotDefined = 35,
    kErrObjectNotSet = 91,
    kErrForNotInit = 92,
    kErrInvalidUseOfNull = 94,
    kErrObjectRequired = 424,
    kErrNoSuchMember = 438,
    kErrWrongArgs = 450,
    kErrHostFailure = 1000,  // a failed member of the automation object
};

// VBA's text for a number; "Application-defined or object-defined error" for the rest.
std::string errorText(int number);

// Raised while a script runs; catchable by On Error.
class RuntimeError : public std::runtime_error {
public:
    explicit RuntimeError(int number);
    RuntimeError(int number, std::string description, std::string source = {});
    int number() const { return m_number; }
    const std::string& description() const { return m_description; }
    const std::string& source() const { return m_source; }

private:
    int m_number;
    std::string m_description;
    std::string m_source;
};

// A diagnostic with its place: what compile errors and uncaught run-time errors become.
struct Diagnostic {
    std::string file;  // the script's file name as the host gave it
    int line = 0;      // 1-based line of the statement
    int number = 0;    // run-time error number; 0 for a compile error
    std::string text;  // message without the place
    std::string full() const;
};

// A compile error: thrown by the lexer and parser for the first fault of a statement.
class CompileError : public std::runtime_error {
public:
    CompileError(int line, const std::string& text) : std::runtime_error(text), m_line(line) {}
    int line() const { return m_line; }

private:
    int m_line;
};

}  // namespace Script
