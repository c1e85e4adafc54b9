// Subfile headers of any length and the VMP packer, for map fixtures. They share no code with the map reader.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Test_Bytes.h"

namespace test {

// A subfile header: the common header ("TALDEX " and the kind, the version, the creation date), then fields put at
// their offsets. Bytes() is exactly `length` bytes long: fields that reach past it are cut off, as a short header
// leaves them out.
class SubfileHeader_t {
public:
    SubfileHeader_t(std::string_view kind, std::uint16_t length, std::uint16_t version = 1);

    SubfileHeader_t& Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    SubfileHeader_t& Put(std::size_t offset, std::uint32_t value, int bytes);
    SubfileHeader_t& Put(std::size_t offset, Bytes_t const& bytes);
    SubfileHeader_t& Magic(std::string_view magic);  // Ten bytes at 2, to spoil the magic.

    std::uint16_t Length() const { return mLength; }
    Bytes_t Bytes() const;

private:
    std::uint16_t mLength;
    Bytes_t mFull;  // Long enough for any field; cut to mLength on output.
};

// The subfiles of one map by extension (".TRE", ".RGN", ...), packed into one VMP file. The VMP header has the given
// length (at least 21; the slots at 25 to 49 that do not lie below it are left out) and flags; each subfile follows
// at the next multiple of 16, and its slot holds its position. Slots named in `zeroSlots` hold 0 instead.
struct VmpLayout_t {
    std::uint16_t headerLength = 53;
    std::uint16_t version = 1;
    std::uint32_t flags = 0;
    std::string zeroSlots;  // First letters: "L" leaves the LBL slot 0.
};
Bytes_t PackVmp(std::map<std::string, Bytes_t> const& subfiles, VmpLayout_t const& layout = {});

// The position at which PackVmp puts a subfile, to check the bases a reader reports.
std::uint32_t VmpBase(std::map<std::string, Bytes_t> const& subfiles, std::string const& extension,
                      VmpLayout_t const& layout = {});

struct TestLevel_t {
    int level;
    int bits;
    int subdivisions;
    bool inherited = false;  // Flag bit 7: the level is not searched.
};

// A map of headers: each subfile is its header, of any length, followed by what the header points at. Tests put
// further fields into the headers; Files() fills in where the level table and the layers lie.
struct TestMap_t {
    TestMap_t();

    SubfileHeader_t tre{"TRE", 202};
    SubfileHeader_t rgn{"RGN", 125};
    SubfileHeader_t lbl{"LBL", 196};
    std::optional<SubfileHeader_t> net;
    std::optional<SubfileHeader_t> nod;
    std::optional<SubfileHeader_t> dem;
    std::vector<TestLevel_t> levels = {{0, 24, 1}, {1, 22, 4}, {2, 20, 16}};
    Bytes_t levelTable;              // In place of the one `levels` gives, when not empty.
    std::uint32_t levelKey = 0;      // Written at TRE 170 and used to scramble the level table.
    Bytes_t treTail;                 // After the level table.
    std::vector<Bytes_t> demLayers;  // 39 bytes each, right after the DEM header.

    // The subfiles by extension.
    std::map<std::string, Bytes_t> Subfiles() const;
};

// A DEM layer record.
Bytes_t DemLayer(int level, std::int32_t north, std::int32_t east, std::int32_t south, std::int32_t west,
                 int columns = 1, int rows = 1, int tileWidth = 64, int tileHeight = 64, std::uint32_t tiles = 0);

}  // namespace test
