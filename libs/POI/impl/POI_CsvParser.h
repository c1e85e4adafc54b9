// The lines and fields of a comma-separated file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "FIL_File.h"
#include "GLO_Encoding.h"

namespace poi {

// Lines end with CR, LF or both. They are in UTF-8 after its byte-order mark, or when all of the file is valid UTF-8
// and not only ASCII; else they are in the system encoding. Text in a single-byte code page is practically never
// valid UTF-8, so such files read as they always have.
class LineReader_t {
public:
    explicit LineReader_t(std::wstring const& path);  // This and GetLine() raise fil::FileError_t.
    // The lines of the stretch from `from` to `to`, which both lie at the start of a line, in a known encoding.
    LineReader_t(std::wstring const& path, glo::Encoding_t encoding, std::uint32_t from, std::uint32_t to);

    // By its byte-order mark, or as every second byte of its start is zero. Such a file gives no lines.
    bool IsUtf16() const { return mIsUtf16; }
    bool HasByteOrderMark() const { return mHasByteOrderMark; }
    // A NUL byte, which no text holds, ends the lines where it is met; at the start, the file gives none.
    bool HasNulByte() const { return mHasNulByte; }
    bool GetLine(std::wstring& line);  // False at the end.
    std::uint64_t LineNumber() const { return mLineNumber; }

    glo::Encoding_t Encoding() const { return mEncoding; }
    std::uint32_t Size() const { return mFile.Size(); }
    std::uint32_t Offset() const { return mRead - static_cast<std::uint32_t>(mUnread.size()); }  // Of the next line.
    void SkipTo(std::uint32_t offset,
                std::uint64_t lineNumber);  // The start of a line further on, and its number less 1.

private:
    bool HasMore();
    bool IsUtf8();  // Reads the whole file, and then starts again.

    fil::File_t mFile;
    glo::Encoding_t mEncoding = win::SystemEncoding();
    std::string mBlock;
    std::string_view mUnread;
    std::uint32_t mRead = 0;  // Where the unread bytes end in the file.
    std::uint32_t mEnd;       // Where the lines end.
    std::string mLine;
    std::uint64_t mLineNumber = 0;
    bool mIsUtf16 = false;
    bool mHasByteOrderMark = false;
    bool mHasNulByte = false;
};

// Trims a field and takes its quoting off; every run of quotes inside becomes one. False if its quote is not closed.
bool CleanupQuotes(std::wstring_view field, std::wstring& cleaned);

// Splits one record, which takes several lines when a quoted field does. Empty fields are dropped, except the last.
class RecordParser_t {
public:
    // Both give false while a quoted field is open; Fields() then has those before it. The line's text is taken.
    bool ParseString(std::wstring& line);
    bool Continue(std::wstring const& nextLine);

    std::span<std::wstring const> Fields() const { return {mFields.data(), mFieldCount}; }

private:
    bool Split();
    std::size_t FindFieldEnd();
    bool AddField(std::wstring_view field, bool keepEmpty);

    std::wstring mText;
    std::size_t mFieldStart = 0;

    // How far the field has been searched, so that a quote that never closes costs no more than its length.
    std::size_t mSearched = 0;
    bool mIsInQuotes = false;
    bool mIsBeyondRepair = false;

    // The strings are kept from record to record for their memory.
    std::vector<std::wstring> mFields;
    std::size_t mFieldCount = 0;
};

}  // namespace poi
