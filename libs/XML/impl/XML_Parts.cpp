/*
 * Cuts a large XML file into parts that can each be parsed as a document of its own. Cut() scans
 * the raw bytes through a moving window: HeadEnd() accepts the prolog and root only if they fit
 * the given shape, and then each further share of the body is searched for a child's start tag to
 * cut at. RangesOf() describes a part as the head, a stretch of the body and the text that closes
 * it, and PartInput_t strings these together for the parser. Where the document does not fit,
 * Cut() answers nothing.
 */
#include "XML_Parts.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <xercesc/sax/InputSource.hpp>
#include <xercesc/util/BinInputStream.hpp>

#include "Platform_File.h"
#include "XML_Errors.h"
#include "XML_String.h"

namespace xml {
namespace {

// Both the size of one read and the least that the window lets go of at a time.
constexpr std::size_t cBlock = 64 * 1024;
constexpr std::size_t cLongestTag = 64 * 1024;  // Longer tags are not looked into, so that the window stays small.
constexpr std::string_view cSpace = " \t\r\n";

// The file, through a window that moves forward with the scan. A read that fails ends the file there.
class Window_t {
public:
    bool Open(std::wstring const& path) {
        if (!mFile.Open(path, {.read = true}) || !mFile.SizeWhenOpened()) return false;
        mSize = *mFile.SizeWhenOpened();
        return true;
    }

    std::uint64_t Size() const { return mSize; }
    bool IsWhole() const { return !mIsBroken; }

    // What there is from `from` on: `count` bytes at least, unless the file ends first.
    std::string_view From(std::uint64_t from, std::size_t count) {
        if (from > mBase + mBytes.size()) {  // What lies between is not read.
            mBytes.clear();
            mBase = from;
        }
        std::uint64_t const wanted = std::min<std::uint64_t>(from + count, mSize);
        while (mBase + mBytes.size() < wanted) Load();
        // The view may be longer than asked for, so callers trim it. It points into mBytes, and
        // the next call that loads or forgets can invalidate it. `from` must not lie before mBase.
        return from >= mBase + mBytes.size() ? std::string_view() : std::string_view(mBytes).substr(from - mBase);
    }

    // Bytes go through unsigned char, so that those from 0x80 up stay positive and -1 means only
    // the end.
    int At(std::uint64_t at) {
        std::string_view const bytes = From(at, 1);
        return bytes.empty() ? -1 : static_cast<unsigned char>(bytes.front());
    }

    bool Has(std::uint64_t at, std::string_view text) { return From(at, text.size()).starts_with(text); }

    // Where the text next starts at or after `from`, or the file's size. What it passes is let go.
    std::uint64_t Find(std::uint64_t from, std::string_view text) {
        for (;;) {
            Forget(from);
            std::string_view const bytes = From(from, std::max(text.size(), cBlock));
            if (std::size_t const found = bytes.find(text); found != std::string_view::npos) return from + found;
            if (from + bytes.size() >= mSize) return mSize;
            // Steps back by one byte less than the text, so that a match split between two windows
            // is still found: for "-->" the last two bytes are looked at again.
            from += bytes.size() - (text.size() - 1);
        }
    }

    // Where the tag that starts at `from` ends, at its '>'.
    std::optional<std::uint64_t> TagEnd(std::uint64_t from) {
        std::string_view const tag = From(from, cLongestTag).substr(0, cLongestTag);
        for (std::size_t at = 1;;) {
            std::size_t const end = tag.find('>', at);
            if (end == std::string_view::npos) return std::nullopt;
            // A '>' inside a quoted value does not end the tag. In <a b="x>y"> the first '>' is at
            // 7, but a quote opens before it at 5 and closes at 9, so the search goes on from 10
            // and finds the real end there. Without a quote both finds give npos, the largest
            // value, and so does min.
            std::size_t const quote = std::min(tag.substr(0, end).find('"', at), tag.substr(0, end).find('\'', at));
            if (quote == std::string_view::npos) return from + end;
            std::size_t const close = tag.find(tag[quote], quote + 1);
            if (close == std::string_view::npos) return std::nullopt;
            at = close + 1;
        }
    }

    std::uint64_t SkipSpace(std::uint64_t from) {
        while (from < mSize && cSpace.find(static_cast<char>(At(from))) != std::string_view::npos) ++from;
        return from;
    }

    // Nothing before `before` is asked for again.
    void Forget(std::uint64_t before) {
        // Erasing moves all the bytes that stay, so it waits until a whole block can go. A
        // position beyond the bytes held is left to From(), which starts the window afresh.
        if (before < mBase + cBlock || before > mBase + mBytes.size()) return;
        mBytes.erase(0, before - mBase);
        mBase = before;
    }

private:
    void Load() {
        std::size_t const held = mBytes.size();
        std::size_t const count = std::min<std::uint64_t>(cBlock, mSize - (mBase + held));
        mBytes.resize(held + count);
        auto const read = mFile.Read(mBase + held, std::as_writable_bytes(std::span(mBytes).subspan(held)));
        if (!read || *read < count) {
            mBytes.resize(held + read.value_or(0));
            mSize = mBase + mBytes.size();
            mIsBroken = true;
        }
    }

    platform::File_t mFile;
    std::uint64_t mSize = 0;
    std::uint64_t mBase = 0;  // Where the bytes held start in the file.
    std::string mBytes;
    bool mIsBroken = false;
};

// Takes a tag from its '<' on: "<a:b c='1'" gives "a:b", prefix included. Without a delimiter, the
// rest is the name.
std::string_view NameOf(std::string_view tag) {
    tag.remove_prefix(1);
    return tag.substr(0, tag.find_first_of(" \t\r\n/>"));
}

// Folds only a to z, whatever the locale. Texts of different lengths are unequal.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    auto const upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return std::ranges::equal(a, b, [&](char x, char y) { return upper(x) == upper(y); });
}

// Whether every byte below 0x80 stands for its ASCII character in the declared encoding, and nothing else does.
bool IsAsciiBased(std::string_view declaration) {
    // The scan looks for single ASCII bytes such as '<', which would mislead it in an encoding
    // like UTF-16. A declaration that cannot be made out counts as unsuitable.
    std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) return true;  // UTF-8.
    at = declaration.find_first_not_of(cSpace, at + 8);
    if (at == std::string_view::npos || declaration[at] != '=') return false;
    at = declaration.find_first_not_of(cSpace, at + 1);
    if (at == std::string_view::npos || (declaration[at] != '"' && declaration[at] != '\'')) return false;
    std::size_t const end = declaration.find(declaration[at], at + 1);
    if (end == std::string_view::npos) return false;
    std::string_view const name = declaration.substr(at + 1, end - at - 1);
    // The name must go on after the prefix, so "windows-1252" passes and a bare "ISO-8859-" does
    // not.
    auto const startsWith = [&](std::string_view prefix) {
        return name.size() > prefix.size() && EqualsIgnoringCase(name.substr(0, prefix.size()), prefix);
    };
    return EqualsIgnoringCase(name, "UTF-8") || EqualsIgnoringCase(name, "US-ASCII") ||
           EqualsIgnoringCase(name, "ASCII") || startsWith("ISO-8859-") || startsWith("WINDOWS-125");
}

// The value of the root's xmlns attribute, from the text between its name and its '>'.
std::optional<std::string_view> DefaultNamespace(std::string_view attributes) {
    // Nothing comes back both for attributes that cannot be made out and for a root without xmlns.
    // Values are taken as they are written, so a URI that contains character references will not
    // match a known one.
    std::optional<std::string_view> uri;
    for (std::size_t at = attributes.find_first_not_of(cSpace); at != std::string_view::npos;
         at = attributes.find_first_not_of(cSpace, at)) {
        std::size_t const equals = attributes.find('=', at);
        if (equals == std::string_view::npos) return std::nullopt;
        std::string_view name = attributes.substr(at, equals - at);
        // Drops the space allowed before '='. An empty name gives npos + 1, which is 0, and so
        // stays empty.
        name = name.substr(0, name.find_last_not_of(cSpace) + 1);
        std::size_t const open = attributes.find_first_not_of(cSpace, equals + 1);
        if (open == std::string_view::npos || (attributes[open] != '"' && attributes[open] != '\'')) {
            return std::nullopt;
        }
        std::size_t const close = attributes.find(attributes[open], open + 1);
        if (close == std::string_view::npos) return std::nullopt;
        // The whole name is compared, so a prefixed declaration such as xmlns:p is passed over.
        if (name == "xmlns") uri = attributes.substr(open + 1, close - open - 1);
        at = close + 1;
    }
    return uri;
}

// Where the root's start tag ends, after the prolog; nothing where the document does not fit the cutting.
std::optional<std::uint64_t> HeadEnd(Window_t& bytes, DocumentParts_t::Shape_t const& shape) {
    std::uint64_t at = bytes.Has(0, "\xEF\xBB\xBF") ? 3 : 0;
    // The space after the name tells the declaration from an instruction such as <?xml-stylesheet,
    // which the loop below skips.
    if (bytes.Has(at, "<?xml") && cSpace.find(static_cast<char>(bytes.At(at + 5))) != std::string_view::npos) {
        std::uint64_t const end = bytes.Find(at, "?>");
        if (end == bytes.Size() || !IsAsciiBased(bytes.From(at, end - at).substr(0, end - at))) return std::nullopt;
        at = end + 2;
    }
    // Passes comments and processing instructions until `at` stands on the '<' of the root.
    for (;;) {
        at = bytes.SkipSpace(at);
        std::string_view marker;
        if (bytes.Has(at, "<!--")) {
            marker = "-->";
        } else if (bytes.Has(at, "<?")) {
            marker = "?>";
        } else if (bytes.Has(at, "<!") || bytes.At(at) != '<') {
            return std::nullopt;  // A document type declaration, or what no document has.
        } else {
            break;
        }
        at = bytes.Find(at + 2, marker);
        if (at == bytes.Size()) return std::nullopt;
        at += marker.size();
    }

    auto const end = bytes.TagEnd(at);
    if (!end) return std::nullopt;
    std::string_view const tag = bytes.From(at, *end - at).substr(0, *end - at);  // Without its '>'.
    std::string_view const name = NameOf(tag);
    // The name is compared as written, with its prefix. A root that closes itself has no children
    // to share out.
    if (name != shape.root || tag.ends_with('/')) return std::nullopt;
    auto const uri = DefaultNamespace(tag.substr(1 + name.size()));
    if (!uri || std::ranges::none_of(shape.uris, [&](XercesView_t known) {
            // ASCII bytes compare one to one with UTF-16 units, so no conversion is needed.
            return std::ranges::equal(*uri, known, [](char byte, char16_t unit) { return byte == unit; });
        })) {
        return std::nullopt;
    }
    return *end + 1;
}

// Reads the spans of a part from the file, and then its end.
class PartInput_t final : public xerces::BinInputStream {
public:
    explicit PartInput_t(DocumentParts_t::Ranges_t ranges) : mRanges(std::move(ranges)) {
        if (!mRanges.spans.empty()) mAt = mRanges.spans.front().first;
    }

    bool Open(std::wstring const& path) { return mFile.Open(path, {.read = true}); }

    XMLFilePos curPos() const override { return mPosition; }
    XMLCh const* getContentType() const override { return nullptr; }

    // Fills the buffer across the joins. With spans 0-100 and 500-600, an end text of 10 bytes and
    // a buffer of 150, the first call gives 100 + 50 bytes, the second 50 + 10, and the third 0,
    // which tells the library that the part is over.
    XMLSize_t readBytes(XMLByte* buffer, XMLSize_t size) override {
        XMLSize_t count = 0;
        while (count < size && mSpan < mRanges.spans.size()) {
            std::uint64_t const to = mRanges.spans[mSpan].second;
            // Checked before reading, so an empty span is stepped over and never asks for zero
            // bytes.
            if (mAt == to) {
                if (++mSpan < mRanges.spans.size()) mAt = mRanges.spans[mSpan].first;
                continue;
            }
            auto const wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size - count, to - mAt));
            auto const read = mFile.Read(mAt, std::as_writable_bytes(std::span(buffer + count, wanted)));
            if (!read || *read < wanted) {  // The file has shrunk: the part ends here, and so is not well-formed.
                count += read.value_or(0);
                mSpan = mRanges.spans.size();
                // Skips the closing text as well; with it, a truncated part might pass for a
                // complete one.
                mEndAt = mRanges.end.size();
                break;
            }
            mAt += wanted;
            count += wanted;
        }
        // The closing text may not fit into what is left of the buffer, so mEndAt carries on in
        // the next call.
        if (mSpan == mRanges.spans.size()) {
            std::size_t const wanted = std::min(size - count, mRanges.end.size() - mEndAt);
            std::memcpy(buffer + count, mRanges.end.data() + mEndAt, wanted);
            mEndAt += wanted;
            count += wanted;
        }
        mPosition += count;
        return count;
    }

private:
    platform::File_t mFile;
    DocumentParts_t::Ranges_t mRanges;
    std::size_t mSpan = 0;
    std::uint64_t mAt = 0;
    std::size_t mEndAt = 0;
    XMLFilePos mPosition = 0;
};

// Each stream opens the file for itself and has its own copy of the ranges, so streams share no
// reading position.
class PartSource_t final : public xerces::InputSource {
public:
    PartSource_t(std::wstring const& path, DocumentParts_t::Ranges_t ranges)
        : InputSource(WideToXerces(path).c_str()), mPath(path), mRanges(std::move(ranges)) {}

    xerces::BinInputStream* makeStream() const override {
        auto input = std::make_unique<PartInput_t>(mRanges);
        return input->Open(mPath) ? input.release() : nullptr;
    }

private:
    std::wstring mPath;
    DocumentParts_t::Ranges_t mRanges;
};

}  // namespace

std::optional<DocumentParts_t> DocumentParts_t::Cut(std::wstring const& path, Shape_t const& shape,
                                                    std::size_t mostParts, std::uint64_t leastBytes) {
    Window_t bytes;
    // Keeps the divisions below from dividing by zero.
    leastBytes = std::max<std::uint64_t>(leastBytes, 1);
    if (!bytes.Open(path) || bytes.Size() / leastBytes < 2) return std::nullopt;
    auto const headEnd = HeadEnd(bytes, shape);
    if (!headEnd) return std::nullopt;
    std::uint64_t const body = bytes.Size() - *headEnd;
    // As many parts as are allowed, but none smaller on average than leastBytes: a body of 10 MB
    // with at least 3 MB each and at most 8 parts gives 3.
    std::size_t const count = std::min<std::uint64_t>(mostParts, body / leastBytes);
    if (count < 2) return std::nullopt;

    DocumentParts_t parts;
    parts.mPath = path;
    parts.mHeadEnd = *headEnd;
    parts.mStarts = {*headEnd};
    // Ends a part that stops in the middle of the root. The shape's closing text comes first, then
    // the root's end tag.
    parts.mEnd = std::string(shape.closing) + "</" + std::string(shape.root) + ">";

    // The first start tag of such a child in each share, which need not be all that it looks.
    std::string const opening = "<" + std::string(shape.child);
    // The opening text is only a prefix, so "<item" is also found in "<items>"; the byte after it
    // decides. A tag that mentions xmlns is refused, as the child might then belong to another
    // namespace despite its name.
    auto const isCut = [&](std::uint64_t at) {
        int const next = bytes.At(at + opening.size());
        if (next != '/' && next != '>' && (next < 0 || cSpace.find(static_cast<char>(next)) == std::string_view::npos))
            return false;  // The name goes on.
        auto const end = bytes.TagEnd(at);
        return end && bytes.From(at, *end - at).substr(0, *end - at).find("xmlns") == std::string_view::npos;
    };
    // Part 0 starts at the head's end, so the search begins with share 1. With the head ending at
    // 50, a body of 400 bytes and 4 shares, share 1 looks from 150 up to 250. A share without a
    // usable tag adds no start, and its bytes stay with the part before.
    for (std::size_t share = 1; share < count; ++share) {
        std::uint64_t const shareEnd = *headEnd + body * (share + 1) / count;
        for (std::uint64_t at = bytes.Find(*headEnd + body * share / count, opening); at < shareEnd;
             at = bytes.Find(at + 1, opening)) {
            if (!isCut(at)) continue;
            // Starts must rise strictly, since RangesOf() takes the next start as a part's end.
            if (at > parts.mStarts.back()) parts.mStarts.push_back(at);
            break;
        }
    }
    if (!bytes.IsWhole() || parts.mStarts.size() < 2) return std::nullopt;
    parts.mSize = bytes.Size();
    return parts;
}

// `part` must be below the number of starts. With the head ending at 50, starts 50 and 150 and a
// size of 450, part 0 is 0-150 plus the closing text, and part 1 is 0-50, then 150-450. The last
// part gets no closing text, because the file's own end closes it.
DocumentParts_t::Ranges_t DocumentParts_t::RangesOf(std::size_t part) const {
    bool const isLast = part + 1 == mStarts.size();
    std::uint64_t const end = isLast ? mSize : mStarts[part + 1];
    Ranges_t ranges{.end = isLast ? std::string() : mEnd};
    if (part == 0) {
        ranges.spans = {{0, end}};
    } else {
        // The head is repeated, so that the part has the declared encoding, the root and its
        // namespaces.
        ranges.spans = {{0, mHeadEnd}, {mStarts[part], end}};
    }
    return ranges;
}

// The file is opened only when the parser asks for the stream, so one that has gone missing since
// the cut shows up as a parsing error.
IPartStream_t::IPartStream_t(DocumentParts_t const& parts, std::size_t part, SharedNamespaces_t namespaces)
    : IStream_t(MakeParserObject<PartSource_t>(parts.Path(), parts.RangesOf(part)), std::move(namespaces)) {}

}  // namespace xml
