/*
 * Writes the pieces that records are built from: the header, a text with its language tag, and the
 * content of a file after its size.
 */
#include "POI_Record.h"

#include <array>
#include <utility>

namespace poi {

void RecordHeader_t::Write(bin::ostream& out) const {
    out.pack(static_cast<std::uint16_t>(type), static_cast<std::uint16_t>(flags), size);
    // The flag changes the header's length, so it must be the same when WriteRecord writes the
    // header again over the first one.
    if (flags == RecordFlags_t::MainSize) out << mainSize;
}

void TranslatedObjects_t::Write(bin::ostream& out) const {
    auto const length = static_cast<std::uint16_t>(text.Bytes().size());
    // Counts the tag, the length field and the text, but not itself: 5 bytes of text give 2 + 2 +
    // 5 = 9.
    auto const size = static_cast<std::uint32_t>(gcLanguageTag.size() + sizeof length + length);
    out.pack(size, gcLanguageTag[0], gcLanguageTag[1], length).write(text.Bytes());
}

Attachment_t::Attachment_t(std::wstring path) : mPath(std::move(path)) {
    mFile.Open(mPath, fil::FileIntf_t::OpenFor_t::Read);
}

void Attachment_t::Write(bin::ostream& out) const {
    out << Size();
    mFile.AbsoluteSeek(0);
    std::array<char, 4096> block;
    for (std::uint32_t left = Size(); left > 0 && out;) {
        std::uint32_t const count = mFile.Read(block.data(), block.size());
        // The file ended before its announced size was reached.
        if (count == 0) throw fil::FileError_t(mPath);
        out.write(block.data(), count);
        left -= count;
    }
}

}  // namespace poi
