// Turns the capitals of map labels into title case: "MCDONALD RD OF NW" becomes "McDonald Rd of NW".
// Acronyms, minor words and "MC" are known in capitals only, so a second pass may differ. The length never changes.
#pragma once

#include <string>

#include "GLO_Encoding.h"

namespace mpl {

void TitleCase(std::wstring& text);
void TitleCase(wchar_t* text);

// Text in any code page but 1252 is left alone.
void TitleCase(std::string& text, glo::Encoding_t codePage);
void TitleCase(char* text, glo::Encoding_t codePage);

}  // namespace mpl
