/*
 * Turns the bytes of a comma-separated file into lines and then into fields, in two stages that
 * the caller joins. LineReader_t gets its bytes through HasMore(), which refills mBlock once
 * mUnread, a view into it, is used up. RecordParser_t keeps its place between calls, so when
 * ParseString() gives false for an open quote, Continue() goes on from there with the next line.
 */
#include "POI_CsvParser.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cwchar>

#include "GLO_Text.h"

namespace poi {
namespace {

constexpr std::uint32_t cBlockSize = 64 * 1024;
constexpr std::string_view cUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view cUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view cUtf16BigEndianMark = "\xFE\xFF";
constexpr wchar_t cQuote = L'"';

// Text in UTF-16 has a zero in every second byte while it keeps to ASCII, as the numbers and commas of a point file do,
// and few zeros in the others. Other bytes with zeros are no text at all.
bool LooksLikeUtf16(std::string_view bytes) {
    std::array<std::size_t, 2> zeros{};
    for (std::size_t at = 0; at < bytes.size(); ++at) zeros[at % 2] += bytes[at] == 0 ? 1 : 0;
    std::size_t const half = bytes.size() / 2;
    auto const isUtf16 = [&](std::size_t high, std::size_t low) {
        // In 1,000 bytes, one side needs at least 250 zeros, and with 250 the other may have 31 at
        // most. Without the first test, a single byte that is not zero would pass.
        return high > 0 && high * 2 >= half && low * 8 <= high;
    };
    return isUtf16(zeros[0], zeros[1]) || isUtf16(zeros[1], zeros[0]);
}

bool HasNul(std::string_view bytes) {
    return std::memchr(bytes.data(), 0, bytes.size()) != nullptr;
}

std::wstring_view Trimmed(std::wstring_view text) {
    while (!text.empty() && glo::IsWhitespace(text.front())) text.remove_prefix(1);
    while (!text.empty() && glo::IsWhitespace(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

LineReader_t::LineReader_t(std::wstring const& path)
    : mFile(path, fil::FileIntf_t::OpenFor_t::Read), mEnd(mFile.Size()) {
    mBlock.resize(std::min(mEnd, cBlockSize));
    if (!HasMore()) return;
    if (mUnread.starts_with(cUtf8Mark)) {
        mUnread.remove_prefix(cUtf8Mark.size());
        mEncoding = win::Utf8Encoding();
    } else if (mUnread.starts_with(cUtf16LittleEndianMark) || mUnread.starts_with(cUtf16BigEndianMark)) {
        mIsUtf16 = mHasByteOrderMark = true;
        mUnread = {};
    } else if (HasNul(mUnread)) {  // Nothing more of it is read, however long it is.
        (LooksLikeUtf16(mUnread) ? mIsUtf16 : mHasNulByte) = true;
        mUnread = {};
    } else if (IsUtf8()) {
        mEncoding = win::Utf8Encoding();
    }
}

// Nothing is detected here. `from` must not lie beyond `to`, as their unsigned difference would
// wrap around.
LineReader_t::LineReader_t(std::wstring const& path, glo::Encoding_t encoding, std::uint32_t from, std::uint32_t to)
    : mFile(path, fil::FileIntf_t::OpenFor_t::Read), mEncoding(encoding), mEnd(to) {
    mBlock.resize(std::min(to - from, cBlockSize));
    SkipTo(from, 0);
}

bool LineReader_t::IsUtf8() {
    glo::Utf8Scan_t scan;
    bool hasNul = false;  // Where the lines end, so the text before it decides.
    // Clearing mUnread makes HasMore() read the next block; the first round takes the one that the
    // constructor has loaded.
    for (; !hasNul && HasMore() && !scan.IsBroken(); mUnread = {}) {
        scan.Add(mUnread);
        hasNul = HasNul(mUnread);
    }
    SkipTo(0, 0);
    return scan.IsValid() && scan.HasMultiByte();
}

void LineReader_t::SkipTo(std::uint32_t offset, std::uint64_t lineNumber) {
    mFile.AbsoluteSeek(offset);
    mRead = offset;
    mUnread = {};
    mLineNumber = lineNumber;
}

bool LineReader_t::GetLine(std::wstring& line) {
    if (mIsUtf16 || mHasNulByte || !HasMore()) return false;
    mLine.clear();
    char lineEnd = 0;
    while (lineEnd == 0 && HasMore()) {
        std::size_t length = mUnread.size();
        if (void const* const newline = std::memchr(mUnread.data(), '\n', length)) {
            length = static_cast<char const*>(newline) - mUnread.data();
        }
        // This search stops at the LF found above, so the earlier of the two ends the line. In
        // "ab\r\ncd" the LF is at 3 and the CR at 2: the length is 2, and the LF is dropped after
        // the loop.
        if (void const* const ret = std::memchr(mUnread.data(), '\r', length)) {
            length = static_cast<char const*>(ret) - mUnread.data();
        }
        auto end = mUnread.begin() + static_cast<std::ptrdiff_t>(length);
        if (HasNul({mUnread.data(), length})) {
            mHasNulByte = true;
            mUnread = {};
            return false;
        }
        // A line may run over several blocks, and a refill overwrites the last one. Decoding waits
        // for the whole line, as a block's end may cut a character of several bytes.
        mLine.append(mUnread.begin(), end);
        if (end != mUnread.end()) lineEnd = *end++;
        mUnread = {end, mUnread.end()};
    }
    // The CR may be the last byte of its block, so the LF may have to be read first. Left behind,
    // it would give an empty line.
    if (lineEnd == '\r' && HasMore() && mUnread.front() == '\n') mUnread.remove_prefix(1);

    glo::wstring(mLine, mEncoding, line);  // The caller's memory serves line after line.
    ++mLineNumber;
    return true;
}

bool LineReader_t::HasMore() {
    if (mUnread.empty()) {
        auto const wanted = std::min(static_cast<std::uint32_t>(mBlock.size()), mEnd - std::min(mRead, mEnd));
        mUnread = {mBlock.data(), mFile.Read(mBlock.data(), wanted)};
        mRead += static_cast<std::uint32_t>(mUnread.size());
    }
    return !mUnread.empty();
}

bool CleanupQuotes(std::wstring_view field, std::wstring& cleaned) {
    field = Trimmed(field);
    if (field.starts_with(cQuote) && field.ends_with(cQuote)) {
        // A field of one lone quote also comes here: max() makes its length 0, where size - 2
        // would wrap around. So field[1] below exists.
        field = Trimmed(field.substr(1, std::max<std::size_t>(field.size(), 2) - 2));
    } else if (field.starts_with(cQuote) && field[1] != cQuote) {
        return false;
    }
    cleaned = field;
    if (field.find(cQuote) == std::wstring_view::npos) return true;
    auto const repeats = std::ranges::unique(cleaned, [](wchar_t a, wchar_t b) { return a == cQuote && b == cQuote; });
    cleaned.resize(cleaned.size() - repeats.size());
    return true;
}

bool RecordParser_t::ParseString(std::wstring& line) {
    std::swap(mText, line);
    mFieldStart = 0;
    mSearched = 0;
    mIsBeyondRepair = false;
    mFieldCount = 0;
    return Split();
}

bool RecordParser_t::Continue(std::wstring const& nextLine) {
    if (mIsBeyondRepair) return false;
    (mText += L'\n') += nextLine;
    return Split();
}

bool RecordParser_t::Split() {
    utl::TrimEndSpace(mText);
    // The body runs once even for an empty text, which gives one empty field. "a,,b" gives "a" and
    // "b". After the last field, mFieldStart is size + 1, which ends the loop.
    do {
        std::size_t const end = FindFieldEnd();
        bool const isLast = end == mText.size();
        if (!AddField(std::wstring_view(mText).substr(mFieldStart, end - mFieldStart), isLast)) {
            mIsBeyondRepair = !isLast;  // No later line can change a field that has its comma.
            return false;
        }
        mFieldStart = mSearched = end + 1;
    } while (mFieldStart < mText.size());
    return true;
}

// The comma after the field, or the end of the text. The search runs on locals, which the text cannot alias.
std::size_t RecordParser_t::FindFieldEnd() {
    wchar_t const* const text = mText.c_str();  // Its terminating null ends a quote's look at the next character.
    std::size_t const size = mText.size();
    // The two are equal when a field is new. An opening quote puts mSearched one past it, so a
    // search that Continue() resumes does not start the field again.
    if (mSearched == mFieldStart) {
        while (mFieldStart < size && glo::IsWhitespace(text[mFieldStart])) ++mFieldStart;
        mIsInQuotes = text[mFieldStart] == cQuote;
        mSearched = mFieldStart + (mIsInQuotes ? 1 : 0);
    }
    std::size_t at = mSearched;
    bool isInQuotes = mIsInQuotes;
    while (isInQuotes && at < size) {
        wchar_t const* const quote = std::wmemchr(text + at, cQuote, size - at);
        at = quote == nullptr ? size : static_cast<std::size_t>(quote - text);
        if (quote == nullptr) break;
        // In "a""b",c with its quotes, the quote at 2 has another after it, so the search goes on
        // at 4. The one at 5 is followed by the comma, which ends the quoting, and 6 is returned.
        isInQuotes = text[at + 1] == cQuote;  // A pair stands for one quote.
        at += isInQuotes ? 2 : 1;
    }
    if (!isInQuotes && at < size) {
        wchar_t const* const comma = std::wmemchr(text + at, L',', size - at);
        at = comma == nullptr ? size : static_cast<std::size_t>(comma - text);
    }
    mIsInQuotes = isInQuotes;
    mSearched = at;
    return at;
}

bool RecordParser_t::AddField(std::wstring_view field, bool keepEmpty) {
    if (mFieldCount == mFields.size()) mFields.emplace_back();
    std::wstring& cleaned = mFields[mFieldCount];
    // On false the count stays as it is, so Continue() fills the same string again. A dropped
    // empty field leaves its string to the next one likewise.
    if (!CleanupQuotes(field, cleaned)) return false;
    if (keepEmpty || !cleaned.empty()) ++mFieldCount;
    return true;
}

}  // namespace poi
