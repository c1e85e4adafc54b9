/*
 * Checks the lookups that start from a link id and give its labels, net ids, first line, local
 * name or guidance attributes, and the naming of lines through their links. LabelMap_t writes a
 * NET file and opens it in a map of one subdivision, and Named supplies classic records for it.
 * The local-name test writes its file twice, because the records refer to each other by ids that
 * exist only after writing. The last test goes the whole way, from a line read from the map over
 * its link to the text of the name.
 */
#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "Test_AddressNetwork.h"
#include "Test_MapFiles.h"
#include "Test_NetWriter.h"
#include "features/MDB_Features.h"
#include "labels/MDB_Labels.h"
#include "labels/MDB_Nearest.h"
#include "roads/MDB_LinkLabels.h"

namespace {

using test::Bytes_t;
using test::Hex;
using test::operator+;

constexpr std::uint32_t cNone = 0xFFFFFFFF;

// A map of one subdivision with the NET subfile and, when given, a NOD subfile.
struct LabelMap_t {
    // The NET file is written first and the map opened from its bytes, so net has to stay declared
    // before map.
    explicit LabelMap_t(test::NetFile_t const& file, Bytes_t const& nod = {})
        : net(test::WriteNet(file)), map(test::OneSubdivision(), false, Extra(net.bytes, nod)) {}
    static std::map<std::string, Bytes_t> Extra(Bytes_t const& net, Bytes_t const& nod) {
        std::map<std::string, Bytes_t> extra{{".NET", net}};
        if (!nod.empty()) extra[".NOD"] = nod;
        return extra;
    }
    test::WrittenNet_t net;
    test::OpenedMap_t map;
};

// The auxiliary byte is written even for the default of 0; a test that wants a record without one
// has to reset the field. Both lines are at level 0, and the first, 0x0102, is the one reported as
// the link's line, unpacked to 0x10002.
test::ClassicLink_t Named(std::vector<test::NetLabel_t> labels, std::uint8_t aux = 0) {
    test::ClassicLink_t link{.labels = std::move(labels), .length = 9, .lines = {{0x0102, 0x0103}}};
    link.auxFlags = aux;
    return link;
}

TEST(LinkLabels, BySlotByNetIdAndAll) {
    test::ClassicLink_t link = Named({{.id = 0x11, .netId = 0x2222}, {.id = 0x33}}, 0x03);
    link.extension = true;
    link.languageWidth = 2;
    link.languages = {4, 0};
    test::ClassicLink_t plain = Named({{.id = 0x44}});
    plain.auxFlags.reset();
    LabelMap_t m({.classic = {link, plain}});
    ASSERT_EQ(m.map.status, 0);
    std::uint32_t const id = m.net.linkIds[0];
    std::uint32_t ids[4] = {};
    std::uint16_t flags = 0;
    // Slot 4 asks for all labels and needs room for four results, while 0 to 3 ask for a single
    // one. With a net id given, the label is found by that id instead.
    ASSERT_EQ(mdb_lnk2lbl_id(m.map.wa, id, cNone, 4, ids, &flags), 0);
    EXPECT_EQ(std::vector<std::uint32_t>(ids, ids + 4), (std::vector<std::uint32_t>{0x11, 0x33, cNone, cNone}));
    // The record stores only 0x03. The 8 is added by the reader for this link, which also lists
    // languages; the plain link further down gets 0.
    EXPECT_EQ(flags, 3 | 8);
    ASSERT_EQ(mdb_lnk2lbl_id(m.map.wa, id, cNone, 1, ids, nullptr), 0);
    EXPECT_EQ(ids[0], 0x33u);
    ASSERT_EQ(mdb_lnk2lbl_id(m.map.wa, id, 0x2222, 0, ids, nullptr), 0);
    EXPECT_EQ(ids[0], 0x11u);
    // A failed lookup also overwrites the result with all ones, so the label found just before
    // doesn't linger.
    EXPECT_EQ(mdb_lnk2lbl_id(m.map.wa, id, 0x1234, 0, ids, nullptr), 3);
    EXPECT_EQ(ids[0], cNone);
    EXPECT_EQ(mdb_lnk2lbl_id(m.map.wa, id, cNone, 2, ids, nullptr), 3);
    EXPECT_EQ(mdb_lnk2lbl_id(m.map.wa, cNone, cNone, 0, ids, nullptr), 3);
    EXPECT_EQ(mdb_lnk2lbl_id(m.map.wa, 0xFFFFF, cNone, 0, ids, nullptr), 3);  // Beyond the section.
    ASSERT_EQ(mdb_lnk2lbl_id(m.map.wa, m.net.linkIds[1], cNone, 0, ids, &flags), 0);
    EXPECT_EQ(flags, 0);  // No byte before the record.

    std::uint32_t nets[4] = {};
    ASSERT_EQ(mdb_lnk2net_id(m.map.wa, id, cNone, 4, nets), 0);
    // Two kinds of absence: 0x3FFFFF, all 22 bits set, is a label without a net id, and all ones
    // in 32 bits is a slot without a label.
    EXPECT_EQ(std::vector<std::uint32_t>(nets, nets + 4), (std::vector<std::uint32_t>{0x2222, 0x3FFFFF, cNone, cNone}));
    ASSERT_EQ(mdb_lnk2net_id(m.map.wa, id, 0x33, 0, nets), 0);
    EXPECT_EQ(nets[0], 0x3FFFFFu);

    std::uint32_t line = 0;
    ASSERT_EQ(mdb_lnk2line_id(m.map.wa, id, &line), 0);
    EXPECT_EQ(line, 0x10002u);
    EXPECT_EQ(mdb_lnk2line_id(m.map.wa, cNone, &line), 3);
}

TEST(LinkLabels, FourLabelsEndTheListWithoutTheirMark) {
    test::ClassicLink_t link = Named({{.id = 1}, {.id = 2}, {.id = 3}, {.id = 4}});
    // With no mark on the fourth label, the reader has to stop by count. If it read on, it would
    // take the flags and the length for a label and miss the line ids.
    link.lastMark = false;
    LabelMap_t m({.classic = {link}});
    std::uint32_t line = 0, ids[4] = {};
    ASSERT_EQ(mdb_lnk2line_id(m.map.wa, m.net.linkIds[0], &line), 0);
    EXPECT_EQ(line, 0x10002u);
    ASSERT_EQ(mdb_lnk2lbl_id(m.map.wa, m.net.linkIds[0], cNone, 4, ids, nullptr), 0);
    EXPECT_EQ(ids[3], 4u);
}

TEST(LinkLabels, Format2LabelsComeFromTheHeader) {
    test::SubfileHeader_t nod("NOD", 127);
    nod.Put(107, 1, 4);
    test::Format2Link_t link{.labels = {{.id = 0x10, .local = true}, {.id = 0x20}}};
    link.languageWidth = 4;
    link.languages = {0, 4};
    LabelMap_t m({.format2 = {link}}, nod.Bytes());
    ASSERT_EQ(m.map.status, 0);
    std::uint32_t ids[4] = {};
    std::uint16_t flags = 0;
    ASSERT_EQ(mdb_lnk2lbl_id(m.map.wa, m.net.linkIds[0], cNone, 4, ids, &flags), 0);
    EXPECT_EQ(std::vector<std::uint32_t>(ids, ids + 4), (std::vector<std::uint32_t>{0x10, 0x20, cNone, cNone}));
    EXPECT_EQ(flags & 8, 8);
    std::uint32_t line = 0;
    // Format-2 records give no line id, so this lookup fails although the labels of the same link
    // can be read.
    EXPECT_EQ(mdb_lnk2line_id(m.map.wa, m.net.linkIds[0], &line), 1);
}

// Links 0 to 4: 0 → 1 → 2 by continuation, 2 marks its first label of two; 3 ↔ 4 loop without marks; link 5 marks
// two labels and its second is in the user's language (4).
TEST(LocalName, MarkersLanguagesAndContinuations) {
    // Called first without ids, then with them. The three zero bytes hold the place of a
    // continuation id in the first pass, so the records keep their sizes, and with them their ids,
    // when the real values go in, low byte first.
    auto const build = [](std::vector<std::uint32_t> const& ids) {
        auto const next = [&](std::size_t i) {
            test::ClassicLink_t link = Named({{.id = 0x100 + static_cast<std::uint32_t>(i)}, {.id = 0x200}}, 0x08);
            link.addressBytes = Hex("00 00 00");
            if (!ids.empty())
                link.addressBytes = {static_cast<std::uint8_t>(ids[i]), static_cast<std::uint8_t>(ids[i] >> 8),
                                     static_cast<std::uint8_t>(ids[i] >> 16)};
            return link;
        };
        test::NetFile_t file;
        for (std::size_t i = 0; i < 5; ++i) file.classic.push_back(next(i));
        file.classic[2].auxFlags = 0x02;
        file.classic[2].addressBytes.clear();
        test::ClassicLink_t marked = Named({{.id = 0x500}, {.id = 0x501}, {.id = 0x502}}, 0x03);
        marked.extension = true;
        marked.languageWidth = 2;
        marked.languages = {1, 4, 4};
        file.classic.push_back(marked);
        return file;
    };
    std::vector<std::uint32_t> const ids = test::WriteNet(build({})).linkIds;
    std::vector<std::uint32_t> const chain = {ids[1], ids[2], 0, ids[4], ids[3]};
    LabelMap_t m(build(chain));
    // The chain was built from the ids of the first pass, so it is only valid if the second pass
    // yields the same ones.
    ASSERT_EQ(m.net.linkIds, ids);
    struct Case_t {
        std::size_t link;
        bool follow;
        std::size_t named;  // The link that gives the name.
        std::uint32_t label;
        std::uint8_t slot;
    };
    // Link 0 shows the difference following makes: alone it falls back on its own first label,
    // 0x100, but when followed it passes link 1 and takes 0x102 from link 2, which has a marker.
    // In link 5 the first label is in language 1, so slot 1 is the first with language 4.
    Case_t const cases[] = {
        {0, false, 0, 0x100, 0}, {0, true, 2, 0x102, 0}, {1, true, 2, 0x102, 0},
        {2, true, 2, 0x102, 0},  {3, true, 3, 0x103, 0},  // The loop ends where it started.
        {5, false, 5, 0x501, 1}, {5, true, 5, 0x501, 1},
    };
    // Damaged copies: every reader over every link, the chains included.
    int named = 0;
    test::MapModel_t const shell = test::OneSubdivision();
    test::ForEachDamagedWithin(m.net.bytes, 200, test::cReaderBuffers, [&](Bytes_t const& damaged) {
        test::OpenedMap_t copy(shell, false, {{".NET", damaged}});
        if (copy.status != 0) return;
        for (std::uint32_t id : ids) {
            std::uint32_t link = id, label = 0, out[4] = {};
            std::uint8_t slot = 0;
            // The link argument is both input and output: it comes back as the link that gave the
            // name, so each call needs a fresh copy of the id. Damage can bend a chain into any
            // shape, and the call still has to end.
            named += mdb_get_local_name(copy.wa, &link, &label, &slot, 1, 0) == 0 ? 1 : 0;
            mdb_lnk2lbl_id(copy.wa, id, cNone, 4, out, nullptr);
            mdb_lnk2net_id(copy.wa, id, 0x100, 0, out);
            mdb_lnk2line_id(copy.wa, id, out);
        }
    });
    EXPECT_GT(named, 100);
    for (Case_t const& c : cases) {
        std::uint32_t link = ids[c.link], label = 0;
        std::uint8_t slot = 9;
        ASSERT_EQ(mdb_get_local_name(m.map.wa, &link, &label, &slot, c.follow ? 1 : 0, 0), 0) << c.link;
        EXPECT_EQ(link, ids[c.named]) << c.link << c.follow;
        EXPECT_EQ(label, c.label) << c.link << c.follow;
        EXPECT_EQ(slot, c.slot) << c.link << c.follow;
    }
}

TEST(SegmentGuidance, EachKind) {
    // The tables of kind 3 begin with a byte holding twice their length plus one. 0x11 announces 8
    // bytes: two of header and three entries of two. In the entry 35 00 the low four bits are the
    // key, 5, and the 3 above them selects the attribute bits 0 and 3, hence 0x09.
    Bytes_t const data =
        Hex("f3  03 5a  11 49 02 12 00 35 00 09 00  03 49 02  07 5f 00 00  15 79 00 02 06 15 00 00 00 ff ff");
    test::SubfileHeader_t nod("NOD", 127);
    LabelMap_t m({.classic = {Named({{.id = 1}})}}, nod.Bytes() + data);
    ASSERT_EQ(m.map.status, 0);
    // The data follows directly on the NOD header of 127 bytes, so positions count from there.
    std::uint32_t const at = 127;
    struct Case_t {
        std::uint32_t position;
        std::uint8_t kind;
        std::uint16_t key;
        int status;
        std::uint8_t attributes;
    };
    Case_t const cases[] = {
        {at, 1, 3, 0, 0x39},  // Bits 0, 3, 4 and 5.
        {at, 1, 4, 0, 0},     // Another segment.
        {at + 1, 2, 3, 0, 0x5A},  {at + 1, 2, 2, 0, 0},
        {at + 3, 3, 5, 0, 0x09},                          // Keys 2, 5, 9 of 4 bits, attribute bits 0 and 3.
        {at + 3, 3, 6, 0, 0},                             // The first key above ends the search.
        {at + 3, 3, 10, 0, 0},    {at + 12, 3, 2, 1, 0},  // A total length of 1 is below its header.
        {at + 15, 3, 2, 1, 0},                            // An entry size of 0.
        {at + 19, 3, 5, 0, 0x01},                         // Six-byte entries, counted: 4 bytes read of each.
        {at, 4, 3, 1, 0},
    };
    for (Case_t const& c : cases) {
        // The start value shows that the result is written on each path: a key that isn't found
        // gives status 0 with no attributes, and a table that can't be used gives status 1, also
        // with 0.
        std::uint8_t attributes = 0xEE;
        EXPECT_EQ(mdb_get_seg_guidance_attrs(m.map.wa, c.position, c.kind, c.key, &attributes), c.status)
            << c.position - at << " " << c.key;
        EXPECT_EQ(attributes, c.attributes) << c.position - at << " " << c.key;
    }
}

// A line whose label is all ones is named by its link's local name, in both formats; the name is written into the
// line and into a nearest-line record, and option 0x8000 adds the direction of the link's label.
TEST(LinkedLineLabels, NameComesFromTheLink) {
    test::NetworkModel_t const model = test::AddressNetwork(3, 2, 7, 2);
    for (int format : {1, 2}) {
        // Gives the first link direction code 8, which appears as the letter O behind its name;
        // the other links have to stay without one.
        auto const directions = [](std::map<std::string, std::uint32_t> const&, test::NetFile_t& file) {
            if (file.format2.empty()) {
                file.classic[0].extension = true;
                file.classic[0].directions = {8};
            } else {
                file.format2[0].directions = {8};
            }
        };
        test::RoutedNetwork_t m(model, format, directions);
        ASSERT_EQ(m.status, 0);
        MDB_uline_type line;
        int lines = 0;
        // Any status but 0 ends the loop, an error as well as the last line, so the count after it
        // is what proves that each link's line was seen.
        for (int status = MDB_get_1st_line(&m.wa, &line, 2); status == 0; status = MDB_get_nxt_line(&m.wa, &line, 2)) {
            auto const at = std::find(m.net.linkIds.begin(), m.net.linkIds.end(), line.values.link_id);
            ASSERT_NE(at, m.net.linkIds.end());
            std::size_t const link = static_cast<std::size_t>(at - m.net.linkIds.begin());
            std::string const& name = model.links[link].name;
            ASSERT_EQ(line.values.label, cNone);
            MDB_uline_type resolved = line;
            ASSERT_EQ(MDB_get_lbl_id(&m.wa, &resolved, MDB_LBL_LINE, nullptr, 0, 0), 0);  // Only resolves.
            EXPECT_EQ(resolved.values.label, m.labels.at(name));
            char text[40] = {};
            MDB_uline_type read = line;
            ASSERT_EQ(MDB_get_lbl_id(&m.wa, &read, MDB_LBL_LINE, text, sizeof text, 0x800000), 0);
            EXPECT_EQ(std::string(text), name) << format;
            EXPECT_EQ(read.values.label, m.labels.at(name));
            // The call before wrote the label into the record. Copying the line again restores the
            // missing label, so the name has to come through the link once more.
            read = line;
            ASSERT_EQ(MDB_get_lbl_id(&m.wa, &read, MDB_LBL_LINE, text, sizeof text, 0x808000), 0);
            EXPECT_EQ(std::string(text), link == 0 ? name + " O" : name) << format;
            MDB_nrst_linfo_type nearest;
            // The nearest-line record is made from the line that was never resolved, so it starts
            // without a label too and takes over the link to find one.
            MDB_get_nrst_linfo(&line.points.front(), 1 << 30, nullptr, &line, &nearest);
            ASSERT_EQ(nearest.label, cNone);
            ASSERT_EQ(MDB_get_lbl_id(&m.wa, &nearest, MDB_LBL_NEAREST_LINE, text, sizeof text, 0x800000), 0);
            EXPECT_EQ(std::string(text), name);
            EXPECT_EQ(nearest.label, m.labels.at(name));
            ++lines;
        }
        EXPECT_EQ(lines, static_cast<int>(model.links.size()));
        line.values.link_id = cNone;  // Neither a label nor a link.
        line.values.label = cNone;
        char text[8];
        EXPECT_EQ(MDB_get_lbl_id(&m.wa, &line, MDB_LBL_LINE, text, sizeof text, 0), 1);
    }
}

}  // namespace
