/*
 * Checks how driving restrictions are read from a NOD subfile, first in blocks laid out by hand,
 * then in a network written in both formats. The hand-made tests build a block, open it and read
 * its header; a record is then read by its offset in the block's restriction data, either directly
 * or from a node's list of offsets. The record gives the positions of its time modifiers and lane
 * connections, which have readers of their own. Status 0 is success, 1 bad input, 2 more to come
 * and 3 the end of a list or nothing to read.
 */
#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "MPB_FileHooks.h"
#include "Test_MapBytes.h"
#include "Test_MapFiles.h"
#include "Test_MapsDatabase.h"
#include "Test_NodWriter.h"
#include "Test_RestrictionWriter.h"
#include "core/MDB_Open.h"
#include "roads/MDB_NodeBlocks.h"
#include "roads/MDB_Restrictions.h"
#include "roads/MDB_RouteNodes.h"

namespace {

using test::Bytes_t;
using test::Hex;
using test::operator+;

constexpr std::uint32_t cBlock = 16;  // Block id, and with block shift 0 its position in the node section.
constexpr std::uint32_t cExternal = 0x123456;
constexpr std::uint32_t cLinkOffsets[] = {0x40, 0x51};

// A NOD subfile of one format-1 block by hand: two link records, one external node id, then the block's
// driving-restriction data. The node section's first 16 bytes hold the restriction lists the tests put there.
Bytes_t BlockNod(Bytes_t const& data, Bytes_t const& lists) {
    test::ByteWriter_t section;
    section.Append(lists).PadTo(cBlock);
    // The block's nine header bytes: the width of the data's length field (1 or 2), two 24-bit
    // values, then two counts, which must agree with the two link records and the one external
    // node written below.
    section.U8(data.size() > 255 ? 2 : 1).U24(0x000100).U24(0x000200).U8(2).U8(1);
    for (std::uint32_t offset : cLinkOffsets) section.U24(offset).U8(0x21).U8(0);
    section.U24(cExternal);
    // The limit of 255 is the same as for the header's first byte and for Nod_t::dataAt, so the
    // three conditions must change together.
    section.Uint(static_cast<std::uint32_t>(data.size()), data.size() > 255 ? 2 : 1).Append(data);
    test::SubfileHeader_t header("NOD", 127);
    // The node section begins right behind the 127-byte header, so position p in the section is
    // file offset 127 + p. That is why the tests name 127 as the place of a list.
    header.Put(21, 127, 4).Put(25, static_cast<std::uint32_t>(section.Size()), 4).Put(35, 5, 2);
    return header.Bytes() + section.Bytes();
}

// Opens a hand-made subfile and reads the header of its one block. status keeps the first failure,
// as the header is read only if the open succeeded; block and the records behind it mean something
// only when it is 0.
struct Nod_t {
    Nod_t(Bytes_t const& data, Bytes_t const& lists) : bytes(BlockNod(data, lists)), opened(bytes) {
        block.blk_id = cBlock;
        status = opened.status == 0 ? rte_get_node_block_header(&view, &block, nullptr) : opened.status;
        // File offset of the first restriction byte: 127 header, 16 lists, 9 block header, 10 for
        // two links, 3 for the external node, and the length field. For 25 bytes of data that is
        // 166.
        dataAt = 127 + cBlock + 9 + 10 + 3 + (data.size() > 255 ? 2 : 1);
    }
    // Has to stay declared before opened, which is built from it: members are initialised in
    // declaration order.
    Bytes_t bytes;
    test::NodView_t opened;
    MDB_rte_nod_wa_type& view = opened.view;
    MDB_rte_node_block_type block;
    std::uint32_t dataAt = 0;
    int status = -1;
};

// A movement from node 4 of the block over its link 1 to the external node, both ways, with exemption byte 0x10
// and two modifiers: kind 2 from 0x102 to 0x304, 7:30 to 18:00, negated; kind 0 with the window code 1 and an
// extension of a 2-byte id and a 1-byte amount.
test::RestrictionRecord_t const cRecord{
    .type = 3,
    .data = 0x15,
    .exempt = 0x100,
    .bothDirections = true,
    .nodeRefs = {0x800C, 0x0000},
    .linkRefs = {1},
    .modifiers = {{.kind = 2, .from = 0x102, .to = 0x304, .start = 450, .end = 1080, .negated = true},
                  {.start = 1500, .extensionId = 0x506, .extensionAmount = 7}}};

TEST(Restriction, RecordBytesAndTheirReading) {
    Bytes_t const record = test::RestrictionRecordBytes(cRecord);
    // H = 0x043953: type 3, data bits 0-3 5, modifiers, exemption byte, both ways, two nodes, data bits 4-9 1.
    EXPECT_EQ(record, Hex("53 39 04 10  0c 80 00 00  01  40 1e 02 01 04 03 87 1e 12  04 84 20 05 06 05 07"));
    Nod_t nod(record, {});
    ASSERT_EQ(nod.status, 0);
    ASSERT_EQ(nod.block.dr_len, record.size());
    mdb_rte_restriction_type read;
    ASSERT_EQ(RTE_get_driving_restriction(&nod.view, &nod.block, &read, 0, nullptr), 0);
    EXPECT_EQ(read.rstr_type, 3);
    EXPECT_EQ(read.both_dirs, 1);
    EXPECT_EQ(read.rstr_data, 0x15);
    EXPECT_EQ(read.exempt_mask, 0x100);  // Stored bit 4, class 8.
    EXPECT_EQ(read.node_cnt, 2);
    // Bit 15 marks a node by its distance back from the block: 0x800C is 16 - 12 = 4, and 0x8000
    // is the block's own position 16. Without that bit the value is an index into the external
    // ids, here 0.
    EXPECT_EQ(read.rstr_nodes[0], 4u);
    EXPECT_EQ(read.rstr_nodes[1], cExternal);
    EXPECT_EQ(read.rstr_links[0], cLinkOffsets[1]);
    // The record's head takes 9 bytes: 3 of H, 1 of exemptions, two 2-byte node references and 1
    // link reference. The modifiers follow directly.
    EXPECT_EQ(read.dtm_ofs, nod.dataAt + 9);
    EXPECT_EQ(read.payload_ofs, 0u);

    std::uint32_t position = read.dtm_ofs;
    mdb_rte_dtm_type modifiers[4];
    std::uint8_t count = 0;
    ASSERT_EQ(mdb_get_date_time_mods(&nod.view, &position, nod.dataAt + nod.block.dr_len, modifiers, 4, &count), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(position, nod.dataAt + record.size());
    EXPECT_EQ(modifiers[0].dtm_kind, 2);
    EXPECT_EQ(modifiers[0].negated, 1);
    EXPECT_EQ(modifiers[0].from_val, 0x102u);
    EXPECT_EQ(modifiers[0].to_val, 0x304u);
    // 450 minutes is 7:30, stored as 87 1e: the hour with its top bit set, then the minutes. The
    // end, 18:00, needs only 12, as a whole hour has no minute byte.
    EXPECT_EQ(modifiers[0].start_min, 450);
    EXPECT_EQ(modifiers[0].end_min, 1080);
    EXPECT_EQ(modifiers[1].dtm_kind, 0);
    EXPECT_EQ(modifiers[1].start_min, 1500);
    // The record names no end. A start of 1500 or 1501 is a code and not a minute of the day,
    // which stops at 1439, and the reader then supplies the other code as the end.
    EXPECT_EQ(modifiers[1].end_min, 1501);
    EXPECT_EQ(modifiers[1].has_ext_id, 1);
    EXPECT_EQ(modifiers[1].ext_id, 0x506u);
    EXPECT_EQ(modifiers[1].ext_amount, 7u);
}

TEST(Restriction, ExemptionMasks) {
    // The ten-bit mask is split: two classes have their own bits in H, 9 and 10, and the other
    // eight share a byte that follows only if H bit 11 is set. So 0x3FF needs all three bits, 0e
    // in the second byte, and then ff.
    struct {
        std::uint16_t exempt;
        char const* head;  // H and the exemption byte.
    } const cases[] = {
        {0x100, "00 08 00 10"},  // Stored bit 4: class 8.
        {0x010, "00 02 00"},     // H bit 9, no byte: stored bit 8, class 4.
        {0x000, "00 00 00"},
        {0x3FF, "00 0e 00 ff"},
    };
    for (auto const& c : cases) {
        test::RestrictionRecord_t const record{.exempt = c.exempt, .nodeRefs = {0x8000}};
        Bytes_t const bytes = test::RestrictionRecordBytes(record);
        Bytes_t const head = Hex(c.head);
        EXPECT_EQ(Bytes_t(bytes.begin(), bytes.begin() + head.size()), head) << c.head;
        Nod_t nod(bytes, {});
        mdb_rte_restriction_type read;
        ASSERT_EQ(RTE_get_driving_restriction(&nod.view, &nod.block, &read, 0, nullptr), 0);
        EXPECT_EQ(read.exempt_mask, c.exempt) << c.head;
        EXPECT_EQ(read.rstr_nodes[0], cBlock);
    }
}

TEST(Restriction, ModifierTimesKindsAndChains) {
    // What a modifier leaves out comes back as a default: to as 0, start as 0, end as 1439, the
    // last minute of the day. pad adds extension bytes that the reader has to step over without
    // letting them reach ext_amount.
    struct {
        test::NetModifier_t modifier;
        int pad;
        std::uint32_t from, to;
        std::uint16_t start, end;
    } const cases[] = {
        {{.kind = 1, .from = 0x30201}, 0, 0x30201, 0, 0, 1439},
        {{.kind = 9, .from = 0x1234, .to = 0x5678, .end = 150}, 0, 0x1234, 0x5678, 0, 150},
        {{.kind = 10, .from = 7, .start = 1501}, 0, 7, 0, 1501, 1500},
        {{.kind = 4, .from = 3, .start = 600}, 0, 3, 0, 600, 1439},  // Whole hours in one byte.
        {{.kind = 7, .from = 1, .start = 61, .end = 1439}, 3, 1, 0, 61, 1439},
        {{.kind = 5, .from = 2, .extensionAmount = 0x10203}, 2, 2, 0, 0, 1439},  // Further extension bytes skipped.
    };
    for (auto const& c : cases) {
        Bytes_t const bytes =
            test::ModifierBytes(c.modifier, false, c.pad) + test::ModifierBytes(c.modifier, true, c.pad);
        Nod_t nod(bytes, {});
        std::uint32_t position = nod.dataAt;
        mdb_rte_dtm_type read[2];
        std::uint8_t count = 0;
        // Room for one: 2, and the position behind it; then the last one.
        ASSERT_EQ(mdb_get_date_time_mods(&nod.view, &position, nod.dataAt + nod.block.dr_len, read, 1, &count), 2);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(position, nod.dataAt + bytes.size() / 2);
        ASSERT_EQ(mdb_get_date_time_mods(&nod.view, &position, nod.dataAt + nod.block.dr_len, read + 1, 1, &count), 0);
        for (mdb_rte_dtm_type const& m : read) {
            EXPECT_EQ(m.dtm_kind, c.modifier.kind);
            EXPECT_EQ(m.from_val, c.from);
            EXPECT_EQ(m.to_val, c.to);
            EXPECT_EQ(m.start_min, c.start);
            EXPECT_EQ(m.end_min, c.end);
            EXPECT_EQ(m.ext_amount, c.modifier.extensionAmount.value_or(0));
        }
    }
    // Invalid kinds, and a chain without its last mark that runs to the end of the data.
    for (char const* chain : {"60 01 00", "00 02 00", "20 00 05  20 00 06"}) {
        Nod_t nod(Hex(chain), {});
        std::uint32_t position = nod.dataAt;
        mdb_rte_dtm_type read[4];
        std::uint8_t count = 0;
        EXPECT_EQ(mdb_get_date_time_mods(&nod.view, &position, nod.dataAt + nod.block.dr_len, read, 4, &count), 1)
            << chain;
        // A failed read leaves the position where it was, even for the third chain, where the
        // missing mark only shows at the end of the data.
        EXPECT_EQ(position, nod.dataAt);
    }
}

TEST(Restriction, LaneConnections) {
    using Lanes = std::vector<std::pair<std::uint8_t, std::uint8_t>>;
    // The record's data describes the lanes: bits 0-1 give the width code, and the bits from 4 up
    // the number of connections less one. 0x21 is thus width code 1 with three connections, 0x12
    // code 2 with two. Code 0 stores no lanes, so 0x20 yields three straight ones; code 3 is
    // refused with status 3.
    struct {
        std::uint16_t data;
        Lanes lanes;
        bool modifier;
        Lanes expected;
        int init;
    } const cases[] = {
        {0x21, {{1, 2}, {2, 3}, {4, 4}}, false, {{1, 2}, {2, 3}, {4, 4}}, 0},  // 2-bit lanes.
        {0x12, {{1, 17}, {30, 2}}, true, {{1, 17}, {30, 2}}, 0},               // 5-bit lanes behind a modifier.
        {0x20, {}, false, {{1, 1}, {2, 2}, {3, 3}}, 0},                        // Width code 0: lane k to lane k.
        {0x23, {}, false, {}, 3},
    };
    for (auto const& c : cases) {
        test::RestrictionRecord_t record{.type = 12, .data = c.data, .nodeRefs = {0x8000}, .lanes = c.lanes};
        if (c.modifier) record.modifiers = {{.kind = 3, .from = 1}};
        Bytes_t const bytes = test::RestrictionRecordBytes(record);
        Nod_t nod(bytes, {});
        mdb_rte_restriction_type read;
        ASSERT_EQ(RTE_get_driving_restriction(&nod.view, &nod.block, &read, 0, nullptr), 0);
        bool const payload = (c.data & 3) == 1 || (c.data & 3) == 2;
        // The lanes begin behind 3 bytes of H and one 2-byte node reference, plus 3 bytes if a
        // modifier stands between. Records that store no lanes have offset 0.
        EXPECT_EQ(read.payload_ofs, payload ? nod.dataAt + 5 + (c.modifier ? 3 : 0) : 0);
        mdb_rte_lane_wa_type lanes;
        ASSERT_EQ(mdb_init_lane_con_read(&nod.view.nod, &read, &lanes), c.init);
        if (c.init != 0) continue;
        Lanes found;
        mdb_rte_lane_con_type out[2];
        std::uint32_t count = 0;
        int status = 2;
        for (int round = 0; status == 2 && round < 10; ++round) {
            status = mdb_get_lane_cons(&lanes, out, 2, &count);
            for (std::uint32_t i = 0; i < count; ++i) found.emplace_back(out[i].from_lane, out[i].to_lane);
        }
        EXPECT_EQ(status, 0);
        EXPECT_EQ(found, c.expected);
    }
}

TEST(Restriction, ListsOfRecords) {
    // An entry spends its top bit on the end mark, so its width depends on the size of the data: 7
    // bits of offset, then 15, then 23. In 82 the offset 2 and the mark 80 share one byte.
    EXPECT_EQ(mdb_rte_restriction_entry_width(127), 1);
    EXPECT_EQ(mdb_rte_restriction_entry_width(128), 2);
    EXPECT_EQ(mdb_rte_restriction_entry_width(32766), 2);
    EXPECT_EQ(mdb_rte_restriction_entry_width(32767), 3);
    EXPECT_EQ(test::RestrictionList({1, 2}, 127), Hex("01 82"));
    EXPECT_EQ(test::RestrictionList({1, 2}, 128), Hex("01 00 02 80"));
    EXPECT_EQ(test::RestrictionList({1}, 32767), Hex("01 00 80"));

    Bytes_t const first = test::RestrictionRecordBytes({.type = 1, .nodeRefs = {0x8004, 0x8000}, .linkRefs = {0}});
    Bytes_t const second = test::RestrictionRecordBytes({.type = 2, .nodeRefs = {0x8000}});
    auto const at = static_cast<std::uint32_t>(first.size());
    // first takes 8 bytes and second 5, so at is 8 and the bare data, 13 bytes, has 1-byte
    // entries. The types show that records come in the order of the list, and that an offset
    // listed twice gives its record twice.
    struct {
        Bytes_t padding;  // Makes the data 128 bytes or more: 2-byte entries.
        std::vector<std::uint32_t> offsets;
        std::vector<std::uint8_t> types;
    } const cases[] = {{{}, {at, 0}, {2, 1}}, {Bytes_t(200, 0), {0, at, at}, {1, 2, 2}}};
    for (auto const& c : cases) {
        Bytes_t const data = first + second + c.padding;
        Bytes_t const list = test::RestrictionList(c.offsets, static_cast<std::uint32_t>(data.size()));
        Nod_t nod(data, list);
        ASSERT_EQ(nod.status, 0);
        RTE_restr_read_wa_t cursor;
        mdb_rte_restriction_type record;
        std::vector<std::uint8_t> types;
        int status = RTE_get_1st_restriction(&nod.view, 127, &nod.block, &cursor, &record, nullptr);
        for (; status == 0; status = RTE_get_nxt_restriction(&nod.view, &cursor, &record))
            types.push_back(record.rstr_type);
        EXPECT_EQ(status, 3);
        EXPECT_EQ(types, c.types);

        std::uint32_t offsets[8] = {};
        std::uint8_t count = 0;
        ASSERT_EQ(mdb_get_restriction_offsets(&nod.view, 127, &nod.block, offsets, 8, &count), 0);
        EXPECT_EQ(std::vector<std::uint32_t>(offsets, offsets + count), c.offsets);
    }

    // A list without its end mark is read no further than the data has bytes; an offset beyond the data is 1.
    Bytes_t const data = first;
    // Sixteen zero entries, each naming the record at offset 0, with no end mark. The reader gives
    // up after at most as many steps as the data has bytes, here 8; the 1000 only guards the test.
    Nod_t nod(data, Bytes_t(16, 0));
    RTE_restr_read_wa_t cursor;
    mdb_rte_restriction_type record;
    int status = RTE_get_1st_restriction(&nod.view, 127, &nod.block, &cursor, &record, nullptr);
    std::uint32_t steps = 0;
    for (; status == 0 && steps < 1000; ++steps) status = RTE_get_nxt_restriction(&nod.view, &cursor, &record);
    EXPECT_NE(status, 0);
    EXPECT_LE(steps, data.size());
    Nod_t beyond(first, Hex("ff"));
    std::uint32_t offsets[2] = {};
    std::uint8_t count = 0;
    EXPECT_EQ(mdb_get_restriction_offsets(&beyond.view, 127, &beyond.block, offsets, 2, &count), 1);
    // ff is the end mark with offset 0x7F. The offset is handed out although it lies beyond the 8
    // bytes of data, so a caller must check the status before using it.
    EXPECT_EQ(offsets[0], 0x7Fu);
    EXPECT_EQ(RTE_get_1st_restriction(&beyond.view, 127, &beyond.block, &cursor, &record, nullptr), 1);
}

// Records, lists and modifiers over restriction data cut short and damaged: any status, no crash.
TEST(Restriction, DamagedData) {
    test::RestrictionRecord_t lanes{.type = 12, .data = 0x22, .nodeRefs = {0x8000, 0x0000}, .linkRefs = {1}};
    lanes.lanes = {{1, 2}, {3, 4}, {5, 6}};
    lanes.modifiers = {{.kind = 1, .from = 5, .to = 9, .start = 70}};
    Bytes_t const data = test::RestrictionRecordBytes(cRecord) + test::RestrictionRecordBytes(lanes);
    Bytes_t const list = test::RestrictionList({0, static_cast<std::uint32_t>(data.size() - 16)}, 200);
    Nod_t const whole(data, list);
    int records = 0;
    test::ForEachDamagedWithin(whole.bytes, 200, test::cReaderBuffers, [&](Bytes_t const& damaged) {
        test::NodView_t nod(damaged);
        MDB_rte_nod_wa_type& view = nod.view;
        if (nod.status != 0) return;
        MDB_rte_node_block_type block;
        block.blk_id = cBlock;
        if (rte_get_node_block_header(&view, &block, nullptr) == 0) {
            RTE_restr_read_wa_t cursor;
            mdb_rte_restriction_type record;
            // Damage can take away a list's end mark, so the walk is capped at 300 steps. It goes
            // on while the list reader returns 0; the readers called inside it may fail without
            // ending it.
            for (int status = RTE_get_1st_restriction(&view, 127, &block, &cursor, &record, nullptr), steps = 0;
                 status == 0 && steps < 300; status = RTE_get_nxt_restriction(&view, &cursor, &record), ++steps) {
                ++records;
                std::uint32_t position = record.dtm_ofs;
                mdb_rte_dtm_type modifiers[4];
                std::uint8_t count = 0;
                // A record without modifiers has dtm_ofs 0. The end is set 40 bytes on, which can
                // lie past the block's restriction data, so the reader is also run with a bound
                // that the data does not justify.
                if (position != 0) mdb_get_date_time_mods(&view, &position, position + 40, modifiers, 4, &count);
                mdb_rte_lane_wa_type lanesRead;
                if (mdb_init_lane_con_read(&view.nod, &record, &lanesRead) == 0) {
                    mdb_rte_lane_con_type out[64];
                    std::uint32_t got = 0;
                    mdb_get_lane_cons(&lanesRead, out, 64, &got);
                }
            }
            std::uint32_t offsets[4];
            std::uint8_t count = 0;
            mdb_get_restriction_offsets(&view, 127, &block, offsets, 4, &count);
        }
    });
    EXPECT_GT(records, 200);  // The sweep reaches the records.
}

}  // namespace

namespace {

// The restrictions of the small network, written with the NOD writer in both formats, read back from their nodes'
// lists: the movement's nodes and links, the exemption mask, the modifiers and the lane connections.
TEST(Restriction, ModelReadBackInBothFormats) {
    test::NetworkModel_t const model = test::SmallNetwork();
    for (int format : {1, 2}) {
        test::WrittenNod_t const written =
            test::WriteNod(model, {.format = format, .nodesPerBlock = 3, .restrictions = test::WriteRestrictions});
        test::NodView_t nod(written.bytes);
        ASSERT_EQ(nod.status, 0);
        MDB_rte_nod_wa_type& view = nod.view;
        for (test::NetRestriction_t const& restriction : model.restrictions) {
            SCOPED_TRACE(format);
            MDB_rte_node_block_type block;
            MDB_rte_node_info_type node;
            node.node_id = written.layout.nodeIds[restriction.at];
            ASSERT_EQ(MDB_get_node_info(&view, &block, &node), 0);
            MDB_adj_node_info_type adjacencies[30];
            std::uint8_t count = 0;
            std::uint32_t list = 0;
            // Besides the adjacencies this call returns the place of the node's restriction list,
            // which the restriction reader needs along with the block found by MDB_get_node_info.
            ASSERT_EQ(MDB_get_node_adj_list(&view, node.node_id, adjacencies, 30, &count, &list, nullptr, 1), 0);
            RTE_restr_read_wa_t cursor;
            mdb_rte_restriction_type record;
            ASSERT_EQ(RTE_get_1st_restriction(&view, list, &block, &cursor, &record, nullptr), 0);
            // Each restricted node of the model is expected to have a list of one, so a second
            // restriction at the same node would fail here. The record is then read anew, because
            // the cursor has been moved to the end.
            EXPECT_EQ(RTE_get_nxt_restriction(&view, &cursor, &record), 3);
            ASSERT_EQ(RTE_get_1st_restriction(&view, list, &block, &cursor, &record, nullptr), 0);
            EXPECT_EQ(record.rstr_type, restriction.type);
            EXPECT_EQ(record.rstr_data, restriction.data);
            EXPECT_EQ(record.exempt_mask, restriction.exempt);
            ASSERT_EQ(record.node_cnt, restriction.nodes.size());
            for (std::size_t i = 0; i < restriction.nodes.size(); ++i) {
                test::NetNode_t const& expected = model.nodes[restriction.nodes[i]];
                EXPECT_EQ(record.rstr_nodes[i], expected.foreign.value_or(written.layout.nodeIds[restriction.nodes[i]]))
                    << i;
            }
            for (std::size_t i = 0; i < restriction.links.size(); ++i) {
                EXPECT_EQ(record.rstr_links[i], written.linkOffsets[restriction.links[i]]) << i;
            }
            std::vector<mdb_rte_dtm_type> modifiers(12);
            std::uint8_t read = 0;
            if (!restriction.modifiers.empty()) {
                std::uint32_t position = record.dtm_ofs;
                std::uint32_t const end = get_blk_dr_offset(&view.nod, &block) + block.dr_len;
                ASSERT_EQ(mdb_get_date_time_mods(&view, &position, end, modifiers.data(), 12, &read), 0);
            }
            ASSERT_EQ(read, restriction.modifiers.size());
            for (std::size_t i = 0; i < read; ++i) {
                test::NetModifier_t const& expected = restriction.modifiers[i];
                EXPECT_EQ(modifiers[i].dtm_kind, expected.kind);
                EXPECT_EQ(modifiers[i].from_val, expected.from);
                EXPECT_EQ(modifiers[i].to_val, expected.to.value_or(0));
                EXPECT_EQ(modifiers[i].start_min, expected.start.value_or(0));
                // A modifier of the model that starts with 1500 or 1501 has to state its end as
                // well, as the reader fills in the other code there and not 1439.
                EXPECT_EQ(modifiers[i].end_min, expected.end.value_or(1439));
                EXPECT_EQ(modifiers[i].negated, expected.negated);
                EXPECT_EQ(modifiers[i].ext_id, expected.extensionId.value_or(0));
            }
            mdb_rte_lane_wa_type lanes;
            // A restriction for which no lane reading can be started must have no lanes in the
            // model, so lanes lost in writing or reading fail the test.
            if (mdb_init_lane_con_read(&view.nod, &record, &lanes) == 0) {
                mdb_rte_lane_con_type out[64];
                std::uint32_t got = 0;
                ASSERT_EQ(mdb_get_lane_cons(&lanes, out, 64, &got), 0);
                std::vector<std::pair<std::uint8_t, std::uint8_t>> found;
                for (std::uint32_t i = 0; i < got; ++i) found.emplace_back(out[i].from_lane, out[i].to_lane);
                EXPECT_EQ(found, restriction.lanes);
            } else {
                EXPECT_TRUE(restriction.lanes.empty());
            }
        }
    }
}

}  // namespace
