/*
 * Builds subfile headers by field offset and packs whole subfiles behind a VMP header.
 * SubfileHeader_t collects fields in a roomy buffer and cuts it to the declared length when the
 * bytes are taken. TestMap_t starts with usable TRE, RGN and LBL headers, and Subfiles joins them
 * with their tables. Bases alone decides where subfiles lie, so PackVmp and VmpBase agree on the
 * offsets.
 */
#include "Test_MapFiles.h"

#include <algorithm>
#include <stdexcept>

#include "Test_MapBytes.h"

namespace test {
namespace {

// Larger than the declared header length, so a field beyond that length can be put without error;
// Bytes then cuts it off.
constexpr std::size_t cRoomForFields = 4096;

// The VMP slot of each subfile, by the first letters of its extension.
std::size_t SlotOffset(std::string const& extension) {
    if (extension == ".TRE") return 25;
    if (extension == ".RGN") return 29;
    if (extension == ".LBL") return 33;
    if (extension == ".NET") return 37;
    if (extension == ".NOD") return 41;
    if (extension == ".DEM") return 45;
    if (extension == ".MAR") return 49;
    throw std::invalid_argument("no VMP slot for " + extension);
}

// Subfiles lie in the alphabetical order of their extensions, each on a multiple of 16. After a
// header of 53 bytes the first starts at 64; if it has 100 bytes, the second starts at 176.
std::map<std::string, std::uint32_t> Bases(std::map<std::string, Bytes_t> const& subfiles, VmpLayout_t const& layout) {
    std::map<std::string, std::uint32_t> bases;
    // The last slot covers offsets 49 to 52, so a shorter header length must not let a subfile
    // overlap it.
    std::size_t position = std::max<std::size_t>(layout.headerLength, 53);
    for (auto const& [extension, bytes] : subfiles) {
        position = (position + 15) / 16 * 16;
        bases[extension] = static_cast<std::uint32_t>(position);
        position += bytes.size();
    }
    return bases;
}

}  // namespace

SubfileHeader_t::SubfileHeader_t(std::string_view kind, std::uint16_t length, std::uint16_t version)
    : mLength(length), mFull(cRoomForFields, 0) {
    Put(0, length, 2);
    Magic("TALDEX " + std::string(kind));
    Put(12, version, 2);
}

SubfileHeader_t& SubfileHeader_t::Date(int year, int month, int day, int hour, int minute, int second) {
    Put(14, year, 2);
    Put(16, month, 1);
    Put(17, day, 1);
    Put(18, hour, 1);
    Put(19, minute, 1);
    return Put(20, second, 1);
}

// A field beyond the buffer throws through at().
SubfileHeader_t& SubfileHeader_t::Put(std::size_t offset, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) mFull.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
    return *this;
}

// This overload copies without a check, so offset plus size must stay within the buffer.
SubfileHeader_t& SubfileHeader_t::Put(std::size_t offset, Bytes_t const& bytes) {
    std::copy(bytes.begin(), bytes.end(), mFull.begin() + static_cast<std::ptrdiff_t>(offset));
    return *this;
}

// The text is cut or zero-filled to exactly 10 bytes, offsets 2 to 11, just before the version at
// 12.
SubfileHeader_t& SubfileHeader_t::Magic(std::string_view magic) {
    Bytes_t bytes(10, 0);
    std::copy_n(magic.begin(), std::min<std::size_t>(magic.size(), 10), bytes.begin());
    return Put(2, bytes);
}

Bytes_t SubfileHeader_t::Bytes() const {
    return Bytes_t(mFull.begin(), mFull.begin() + mLength);
}

Bytes_t PackVmp(std::map<std::string, Bytes_t> const& subfiles, VmpLayout_t const& layout) {
    auto const bases = Bases(subfiles, layout);
    ByteWriter_t out;
    // These fields add up to 25 bytes, which puts the flags at 21 and the end right at the first
    // slot.
    out.U16(layout.headerLength).Text("TALDEX VMP").U16(layout.version).Zeros(7).U32(layout.flags);
    out.PadTo(53);
    for (auto const& [extension, base] : bases) {
        // The slot is zeroed by the first letter after the dot, so N covers both .NET and .NOD.
        // The subfile itself is still packed.
        bool const zero = layout.zeroSlots.find(extension[1]) != std::string::npos;
        out.Patch(SlotOffset(extension), zero ? 0 : base, 4);
    }
    Bytes_t bytes = out.Bytes();
    for (auto const& [extension, subfile] : subfiles) {
        bytes.resize(bases.at(extension), 0);
        bytes.insert(bytes.end(), subfile.begin(), subfile.end());
    }
    return bytes;
}

std::uint32_t VmpBase(std::map<std::string, Bytes_t> const& subfiles, std::string const& extension,
                      VmpLayout_t const& layout) {
    return Bases(subfiles, layout).at(extension);
}

TestMap_t::TestMap_t() {
    tre.Date(2005, 3, 4, 5, 6, 7);
    tre.Put(21, 0x100000, 3).Put(24, 0x080000, 3).Put(27, 0x0F0000, 3).Put(30, 0x070000, 3);  // N E S W
    tre.Put(116, 0x00ABCDEF, 4);
    rgn.Date(2005, 3, 4);
    lbl.Date(2005, 3, 4);
    lbl.Put(170, 1252, 2);
}

// Works on copies of the headers, so it can be called again after a change to the members.
std::map<std::string, Bytes_t> TestMap_t::Subfiles() const {
    std::map<std::string, Bytes_t> files;
    Bytes_t table = levelTable;
    if (table.empty()) {
        ByteWriter_t out;
        for (TestLevel_t const& level : levels) {
            out.U8(static_cast<std::uint32_t>(level.level | (level.inherited ? 0x80 : 0)));
            out.U8(static_cast<std::uint32_t>(level.bits)).U16(static_cast<std::uint32_t>(level.subdivisions));
        }
        table = out.Bytes();
    }
    // The key has to go into the header as well, at 170, so that the mask can be undone; that
    // field needs a header of at least 174 bytes.
    if (levelKey != 0) ScrambleLevels(table, levelKey);
    SubfileHeader_t header = tre;
    header.Put(33, header.Length(), 4).Put(37, static_cast<std::uint32_t>(table.size()), 4);
    if (levelKey != 0) header.Put(170, levelKey, 4);
    Bytes_t bytes = header.Bytes();
    // The reader takes 202 bytes whatever the length; the level table lies right behind the header.
    bytes.insert(bytes.end(), table.begin(), table.end());
    bytes.insert(bytes.end(), treTail.begin(), treTail.end());
    if (bytes.size() < 202) bytes.resize(202, 0);
    files[".TRE"] = bytes;
    files[".RGN"] = rgn.Bytes();
    files[".LBL"] = lbl.Bytes();
    if (net) files[".NET"] = net->Bytes();
    if (nod) files[".NOD"] = nod->Bytes();
    if (dem) {
        // The first layer begins right behind the DEM header, so its offset equals the header
        // length.
        SubfileHeader_t layered = *dem;
        layered.Put(24, dem->Length(), 4);
        Bytes_t demBytes = layered.Bytes();
        for (Bytes_t const& layer : demLayers) demBytes.insert(demBytes.end(), layer.begin(), layer.end());
        files[".DEM"] = demBytes;
    }
    return files;
}

// One layer record takes 39 bytes. The tile size is written twice, and -500 goes out as the 16-bit
// pattern 0xFE0C.
Bytes_t DemLayer(int level, std::int32_t north, std::int32_t east, std::int32_t south, std::int32_t west, int columns,
                 int rows, int tileWidth, int tileHeight, std::uint32_t tiles) {
    ByteWriter_t out;
    out.U8(static_cast<std::uint32_t>(level));
    for (std::int32_t edge : {north, east, south, west}) out.U32(static_cast<std::uint32_t>(edge));
    for (int value : {tileWidth, tileHeight, tileWidth, tileHeight, columns, rows})
        out.U16(static_cast<std::uint32_t>(value));
    out.U16(0).U16(9000).U16(static_cast<std::uint32_t>(-500) & 0xFFFF).U32(tiles);
    return out.Bytes();
}

}  // namespace test
