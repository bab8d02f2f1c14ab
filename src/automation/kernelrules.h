#pragma once
// The small rules of the automation members, apart from the object so that they are
// tested on their own. Text is Windows-1252 bytes.

#include <string>
#include <string_view>
#include <vector>

namespace Automation {

// EncodePostParameters: a space becomes "+"; "&", "=", digits and ASCII letters stay;
// every other byte becomes "%" and two upper-case hexadecimal digits.
std::string encodePostParameters(std::string_view msg);

// Options...ListAdd: the first 255 characters, appended in lower case unless the list
// holds an entry equal to them without regard to case. True when it was appended.
bool addToPatternList(std::vector<std::string>& list, std::string_view text);

// GetUrl's argument: the URL before the first "|" and the form data after it.
struct UrlAndFormData {
    std::string url;
    std::string formData;
};
UrlAndFormData splitUrlAndFormData(std::string_view text);

}  // namespace Automation
