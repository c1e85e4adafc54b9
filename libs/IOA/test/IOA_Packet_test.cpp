/*
 * Checks packet layouts by passing payloads written as hex text through AcceptFrame and
 * ProduceFrame, without a link. Read builds the frame with the packet's own id, and ExpectLayout
 * uses it to demand that a payload comes back unchanged and that its shorter beginnings are
 * refused. The later tests look at values instead: fields out of range, the order of halves, and
 * texts that are cut, swapped or unfinished.
 */
#include "IOA_Almanac.h"
#include "IOA_ProductInventory.h"
#include "IOA_RegionPackets.h"
#include "IOA_UnitAVDInfo.h"
#include "IOA_UnitPackets.h"
#include "IOA_VftpPackets.h"
#include "Test_Bytes.h"
#include "Test_Expect.h"

namespace ioa {
namespace {

using test::Bytes_t;
using test::Hex;

// The packet is taken by value, so the caller's one stays as it was. Passing one in matters when
// its state decides how the payload is read, or when old values must be seen to be replaced.
template <class Packet>
Packet Read(Bytes_t const& payload, Packet packet = Packet()) {
    packet.AcceptFrame(iol::Frame_t(packet.Id(), payload));
    return packet;
}

// The payload is the shortest that can be read.
template <class Packet>
void ExpectLayout(char const* shortest, Packet const& blank = Packet()) {
    SCOPED_TRACE(blank.Id());
    Bytes_t const payload = Hex(shortest);
    EXPECT_EQ(Read(payload, blank).ProduceFrame().Payload(), payload);
    // The ends run from the empty payload to one byte short: for "01 10" they are "" and "01". A
    // byte too many in the hex text would make one of these readable and fail the test.
    for (auto end = payload.begin(); end != payload.end(); ++end) {
        EXPECT_THROW(Read(Bytes_t(payload.begin(), end), blank), iol::BadFrame_t);
    }
}

TEST(Packets, AreWrittenAsReadAndRefusedWhenShort) {
    ExpectLayout<ProductData_t>("84 03 d2 00");
    ExpectLayout<UnitNamePacket_t>("'Bo' 00");
    ExpectLayout<UnitIdPacket_t>("01 02 03 04");
    ExpectLayout<UnitAVDInfo_t>("01*4 02*4 03*4 04*7 05");
    ExpectLayout<DataRqst_t>("01 10");
    ExpectLayout<TimeData_t>("01 02 03 04 05 06 07 08");
    ExpectLayout<RgnStatus_t>("0b 00");
    ExpectLayout<RgnData_t>("01 02 03 04");
    ExpectLayout<RgnSize_t>("01*8 02");
    ExpectLayout<RgnChecksumRqst_t>("2e 00 e8 03 01*4 02*4");
    ExpectLayout<RgnProgressPacket_t>("01*8 02*8 03");
    ExpectLayout<RgnChecksum_t>("00 00 01 00 02*4 03*4 04*4 05*4");
    ExpectLayout<VftpRequest_t>("01 00 05 00 03 00 'a' 00");
    ExpectLayout<VftpData_t>("07");
    ExpectLayout<VftpError_t>("05 00 00");
    // The protocols given to the entry decide its length. D500 gives 42 bytes, D501 adds one at
    // the end, D550 adds one in front, and D551 adds both. In the mixed lists here the second type
    // is the one that counts.
    ExpectLayout("01 02 03*40", AlmanacEntry_t(Protocols_t("D551 D500")));
    ExpectLayout("01 02 03*40 04", AlmanacEntry_t(Protocols_t("D550 D501")));
    ExpectLayout("1f 01 02 03*40", AlmanacEntry_t(Protocols_t("D551 D550")));
    ExpectLayout("1f 01 02 03*40 04", AlmanacEntry_t(Protocols_t("D551")));
}

TEST(Packets, FieldsOutsideTheirRangeAreRefusedOrIgnored) {
    // Each request has one value that is refused, 2, 6 and 4 in turn, with zeros in the other
    // fields.
    for (char const* request : {"02 00 00 00 00 00 00", "00 00 06 00 00 00 00", "00 00 00 00 04 00 00"}) {
        EXPECT_THROW(Read<VftpRequest_t>(Hex(request)), iol::BadFrame_t) << request;
    }
    EXPECT_THROW(Read<VftpError_t>(Hex("06 00 00")), iol::BadFrame_t);
    // Unknown bits are dropped without an error: 0xf001 is read as 0x1001.
    EXPECT_EQ(Read<DataRqst_t>(Hex("01 f0")).requests, 0x1001);

    EXPECT_THROW(Read<ZmapRgnInfo_t>(Hex("00*7")), iol::BadFrame_t);
    EXPECT_THROW(Read<ZmapRgnInfo_t>(Hex("00*8 05")), iol::BadFrame_t);
    auto const preprogrammed = Read<ZmapRgnInfo_t>(Hex("00*8 04"));
    EXPECT_EQ(preprogrammed.mapStatus, ZmapRgnInfo_t::MapStatus_t::Preprogrammed);
    // The status byte is optional. A frame without it must reset the status from the frame before,
    // so 0 is written and not 4.
    EXPECT_EQ(Read(Hex("01*8"), preprogrammed).ProduceFrame().Payload(), Hex("01*8 00"));
}

TEST(Packets, TheChecksumHasTheHighHalfOfItsSizeFirst) {
    // The two words after the first four bytes are 1 and 2, which makes 1 * 2^32 + 2.
    EXPECT_EQ(Read<RgnChecksum_t>(Hex("00*4  01 00 00 00  02 00 00 00  00*8")).Size(), 0x1'0000'0002U);
}

TEST(ProductData, TheNameIsTheFirstStringWithoutItsVersion) {
    struct {
        char const* strings;
        wchar_t const* name;
    } const cases[] = {
        {"", L""},
        {"'unfinished'", L""},
        {"'Ridge' 00 'Map Software' 00", L"Ridge"},
        {"'Ridge software 2' 00 'unfinished'", L"Ridge"},
        {"'A software B Software C' 00", L"A software B"},
    };
    // The name is cut at the last "software" in any case of letters, so an earlier one stays. A
    // string without its terminating zero does not count.
    for (auto const& [strings, name] : cases) {
        EXPECT_EQ(Read<ProductData_t>(Hex(std::string("00*4 ") + strings)).DisplayName(), name);
    }
}

TEST(ProductInventory, TakesWholeEntriesAndSwapsTheirTexts) {
    using Type_t = RegionInfo_t::InventoryType_t;
    // The first text fills all 13 bytes and loses its last letter to the terminator; the second
    // ends at its zero, and the x's are ignored. Of the bits in 0x80000031, 0 and 4 are kept while
    // 5 and 31 are dropped. The second entry has its 34 fixed bytes but an unfinished string, so
    // it is left out without an error.
    auto const inventory = Read<ProductInventory_t>(
        Hex("2e ff 02 01 31 00 00 80 'thirteen-long' 'two' 00 'x'*9 'About' 00  01*34 'unfinished'"));
    RegionInfo_t const expected{46, 0x102, {Type_t{0}, Type_t{4}}, L"two", L"thirteen-lon", L"About"};
    EXPECT_EQ(inventory.regions, std::vector{expected});
    EXPECT_EQ(inventory.ProduceFrame().Payload(),
              Hex("2e 00 02 01 11 00 00 00 'thirteen-lon' 00 'two' 00*10 'About' 00"));
}

}  // namespace
}  // namespace ioa
