#pragma once
// The e-mail validator: checks a whole address against a strict, simplified grammar,
// left to right, without backtracking.
//
//   address      -> local "@" domain
//   local        -> dotted | quoted            (quoted is tried where dotted failed)
//   dotted       -> word { "." word }
//   word         -> wordchar { wordchar }
//   wordchar     -> atom | "\" c                (c in 48..127)
//   atom         -> 0-9 = ? A-Z ^ _ ` a-z { | } ~
//   quoted       -> '"' qchar { qchar } '"'
//   qchar        -> c in 48..91 or 93..127 | "\" c   (c in 48..127)
//   domain       -> element { "." element }
//   element      -> "#" digit { digit } | "[" d.d.d.d "]" (1-3 digits each) | name
//   name         -> letter { letter | digit | "-" }, at least two characters, ending in a
//                   letter or digit

#include <stdexcept>
#include <string_view>

namespace Text {

// Raised by TMailParser::Validate with the text "Invalid email".
class EInvalidEmail : public std::runtime_error {
public:
    EInvalidEmail() : std::runtime_error("Invalid email") {}
};

// TMailParser validates addresses for a fetch slot; it holds no state between calls and
// keeps no reference to the address. Reading stops at the end of the text: running out
// of characters is a failure, never a read past the end.
class TMailParser {
public:
    // Succeeds when the whole address matches the grammar; throws EInvalidEmail otherwise.
    void Validate(std::string_view address) const;
    // The same check as an answer.
    bool isValid(std::string_view address) const;
};

}  // namespace Text
