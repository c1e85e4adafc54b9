// What all records of a VPI file share. A record is a header, a main part, and then its sub-records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "BIN_Stream.h"
#include "FIL_File.h"
#include "POI_String.h"

namespace poi {

enum class RecordType_t : std::uint16_t {
    FileHeader = 0,
    PoiHeader = 1,
    Poi = 2,
    Alert = 3,
    SymbolReference = 4,
    Symbol = 5,
    CategoryReference = 6,
    Category = 7,
    Area = 8,
    Group = 9,
    Comment = 10,
    Address = 11,
    Contact = 12,
    Media = 13,
    Description = 14,
    Audio = 18,
    End = 0xFFFF,
};

// Whether a header also tells where the main part ends.
enum class RecordFlags_t : std::uint16_t { None = 0, MainSize = 8 };

inline constexpr std::string_view gcLanguageTag = "EN";

struct RecordHeader_t {
    void Write(bin::ostream& out) const;

    RecordType_t type;
    RecordFlags_t flags = RecordFlags_t::None;
    std::uint32_t size = 0;  // Of all that follows the header.
    std::uint32_t mainSize = 0;
};

// Whatever has a Write() can be streamed.
template <class T>
requires requires(T const& part, bin::ostream& out) {
    part.Write(out);
}
bin::ostream& operator<<(bin::ostream& out, T const& part) {
    part.Write(out);
    return out;
}

inline std::uint32_t Position(bin::ostream& out) {
    return static_cast<std::uint32_t>(out.tellp());
}

// Overwrites what was written earlier at a position, and comes back.
template <class T>
void Patch(bin::ostream& out, std::uint32_t position, T const& value) {
    std::uint32_t const end = Position(out);
    (out.seekp(position) << value).seekp(end);
}

// Writes the two parts and then fills in their sizes.
template <class WriteMain, class WriteRest>
void WriteRecord(bin::ostream& out, RecordType_t type, RecordFlags_t flags, WriteMain const& writeMain,
                 WriteRest const& writeRest) {
    RecordHeader_t header{type, flags};
    std::uint32_t const start = Position(out);
    std::uint32_t const body = Position(out << header);
    writeMain();
    header.mainSize = Position(out) - body;
    writeRest();
    header.size = Position(out) - body;
    Patch(out, start, header);
}

template <class WriteMain>
void WriteRecord(bin::ostream& out, RecordType_t type, WriteMain const& writeMain) {
    WriteRecord(out, type, RecordFlags_t::None, writeMain, [] {});
}

// A list of texts by language. Ours has one entry, tagged as English whatever it is.
struct TranslatedObjects_t {
    void Write(bin::ostream& out) const;

    String_t const& text;
};

// For use within one expression: out << Translated(name).
inline TranslatedObjects_t Translated(String_t const& text) {
    return {text};
}

// A file that a record is to hold. It was read when the load chose it, so one that cannot be opened or read now raises
// fil::FileError_t: the file is not written without it.
class Attachment_t {
public:
    explicit Attachment_t(std::wstring path);

    std::uint32_t Size() const { return mFile.Size(); }
    void Write(bin::ostream& out) const;  // Its size and its bytes.

private:
    std::wstring mPath;
    mutable fil::File_t mFile;
};

}  // namespace poi
