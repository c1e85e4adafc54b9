/*
 * Converts between a file's description and the one-sector records that list it. Initialize()
 * picks the slice of blocks belonging to one extension number, Write() and Read() carry a record
 * to and from the medium, and JoinRecords() puts sorted records together again as whole files. A
 * record counts as in use only if it has blocks, and just the first record of a file supplies its
 * size and flags.
 */
#include "DSK_DirectoryRecord.h"

#include <span>
#include <tuple>

#include "BIN_MemoryStream.h"
#include "GLO_Cast.h"
#include "GLO_Encoding.h"

namespace dsk {
namespace {

constexpr std::uint8_t cDirectoryFlag = 0x01;
constexpr std::uint8_t cReadOnlyFlag = 0x02;
// The list fills the rest of the sector: 240 numbers of two bytes take bytes 32 to 511.
constexpr std::uint32_t cBlockListOffset = 32;
constexpr std::uint16_t cNoBlock = 0xFFFF;

void WriteName(bin::ostream& out, std::wstring const& name) {
    std::string const text = glo::string(name, win::AsciiEncoding());
    // Both uses of min() keep substr() within the text. "AB.C" gives "AB" and "C"; "AB" has no
    // point and gives an empty suffix.
    std::size_t const point = std::min(text.find('.'), text.size());
    WriteField(out, text.substr(0, point), gcMaxStemSize);
    WriteField(out, text.substr(std::min(point + 1, text.size())), gcMaxSuffixSize);
}

std::string ReadWord(bin::istream& in, std::uint32_t width) {
    std::string const field = ReadField(in, width);
    // The first space ends the word, so whatever follows it in the field is lost.
    return field.substr(0, field.find(' '));
}

std::wstring ReadName(bin::istream& in) {
    std::string const stem = ReadWord(in, gcMaxStemSize);
    std::string const suffix = ReadWord(in, gcMaxSuffixSize);
    return glo::wstring(suffix.empty() ? stem : stem + '.' + suffix, win::AsciiEncoding());
}

}  // namespace

void DirectoryRecord_t::Initialize(FileBuffer_t const& file, std::uint8_t extension, glo::Optional_t<bool> readOnly) {
    std::span const blocks(file.Blocks());
    // With 250 blocks, extension 0 takes the first 240 and extension 1 the remaining 10. A file
    // without blocks passes the assertion at 0 and yields a record that is not in use.
    std::size_t const first = extension * gcMaxBlocksPerEntry;
    glo::Assert(first <= blocks.size());
    auto const own = blocks.subspan(first, std::min<std::size_t>(blocks.size() - first, gcMaxBlocksPerEntry));

    mExtension = extension;
    mInfo = {.name = file.Name(), .blocks = {own.begin(), own.end()}};
    if (extension != 0) return;
    mInfo.size = file.Size();
    mInfo.isDirectory = file.IsDirectory();
    mInfo.readOnly = readOnly.ValueOr(file.IsReadOnly());
}

void DirectoryRecord_t::Allocate(FileBuffer_t const& file, std::uint8_t extension, glo::Optional_t<bool> readOnly) {
    glo::Assert(!IsInUse());
    Initialize(file, extension, readOnly);
}

void DirectoryRecord_t::Write(bin::ostream& out) const {
    Sector_t sector;
    // Fills the gap before the block list and the unused end of the list, as well as all but the
    // first byte of an empty record.
    sector.fill(gcNoData);
    bin::omemstream fields(sector.data());
    fields << IsInUse();
    if (IsInUse()) {
        int const flags = (mInfo.isDirectory ? cDirectoryFlag : 0) | (mInfo.readOnly ? cReadOnlyFlag : 0);
        WriteName(fields, mInfo.name);
        fields << mInfo.size << static_cast<std::uint8_t>(flags) << mExtension;
        fields.seekp(cBlockListOffset);
        for (std::uint16_t const number : mInfo.blocks) fields << number;
    }
    out.write(sector);
}

void DirectoryRecord_t::Read(bin::istream& in) {
    *this = {};
    // Zeroed, because a stream with less than a sector left copies nothing; the first byte then
    // reads as 0 and the record stays empty.
    Sector_t sector{};
    in.BinInput(sector.data(), gcSectorSize);
    bin::imemstream fields(sector.data());
    if (fields.get() == 0) return;

    std::uint8_t flags = 0;
    mInfo.name = ReadName(fields);
    fields >> mInfo.size >> flags >> mExtension;
    if (mExtension == 0) {
        mInfo.isDirectory = (flags & cDirectoryFlag) != 0;
        mInfo.readOnly = (flags & cReadOnlyFlag) != 0;
    }
    fields.seekg(cBlockListOffset);
    // Ends at a full list, at the end of the sector or at cNoBlock. If the very first number is
    // cNoBlock, the record counts as empty whatever its first byte says.
    for (std::uint16_t number = 0;
         mInfo.blocks.size() < gcMaxBlocksPerEntry && fields >> number && number != cNoBlock;) {
        mInfo.blocks.push_back(number);
    }
}

std::uint8_t DirectoryRecord_t::Extension() const {
    glo::Assert(IsInUse());
    return mExtension;
}

void DirectoryRecord_t::AppendBlockList(std::vector<std::uint16_t>& blocks) const {
    glo::Assert(IsInUse());
    blocks.insert(blocks.end(), mInfo.blocks.begin(), mInfo.blocks.end());
}

bool DirectoryRecord_t::operator<(DirectoryRecord_t const& other) const {
    // Two empty records compare as equal, which keeps this a valid ordering for std::set.
    if (!IsInUse() || !other.IsInUse()) return IsInUse();
    return std::tie(mInfo.name, mExtension) < std::tie(other.mInfo.name, other.mExtension);
}

FileInfo_t const& DirectoryRecord_t::First() const {
    glo::Assert(Extension() == 0);
    return mInfo;
}

std::uint8_t DirRecordsNeeded(FileBuffer_t const& file) {
    // 0 to 240 blocks need one record, 241 need two, and 255 records reach 61200 blocks.
    return glo::small_cast<std::uint8_t>(RecordsForBlocks(file.Blocks().size()));
}

std::vector<FileInfo_t> JoinRecords(std::vector<DirectoryRecord_t> const& records) {
    std::vector<FileInfo_t> files;
    int previous = 0;
    for (DirectoryRecord_t const& record : records) {
        if (record.Extension() == 0) {
            files.push_back({record.Name(), record.FileSize(), record.IsDirectory(), record.IsReadOnly()});
        } else {
            // Relies on the input being sorted by name and extension. A gap in the numbers or a
            // file without its record 0 fails here, and so back() below always has an element.
            Require(!files.empty() && record.Name() == files.back().name && record.Extension() == previous + 1);
        }
        record.AppendBlockList(files.back().blocks);
        previous = record.Extension();
    }
    return files;
}

}  // namespace dsk
