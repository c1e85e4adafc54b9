// Character classes, case and trimming, by Unicode properties. Only 8-bit text needs an encoding.
#pragma once

#include <string>
#include <string_view>

#include "GLO_Encoding.h"

namespace glo {

bool IsAlpha(wchar_t character);         // Letters and marks.
bool IsNumeric(wchar_t character);       // Decimal digits of any script.
bool IsAlphaNumeric(wchar_t character);  // Letters, marks and numbers.
bool IsWhitespace(wchar_t character);
bool IsPrintable(wchar_t character);  // Alphanumerics and punctuation; not the space, nor symbols such as $ and +.

// A byte that is no character on its own is in no class.
bool IsAlpha(char byte, Encoding_t encoding);
bool IsNumeric(char byte, Encoding_t encoding);
bool IsAlphaNumeric(char byte, Encoding_t encoding);
bool IsWhitespace(char byte, Encoding_t encoding);
bool IsPrintable(char byte, Encoding_t encoding);

// The length may change: "ß" becomes "SS".
std::wstring toupperstr(std::wstring_view text);
std::wstring tolowerstr(std::wstring_view text);
std::string toupperstr(std::string_view bytes, Encoding_t encoding);
std::string tolowerstr(std::string_view bytes, Encoding_t encoding);

// The first character of the mapped text.
wchar_t to_upper(wchar_t character);
wchar_t to_lower(wchar_t character);
char to_upper(char byte, Encoding_t encoding);
char to_lower(char byte, Encoding_t encoding);

// In place, as much of the mapped text as the range holds.
void to_lower(wchar_t* first, wchar_t* last);
void to_lower(char* first, char* last, Encoding_t encoding);

}  // namespace glo

namespace utl {

void TrimBeginSpace(std::wstring& text);
void TrimEndSpace(std::wstring& text);
void TrimBeginEndSpace(std::wstring& text);

}  // namespace utl
