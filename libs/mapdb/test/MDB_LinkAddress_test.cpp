#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "Test_MapFiles.h"
#include "Test_NetWriter.h"
#include "roads/MDB_LinkAddress.h"

namespace {

using test::Bytes_t;
using test::Hex;
using test::operator+;

using Pair_t = std::pair<std::int32_t, std::int32_t>;

// A map of one subdivision with a NET subfile (address width 3, so W = 8) and, for format 2, a NOD header that
// declares format-2 data.
struct AddressMap_t {
    explicit AddressMap_t(test::NetFile_t file, bool format2 = false)
        : net(test::WriteNet(Prepared(std::move(file)))), map(test::OneSubdivision(), false, Extra(net, format2)) {}
    static test::NetFile_t Prepared(test::NetFile_t file) {
        file.addressByte = 3;
        return file;
    }
    static std::map<std::string, Bytes_t> Extra(test::WrittenNet_t const& net, bool format2) {
        std::map<std::string, Bytes_t> extra{{".NET", net.bytes}};
        if (format2) {
            test::SubfileHeader_t nod("NOD", 127);
            nod.Put(107, 1, 4);
            extra[".NOD"] = nod.Bytes();
        }
        return extra;
    }
    int Header(std::size_t record, MDB_ulnk_hdr_type* hdr) {
        *hdr = {};
        hdr->lnk_id = net.linkIds.at(record);
        return MDB_get_lnk_hdr(map.wa, hdr, 0, nullptr, 0);
    }

    test::WrittenNet_t net;
    test::OpenedMap_t map;
};

// Steps a list held in a file of its own: the pairs of `ranges` ranges.
std::vector<Pair_t> ListSteps(Bytes_t const& list, std::uint16_t width, int ranges, int failAt = -1) {
    test::ByteFile_t file(Bytes_t{0xEE} + list);
    mdb_list_state_type state;
    state.ofs = 1;
    state.len = static_cast<std::uint16_t>(list.size());
    state.wid = width;
    mdb_fbuf_type reader;
    std::uint8_t store[16];
    EXPECT_EQ(mdb_fbuf_init(&reader, file.file, 1, store, sizeof store), 0);
    std::vector<Pair_t> out;
    for (int i = 0; i < ranges; ++i) {
        EXPECT_EQ(mdb_get_nxt_list_item(&state, &reader), i == failAt ? 1 : 0) << i;
        if (i == failAt) break;
        out.emplace_back(state.val1, state.val2);
    }
    return out;
}

TEST(AddressLists, EveryItemKind) {
    struct Case_t {
        char const* bytes;
        std::uint16_t width;
        std::vector<Pair_t> expected;
    };
    Case_t const cases[] = {
        // Kind 0 twice, then kind 1 and kind 2 change one side each; the list then reads as none.
        {"01 07 20 08 40 09", 1, {{7, 7}, {7, 7}, {8, 7}, {8, 9}, {-1, -1}}},
        {"60 01 02 80 a0 c0", 1, {{1, 2}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}},
        {"60 01 02 a0 60 03 04 c0", 1, {{1, 2}, {-1, 2}, {3, 4}, {3, -1}, {-1, -1}}},
        {"00 34 12 60 01 00 02 00", 2, {{0x1234, 0x1234}, {1, 2}, {-1, -1}}},
        {"00 56 34 12", 3, {{0x123456, 0x123456}, {-1, -1}}},
    };
    for (Case_t const& c : cases) {
        EXPECT_EQ(ListSteps(Hex(c.bytes), c.width, static_cast<int>(c.expected.size())), c.expected) << c.bytes;
    }
    // Kind 7: the next byte adds its low five bits times 32 to the repeat count and gives the kind (0): 2 + 32.
    std::vector<Pair_t> const extended = ListSteps(Hex("e1 01 05"), 1, 35);
    EXPECT_EQ(extended[33], Pair_t(5, 5));
    EXPECT_EQ(extended[34], Pair_t(-1, -1));
}

TEST(AddressLists, ItemPastItsListFails) {
    // Kind 3 with 1-byte indexes needs 3 bytes; the list has 2.
    ListSteps(Hex("60 01"), 1, 1, 0);
    // A kind-7 item without its second byte.
    ListSteps(Hex("e0"), 1, 1, 0);
}

std::vector<std::uint8_t> MaskSteps(Bytes_t const& stream, std::uint8_t labels, int ranges, int failAt = -1) {
    test::ByteFile_t file(Bytes_t{0xEE} + stream);
    mdb_lbl_amask_state_type state;
    state.ofs = 1;
    state.bytes_left = static_cast<std::uint32_t>(stream.size());
    mdb_fbuf_type reader;
    std::uint8_t store[4];
    EXPECT_EQ(mdb_fbuf_init(&reader, file.file, 1, store, sizeof store), 0);
    std::vector<std::uint8_t> out;
    for (int i = 0; i < ranges; ++i) {
        EXPECT_EQ(mdb_get_nxt_lbl_mask(&state, &reader, labels), i == failAt ? 1 : 0) << i;
        if (i == failAt) break;
        out.push_back(static_cast<std::uint8_t>(state.held & 15));
    }
    return out;
}

TEST(AddressLabelMasks, HeldValueShiftsByTheLabelCount) {
    // Two ranges of 0x1D, one shifted by 2 labels (0x7), one by 2 more (0x1); then the stream is used up: 15.
    EXPECT_EQ(MaskSteps(Hex("41 1d 00 00"), 2, 5), (std::vector<std::uint8_t>{0xD, 0xD, 0x7, 0x1, 15}));
    // Three bytes held, shifted by 3 labels.
    EXPECT_EQ(MaskSteps(Hex("c0 21 43 05 00"), 3, 3), (std::vector<std::uint8_t>{0x1, 0x4, 15}));
    // An item announcing two bytes with one left.
    MaskSteps(Hex("80 01"), 2, 1, 0);
}

// One format-1 block: three ranges, one postcode for all, a city list, a main stream; two zones (a single value
// and a shifted list), an auxiliary block, a label-mask stream and a continuation link.
test::ClassicLink_t Format1Link() {
    test::ClassicLink_t link{.labels = {{.id = 0x10}, {.id = 0x20}}, .length = 80, .lines = {{0x0101}}};
    link.address = link.side = true;
    link.auxFlags = 0x08;
    link.addressBytes = Hex("02 08  05  04 61 01 02 a0  06 00 42 c8 44 80 02");
    link.routing = test::RoutingRef_t{.widthCode = 1, .form = 0, .further = 6, .offset = 0x1234};
    link.addressTail = Hex("31  3e 00 02 0e  09 01 02 aa bb  07 41 0d 00  45 23 01");
    return link;
}

TEST(AddressHeader, Format1Block) {
    AddressMap_t m({.classic = {Format1Link()}});
    ASSERT_EQ(m.map.status, 0);
    MDB_ulnk_hdr_type lnk;
    ASSERT_EQ(m.Header(0, &lnk), 0);
    ASSERT_EQ(lnk.has_adr, 1);
    ASSERT_EQ(lnk.has_nod, 1);
    std::uint32_t const a = lnk.adr_ofst;
    EXPECT_EQ(Bytes_t(m.net.bytes.begin() + a, m.net.bytes.begin() + a + 3), Hex("02 08 05"));
    mdb_uadr_hdr_type adr;
    ASSERT_EQ(mdb_get_adr_hdr(m.map.wa, &lnk, &adr, nullptr), 0);
    EXPECT_EQ(adr.rng_cnt, 3);
    EXPECT_EQ(adr.lead_len, 15);
    EXPECT_EQ(adr.pcode.val1, 5);
    EXPECT_EQ(adr.pcode.rpt, 3);
    EXPECT_EQ(adr.city.ofs, a + 4);
    EXPECT_EQ(adr.city.len, 4);
    EXPECT_EQ(adr.city.wid, 1);
    EXPECT_EQ(adr.anum.ofs, a + 9);
    EXPECT_EQ(adr.anum.bytes_left, 6);
    EXPECT_EQ(adr.anum.mask, 0);
    EXPECT_EQ(adr.anum.par1, 1);
    EXPECT_EQ(adr.anum.par2, 2);
    EXPECT_EQ(adr.anum.mask_bits, 2);
    ASSERT_EQ(adr.zone_cnt, 2);
    EXPECT_EQ(adr.zone[0].lvl, 1);
    EXPECT_EQ(adr.zone[0].shifted, 0);
    EXPECT_EQ(adr.zone[0].list.val1, 7);
    EXPECT_EQ(adr.zone[0].list.rpt, 3);
    EXPECT_EQ(adr.zone[1].lvl, 2);
    EXPECT_EQ(adr.zone[1].shifted, 1);
    EXPECT_EQ(adr.zone[1].list.ofs, a + 21);
    EXPECT_EQ(adr.zone[1].list.len, 2);
    EXPECT_EQ(adr.zone[2].lvl, 0xFF);
    EXPECT_EQ(adr.aux_anum.ofs, a + 26);
    EXPECT_EQ(adr.aux_anum.bytes_left, 2);
    EXPECT_EQ(adr.aux_anum.mask, 15);
    EXPECT_EQ(adr.lbl_mask.ofs, a + 29);
    EXPECT_EQ(adr.lbl_mask.bytes_left, 3u);
    EXPECT_EQ(adr.nxt_lnk_id, 0x012345u);

    // All lists and streams in lock-step.
    adr_fbuf_type readers;
    ASSERT_EQ(mdb_open_adr_fbufs(m.map.wa, &adr, &readers), 0);
    std::vector<Pair_t> postcodes, cities, zones;
    std::vector<std::uint8_t> masks;
    for (int range = 0; range < 4; ++range) {
        ASSERT_EQ(mdb_get_nxt_list_item(&adr.pcode, &readers.pcode_type.fbuf), 0);
        ASSERT_EQ(mdb_get_nxt_list_item(&adr.city, &readers.city_type.fbuf), 0);
        ASSERT_EQ(mdb_get_nxt_list_item(&adr.zone[1].list, &readers.zone_list_type[1].fbuf), 0);
        ASSERT_EQ(mdb_get_nxt_lbl_mask(&adr.lbl_mask, &readers.lbl_mask_type.fbuf, 2), 0);
        ASSERT_EQ(mdb_get_nxt_anum_rng(m.map.wa, &adr.anum, &readers.anum_type.fbuf, 0), 0);
        postcodes.emplace_back(adr.pcode.val1, adr.pcode.val2);
        cities.emplace_back(adr.city.val1, adr.city.val2);
        zones.emplace_back(adr.zone[1].list.val1, adr.zone[1].list.val2);
        masks.push_back(static_cast<std::uint8_t>(adr.lbl_mask.held & 15));
        if (range == 0) {
            EXPECT_EQ(adr.anum.lo1, 100);
            EXPECT_EQ(adr.anum.hi1, 108);
        }
    }
    EXPECT_EQ(postcodes, (std::vector<Pair_t>{{5, 5}, {5, 5}, {5, 5}, {-1, -1}}));
    EXPECT_EQ(cities, (std::vector<Pair_t>{{1, 2}, {1, 2}, {-1, 2}, {-1, -1}}));
    EXPECT_EQ(zones, (std::vector<Pair_t>{{14, 14}, {14, 14}, {14, 14}, {-1, -1}}));
    EXPECT_EQ(masks, (std::vector<std::uint8_t>{0xD, 0xD, 0x3, 15}));
}

TEST(AddressHeader, Format1RegionAndPostcodeTest) {
    AddressMap_t m({.classic = {Format1Link()}});
    ASSERT_EQ(m.map.status, 0);
    MDB_ulnk_hdr_type lnk;
    ASSERT_EQ(m.Header(0, &lnk), 0);
    struct Case_t {
        std::uint32_t city;  // All ones: no region.
        std::int32_t postcode;
        std::uint8_t expected;
    };
    Case_t const cases[] = {
        {~0u, -1, 1}, {2, -1, 1},  {1, -1, 1}, {9, -1, 0}, {3, -1, 1},  // Zone 1 holds city 3 (shifted: 0x0E >> 2).
        {7, -1, 1},                                                     // Zone 0's single value.
        {~0u, 5, 1},  {~0u, 6, 0}, {2, 5, 1},  {9, 5, 0},
    };
    for (Case_t const& c : cases) {
        MDB_csc_type const csc{c.city, 1};
        std::uint8_t flag = 9;
        ASSERT_EQ(mdb_lnk_has_csc_pcode(m.map.wa, &lnk, &csc, c.postcode, &flag, nullptr), 0);
        EXPECT_EQ(flag, c.expected) << c.city << " " << c.postcode;
    }
}

// One format-2 block after its vs length: a postcode list whose first item is defaulted on side 1, a main stream and
// a single zone value.
Bytes_t const cFormat2Block = Hex("15  07 61 09 80  0d 00 42 c8 44 80 02  22");

TEST(AddressHeader, Format2Block) {
    test::Format2Link_t link{.labels = {{.id = 0x10}}, .address = cFormat2Block};
    link.continuation = 0x42;
    AddressMap_t m({.format2 = {link, {.labels = {{.id = 0x10}}}}}, true);
    ASSERT_EQ(m.map.status, 0);
    MDB_ulnk_hdr_type lnk;
    ASSERT_EQ(m.Header(0, &lnk), 0);
    ASSERT_EQ(lnk.has_adr, 1);
    std::uint32_t const a = lnk.adr_ofst + 1;  // After T.
    EXPECT_EQ(Bytes_t(m.net.bytes.begin() + lnk.adr_ofst, m.net.bytes.begin() + a + 2), Hex("1b 15 07"));
    mdb_lnk_loc_type const loc{0, lnk.lnk_id, 4, 7};
    mdb_uadr_hdr_type adr;
    ASSERT_EQ(mdb_get_adr_hdr(m.map.wa, &lnk, &adr, &loc), 0);
    EXPECT_EQ(adr.pcode.val1, 7);  // The default, from the road index entry.
    EXPECT_EQ(adr.pcode.val2, 9);
    EXPECT_EQ(adr.pcode.rpt, 2);
    EXPECT_EQ(adr.pcode.ofs, a + 4);
    EXPECT_EQ(adr.pcode.len, 1);
    EXPECT_EQ(adr.city.val1, 4);
    EXPECT_EQ(adr.city.rpt, 0xFFFF);
    EXPECT_EQ(adr.anum.ofs, a + 6);
    EXPECT_EQ(adr.anum.bytes_left, 6);
    EXPECT_EQ(adr.anum.mask, 0xFF);
    EXPECT_EQ(adr.aux_anum.ofs, 0u);
    EXPECT_EQ(adr.lead_len, 0);
    ASSERT_EQ(adr.zone_cnt, 1);
    EXPECT_EQ(adr.zone[0].lvl, 2);
    EXPECT_EQ(adr.zone[0].list.val1, 5);
    EXPECT_EQ(adr.zone[0].list.rpt, 0xFFFF);
    EXPECT_EQ(adr.nxt_lnk_id, 0x42u);

    adr_fbuf_type readers;
    ASSERT_EQ(mdb_open_adr_fbufs(m.map.wa, &adr, &readers), 0);
    std::vector<Pair_t> postcodes, cities;
    for (int range = 0; range < 4; ++range) {
        ASSERT_EQ(mdb_get_nxt_list_item(&adr.pcode, &readers.pcode_type.fbuf), 0);
        ASSERT_EQ(mdb_get_nxt_list_item(&adr.city, &readers.city_type.fbuf), 0);
        postcodes.emplace_back(adr.pcode.val1, adr.pcode.val2);
        cities.emplace_back(adr.city.val1, adr.city.val2);
    }
    EXPECT_EQ(postcodes, (std::vector<Pair_t>{{7, 9}, {7, 9}, {-1, -1}, {-1, -1}}));
    EXPECT_EQ(cities, (std::vector<Pair_t>(4, {4, 4})));
    EXPECT_EQ(adr.city.done, 1);

    // Without an entry the road index is searched; this map has none.
    EXPECT_EQ(mdb_get_adr_hdr(m.map.wa, &lnk, &adr, nullptr), 1);
    // A link without address data needs no entry.
    ASSERT_EQ(m.Header(1, &lnk), 0);
    ASSERT_EQ(mdb_get_adr_hdr(m.map.wa, &lnk, &adr, nullptr), 0);
    EXPECT_EQ(adr.anum.ofs, 0u);
    EXPECT_EQ(adr.zone_cnt, 0);
}

TEST(AddressHeader, Format2BoundsAndKinds) {
    struct Case_t {
        Bytes_t block;
        int status;
    };
    Case_t const cases[] = {
        {Hex("15  07 61 09 80  0d 00 42 c8 44 80 02"), 1},  // The zone descriptor lies beyond the stated size.
        {Hex("01  07 a1 09 80"), 1},                        // A first item of kind 5.
        {Hex("01  07 e1 ff 09"), 1},                        // Of kind 7, extended to kind 7.
        {Hex("01  07 61 09 80"), 0},
        {Hex("01  07 e1 03 09"), 0},  // Extended: repeat 2 + 3 * 32, kind 0.
        {Hex("01  03 61 09"), 1},     // A first item longer than its list.
        {Hex("01") + test::Vs(0x8000) + Hex("61 09 80"), 1},
        {Hex("04") + test::Vs(0xFFFF) + Hex("00"), 1},  // A stream that runs beyond the block.
        {Hex("04") + test::Vs(0x10000) + Hex("00"), 1},
    };
    for (Case_t const& c : cases) {
        AddressMap_t m({.format2 = {{.labels = {{.id = 0x10}}, .address = c.block}}}, true);
        MDB_ulnk_hdr_type lnk;
        ASSERT_EQ(m.Header(0, &lnk), 0);
        mdb_lnk_loc_type const loc{0, lnk.lnk_id, ~0u, ~0u};
        mdb_uadr_hdr_type adr;
        EXPECT_EQ(mdb_get_adr_hdr(m.map.wa, &lnk, &adr, &loc), c.status) << &c - cases;
    }
}

}  // namespace

namespace {

// Every reader of the address data over one link, for as many ranges as a link may have and a few more.
bool WalkAddressData(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type const* lnk) {
    mdb_uadr_hdr_type adr;
    mdb_lnk_loc_type const loc{0, lnk->lnk_id, 3, 3};
    if (mdb_get_adr_hdr(wa, lnk, &adr, &loc) != 0) return false;
    adr_fbuf_type readers;
    if (mdb_open_adr_fbufs(wa, &adr, &readers) != 0) return false;
    for (int range = 0; range < 1100; ++range) {
        mdb_get_nxt_list_item(&adr.pcode, &readers.pcode_type.fbuf);
        mdb_get_nxt_list_item(&adr.city, &readers.city_type.fbuf);
        for (std::uint32_t z = 0; z < adr.zone_cnt; ++z) {
            mdb_get_nxt_list_item(&adr.zone[z].list, &readers.zone_list_type[z].fbuf);
        }
        mdb_get_nxt_lbl_mask(&adr.lbl_mask, &readers.lbl_mask_type.fbuf, adr.anum.mask_bits);
        mdb_get_nxt_anum_rng(wa, &adr.anum, &readers.anum_type.fbuf, 0);
        for (int group = 0; group < 64 && adr.aux_anum.ofs != 0; ++group) {
            if (mdb_get_nxt_anum_rng(wa, &adr.aux_anum, &readers.aux_anum_type.fbuf, 1) != 0 || adr.aux_anum.grp_end)
                break;
        }
    }
    MDB_csc_type const city{2, 1}, state{1, 2};
    std::uint8_t flag = 0;
    mdb_lnk_has_csc_pcode(wa, lnk, &city, 5, &flag, &loc);
    mdb_lnk_has_csc_pcode(wa, lnk, &state, -1, &flag, &loc);
    return true;
}

TEST(AddressDamage, DamagedAddressDataIsReadSafely) {
    test::Format2Link_t format2{.labels = {{.id = 0x10}}, .address = cFormat2Block};
    test::NetFile_t const files[] = {{.classic = {Format1Link()}}, {.format2 = {format2}}};
    for (bool const second : {false, true}) {
        int walked = 0;
        test::WrittenNet_t const net = test::WriteNet(AddressMap_t::Prepared(files[second ? 1 : 0]));
        std::map<std::string, Bytes_t> extra = AddressMap_t::Extra(net, second);
        test::MapModel_t const shell = test::OneSubdivision();
        test::ForEachDamagedWithin(net.bytes, 200, test::cReaderBuffers, [&](Bytes_t const& damaged) {
            extra[".NET"] = damaged;
            test::OpenedMap_t map(shell, false, extra);
            if (map.status != 0) return;
            MDB_ulnk_hdr_type lnk{};
            lnk.lnk_id = net.linkIds[0];
            if (MDB_get_lnk_hdr(map.wa, &lnk, 0, nullptr, 0) != 0) return;
            walked += WalkAddressData(map.wa, &lnk) ? 1 : 0;
        });
        EXPECT_GT(walked, 100) << second;
    }
}

}  // namespace

namespace {

// Format 2 without an entry: the reader finds the link's entry in the sorted road index by the link's first label,
// walking the run of equal names, and takes its postcode as the default.
TEST(AddressHeader, Format2DefaultsFromTheRoadIndex) {
    test::MapModel_t model = test::OneSubdivision();
    model.extraLabels = {"ELM ST", "MAIN ST", "OAK AVE"};
    model.postcodes = {"11111", "22222"};
    std::map<std::string, std::uint32_t> const labels = test::WriteMap(model).labels;
    auto const file = [&](std::uint32_t linkBits) {
        test::NetFile_t net;
        for (char const* name : {"MAIN ST", "MAIN ST", "ELM ST", "OAK AVE"}) {
            net.format2.push_back({.labels = {{.id = labels.at(name)}}, .address = Hex("00")});
        }
        net.streets = {{0, 2, 0, 1}, {0, 0, 0, 1}, {0, 1, 0, 2}};  // ELM ST, then both MAIN ST links.
        net.packedStreets = true;
        net.linkBits = linkBits;
        net.postcodeBits = 2;
        net.streetRecordSize = static_cast<std::uint16_t>(2 + linkBits + 2);
        return net;
    };
    test::WrittenNet_t const first = test::WriteNet(file(1));
    std::uint32_t const sectionSize = first.bytes[71] | first.bytes[72] << 8 | first.bytes[73] << 16;
    std::uint32_t linkBits = 0;
    for (std::uint32_t v = sectionSize; v != 0; v >>= 1) ++linkBits;
    test::WrittenNet_t const net = test::WriteNet(file(std::max<std::uint32_t>(linkBits, 1)));
    test::SubfileHeader_t nod("NOD", 127);
    nod.Put(107, 1, 4);
    test::OpenedMap_t map(model, false, {{".NET", net.bytes}, {".NOD", nod.Bytes()}});
    ASSERT_EQ(map.status, 0);
    struct Case_t {
        std::size_t link;
        int status;
        std::int32_t postcode;
    };
    for (Case_t const c : {Case_t{0, 0, 1}, {1, 0, 2}, {2, 0, 1}, {3, 1, 0}}) {
        MDB_ulnk_hdr_type lnk{};
        lnk.lnk_id = net.linkIds[c.link];
        ASSERT_EQ(MDB_get_lnk_hdr(map.wa, &lnk, 0, nullptr, 0), 0);
        mdb_uadr_hdr_type adr;
        ASSERT_EQ(mdb_get_adr_hdr(map.wa, &lnk, &adr, nullptr), c.status) << c.link;
        if (c.status != 0) continue;
        EXPECT_EQ(adr.pcode.val1, c.postcode) << c.link;
        EXPECT_EQ(adr.pcode.val2, c.postcode) << c.link;
        EXPECT_EQ(adr.city.val1, -1) << c.link;
    }
}

}  // namespace
