#include "WIN_TXString.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "GLO_Encoding.h"
#include "GLO_Number.h"
#include "GLO_Resource.h"
#include "GLO_Text.h"
#include "Platform_Unicode.h"

namespace {

int Index(std::size_t position) {
    return position == std::u16string::npos ? -1 : static_cast<int>(position);
}

template <class Text, class Unit>
Text Counted(Unit const* units, int count) {
    return units && count > 0 ? Text(units, units + count) : Text();
}

template <class Unit>
void Fill(void* destination, int size, std::basic_string<Unit> const& text) {
    std::size_t const count = std::min(std::max(size, 0) / sizeof(Unit), text.size());
    if (count > 0) std::memcpy(destination, text.data(), count * sizeof(Unit));
}

}  // namespace

TXString::TXString(std::string const& text) {
    for (char const byte : text) mUnits += static_cast<std::uint8_t>(byte);
}

TXString::TXString(char16_t const* units, int count) : mUnits(Counted<std::u16string>(units, count)) {}

TXString::TXString(wchar_t const* text, int count) : TXString(Counted<std::wstring>(text, count)) {}

TXString::TXString(std::wstring const& text) : mUnits(platform::ToUtf16(text)) {}

TXString::TXString(int const* codePoints) : TXString(codePoints, GetUTF32Length(codePoints)) {}

TXString::TXString(int const* codePoints, int count) : TXString(Counted<std::wstring>(codePoints, count)) {}

bool TXString::SetFrom(double number) {
    return SetFrom(glo::FormatFixed(number, 6));
}

void TXString::Format(char const* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    FormatV(format, arguments);
    va_end(arguments);
}

void TXString::FormatV(char const* format, std::va_list arguments) {
    std::array<char, 1024> text{};
    std::vsnprintf(text.data(), text.size(), format, arguments);
    SetFrom(text.data());
}

void TXString::LoadString(int number) {
    SetFrom(win::WResourceString_t(win::ResourceId_t(std::to_wstring(number))).Str());
}

void TXString::FormatLoaded(int number, ...) {
    LoadString(number);
    std::va_list arguments;
    va_start(arguments, number);
    FormatV(GetAsChars().c_str(), arguments);
    va_end(arguments);
}

std::wstring TXString::GetAsNative() const {
    return platform::FromUtf16(mUnits);
}

std::string TXString::GetAsChars() const {
    return glo::string(GetAsNative(), win::SystemEncoding());
}

std::vector<int> TXString::GetAsInts() const {
    std::wstring const text = GetAsNative();
    return {text.c_str(), text.c_str() + text.size() + 1};
}

bool TXString::GetAs(std::int32_t& number) const {
    long const value = std::wcstol(GetAsNative().c_str(), nullptr, 10);
    number = static_cast<std::int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
    return true;
}

bool TXString::GetAs(double& number) const {
    number = glo::LeadingNumber(GetAsNative()).ValueOr(0);
    return true;
}

void TXString::FillBuffer(void* destination, int size, int unitSize) const {
    if (unitSize == 1) Fill(destination, size, GetAsChars());
    if (unitSize == 2) Fill(destination, size, mUnits);
    if (unitSize == 4) Fill(destination, size, GetAsNative());
}

void TXString::Debug() const {
    std::string const bytes = glo::string(GetAsNative(), win::Utf8Encoding());
    if (bytes.size() < 2048) std::printf("TXString Debug CFStringRef = %s \n", bytes.c_str());
}

char* TXString::GetBufferSetLength(int count) {
    constexpr std::size_t cLongestCharacter = 2;  // In any of the system encodings.
    std::size_t const room = std::max(count, 0) * cLongestCharacter;
    std::string const bytes = GetAsChars();
    mBuffer = glo::CutAtCharacter(bytes, win::SystemEncoding(), room);
    mBuffer.resize(room + 2);
    return mBuffer.data();
}

char* TXString::GetBuffer(int count) {
    return GetBufferSetLength(std::max(count, GetLength()));
}

void TXString::ReleaseBuffer(int end) {
    SetFrom(mBuffer.substr(0, end < 0 ? std::string::npos : end).c_str());
}

int TXString::Compare(TXString const& other) const {
    return std::clamp(mUnits.compare(other.mUnits), -1, 1);
}

int TXString::Find(TXString const& text, int start) const {
    return text.IsEmpty() ? -1 : Index(mUnits.find(text.mUnits, std::max(start, 0)));
}

int TXString::FindOneOf(TXString const& set, int start) const {
    return Index(mUnits.find_first_of(set.mUnits, std::max(start, 0)));
}

int TXString::FindOneNotOf(TXString const& set, int start) const {
    return Index(mUnits.find_first_not_of(set.mUnits, std::max(start, 0)));
}

int TXString::ReverseFind(TXString const& text, int start) const {
    return text.IsEmpty() ? -1 : Index(UpTo(start).rfind(text.mUnits));
}

int TXString::ReverseFindNoCase(TXString const& text, int start) const {
    return Folded().ReverseFind(text.Folded(), start);
}

int TXString::ReverseFindOneOf(TXString const& set, int start) const {
    return Index(UpTo(start).find_last_of(set.mUnits));
}

int TXString::ReverseFindOneNotOf(TXString const& set, int start) const {
    return Index(UpTo(start).find_last_not_of(set.mUnits));
}

int TXString::Replace(TXString const& old, TXString const& replacement) {
    TXString result;
    int count = 0;
    int copied = 0;
    for (int at = Find(old); at >= 0; at = Find(old, copied), ++count) {
        result += Mid(copied, at - copied) + replacement;
        copied = at + old.GetLength();
    }
    SetFrom(result + Mid(copied));
    return count;
}

TXString& TXString::operator+=(TXString const& other) {
    mUnits += other.mUnits;
    return *this;
}

void TXString::MakeUpper() {
    SetFrom(glo::toupperstr(GetAsNative()));
}

void TXString::MakeLower() {
    SetFrom(glo::tolowerstr(GetAsNative()));
}

void TXString::MakeReverse() {
    std::ranges::reverse(mUnits);
}

void TXString::TrimLeft(TXString const& set) {
    mUnits.erase(0, mUnits.find_first_not_of(set.mUnits));
}

void TXString::TrimRight(TXString const& set) {
    mUnits.erase(mUnits.find_last_not_of(set.mUnits) + 1);
}

void TXString::Trim(TXString const& set) {
    TrimLeft(set);
    TrimRight(set);
}

TXString TXString::Folded() const {
    return platform::FoldCase(GetAsNative());
}

std::u16string_view TXString::UpTo(int last) const {
    return std::u16string_view(mUnits).substr(0, last < 0 ? mUnits.size() : static_cast<std::size_t>(last) + 1);
}

int GetUTF16Length(char16_t const* units) {
    return TXString(units).GetLength();
}

int GetUTF32Length(int const* codePoints) {
    int length = 0;
    while (codePoints && codePoints[length] != 0) ++length;
    return length;
}
