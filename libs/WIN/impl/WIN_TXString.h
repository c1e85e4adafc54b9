#pragma once

#include <compare>
#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The text of the settings store: UTF-16, with lengths and indexes in its units. 8-bit text is read as ISO Latin 1 and
// written in the system encoding. A null pointer is the empty text. Searches give -1 when they find nothing.
class TXString {
public:
    TXString() = default;
    TXString(char const* text) : TXString(std::string(text ? text : "")) {}
    TXString(std::string const& text);
    TXString(char character) : TXString(std::string(1, character)) {}
    TXString(char16_t const* units) : mUnits(units ? units : u"") {}
    TXString(char16_t const* units, int count);
    TXString(std::u16string units) : mUnits(std::move(units)) {}
    TXString(char16_t unit) : mUnits(1, unit) {}
    TXString(wchar_t const* text) : TXString(std::wstring(text ? text : L"")) {}
    TXString(wchar_t const* text, int count);
    TXString(std::wstring const& text);
    TXString(wchar_t character) : TXString(std::wstring(1, character)) {}
    TXString(int const* codePoints);
    TXString(int const* codePoints, int count);

    // From whatever a constructor takes, or from a number.
    template <class... Source>
    bool SetFrom(Source const&... source) {
        mUnits = TXString(source...).mUnits;
        return true;
    }
    bool SetFrom(std::int32_t number) { return SetFrom(std::to_string(number)); }
    bool SetFrom(double number);
    void Empty() { mUnits.clear(); }

    // As printf, cut to 1023 bytes. A number names the format in the default string table.
    [[gnu::format(printf, 2, 3)]] void Format(char const* format, ...);
    void FormatV(char const* format, std::va_list arguments);
    void LoadString(int number);
    template <class... Arguments>
    void Format(int number, Arguments... arguments) {
        FormatLoaded(number, arguments...);
    }
    template <class... Arguments>
    void FormatMessage(int number, Arguments... arguments) {
        FormatLoaded(number, arguments...);
    }

    int GetLength() const { return static_cast<int>(mUnits.size()); }
    bool IsEmpty() const { return mUnits.empty(); }
    char operator[](int index) const { return GetAsChars()[index]; }

    std::wstring GetAsNative() const;
    std::string GetAsChars() const;
    std::u16string const& GetAsShorts() const { return mUnits; }
    std::vector<int> GetAsInts() const;  // With a zero at the end.
    bool GetAs(std::int32_t& number) const;
    bool GetAs(double& number) const;
    void FillBuffer(void* destination, int size, int unitSize) const;  // Whole units only, and no terminator.
    void Debug() const;

    // An 8-bit copy with room for `count` characters, to be changed in place and taken back by ReleaseBuffer().
    char* GetBufferSetLength(int count);
    char* GetBuffer(int count);
    void ReleaseBuffer(int end = -1);

    int Compare(TXString const& other) const;
    int CompareNoCase(TXString const& other) const { return Folded().Compare(other.Folded()); }
    friend bool operator==(TXString const& left, TXString const& right) { return left.mUnits == right.mUnits; }
    friend auto operator<=>(TXString const& left, TXString const& right) { return left.mUnits <=> right.mUnits; }

    int Find(TXString const& text, int start = 0) const;
    int FindNoCase(TXString const& text, int start = 0) const { return Folded().Find(text.Folded(), start); }
    int FindOneOf(TXString const& set, int start = 0) const;
    int FindOneNotOf(TXString const& set, int start = 0) const;

    // These look only at the units up to and including `start`; -1 is the whole text.
    int ReverseFind(TXString const& text, int start = -1) const;
    int ReverseFindNoCase(TXString const& text, int start = -1) const;
    int ReverseFindOneOf(TXString const& set, int start = -1) const;
    int ReverseFindOneNotOf(TXString const& set, int start = -1) const;

    int Replace(TXString const& old, TXString const& replacement);  // Gives how many.
    int Remove(TXString const& text) { return Replace(text, {}); }
    TXString& operator+=(TXString const& other);
    friend TXString operator+(TXString left, TXString const& right) { return left += right; }
    void MakeUpper();
    void MakeLower();
    void MakeReverse();
    void TrimLeft(TXString const& set);
    void TrimRight(TXString const& set);
    void Trim(TXString const& set);

    TXString Left(int count) const { return Mid(0, count); }
    TXString Mid(int start, int count = -1) const { return mUnits.substr(start, count); }
    TXString Right(int count) const { return Mid(GetLength() - count); }

private:
    void FormatLoaded(int number, ...);
    TXString Folded() const;
    std::u16string_view UpTo(int last) const;

    std::u16string mUnits;
    std::string mBuffer;
};

int GetUTF16Length(char16_t const* units);
int GetUTF32Length(int const* codePoints);
