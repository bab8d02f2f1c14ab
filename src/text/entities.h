#pragma once
// Named character entities in page text, decoded before the words of a page are taken
// for the expression filter. Only the 46 names below are known; everything else
// (including "&amp;", "&lt;" and numeric references) stays as written.

#include <string>
#include <string_view>

namespace Text {

// Returns `text` with each known entity ("&nbsp;", "&eacute;", ...; letter case
// significant) replaced by its Windows-1252 character; "&nbsp;" and "&Nbsp;" become a
// plain space. One pass, linear in the length of the text; never fails.
std::string DecodeEntities(std::string_view text);

}  // namespace Text
