/*
 * Checks the JCV junction view readers against files written from in-memory models. A model goes
 * through test::WriteJcv, the bytes sit in a memory database behind test::JcvIterate, and the
 * readers run in a fixed order: map, link, path, then picture levels or steps, since each call
 * works on what the one before filled in. Status 0 stands for a result, 3 for none or no more, and
 * 1 for a failure. Step walks and the path search also need a NOD subfile, which TwoViews_t serves
 * as two maps.
 */
#include <algorithm>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "MPB_TextHooks.h"
#include "Test_Allocations.h"
#include "Test_JcvIterator.h"
#include "Test_JcvWriter.h"
#include "Test_MapBytes.h"
#include "Test_MapsDatabase.h"
#include "roads/MDB_JunctionViews.h"
#include "roads/MDB_RouteNodes.h"

namespace {

using test::Bytes_t;
using test::Hex;
using test::operator+;
using test::JcvLevel_t;
using test::JcvLink_t;
using test::JcvMap_t;
using test::JcvModel_t;
using test::JcvPath_t;
using test::JcvStep_t;
using Kind_t = test::JcvStep_t::Kind_t;

// One written file behind the test iterator; `slots` empty work areas come first.
struct Jcv_t {
    explicit Jcv_t(test::JcvWritten_t const& file, int emptySlots = 0) : written(file) {
        {
            // Lives only to the end of this inner block, so it covers the copying of the file and
            // nothing that the tests do afterwards.
            test::Unwatched_t const copying;
            // The file must be in the database before OpenFile below asks for it by the same name.
            database.Add(L"J.JCV", written.bytes);
            // Empty entries go in ahead of the real one, so a map is found only if the search
            // carries on past a work area that holds nothing.
            for (int i = 0; i < emptySlots; ++i) files.files.push_back({});
            files.files.push_back({"J", database.OpenFile(L"J.JCV"), written.header});
        }
    }

    // Members are destroyed in reverse order, so `files`, with the handle that `database` opened,
    // goes before the database itself.
    test::JcvWritten_t written;
    test::MemoryMapsDatabase_t database;
    test::JcvFiles_t files;
    // The map search is the first reader to be handed this work area; the link and level readers
    // then take the same one, so a test must find a map before it reads anything else.
    MDB_jcv_wa_tag_type junction;
};

// The smallest model that still has every layer: one map, a link without paths, a link with one
// path, one step, one group with one level, and one picture. Links are stored relative to
// linkBase, so 0x105 becomes key 5. Other tests bend single fields of it and rely on links[1]
// being the link with the path.
JcvModel_t PinnedModel() {
    JcvModel_t model;
    JcvPath_t path;
    path.startNode = 0x123456;
    path.side = 1;
    path.steps = {{Kind_t::Adjacency, 1, 1}};
    path.groups = {{{0, 0, 4}}};
    model.maps = {{.id = 0x01020304,
                   .linkBase = 0x100,
                   .links = {{.id = 0x101, .noPaths = true}, {.id = 0x105, .paths = {path}}}}};
    model.pictures = {{0xAA, 0xBB}};
    return model;
}

// The first path of link 0x105 of the pinned model's map, opened.
struct PinnedPath_t {
    // Runs the three lookups in order and stops at the first that fails, so `status` holds that
    // failure and the later structs stay unfilled. Tests assert status 0 before they touch `link`
    // or `path`.
    explicit PinnedPath_t(test::JcvWritten_t const& file) : jcv(file) {
        status = MDB_jcv_find_jcv_map_wa(0x01020304, &jcv.junction, &map, test::JcvIterate, &jcv.files);
        if (status == 0) status = mdb_jcv_find_info_for_link(&jcv.junction, &map, 0x105, &link);
        if (status == 0) status = mdb_jcv_get_first_path_for_link(&link, &path);
    }
    Jcv_t jcv;
    MDB_jcv_map_wa_tag_type map;
    mdb_jcv_link_info_ws_tag_type link;
    mdb_jcv_path_info_ws_tag_type path;
    int status = -1;
};

// Holds the layout to exact bytes, then reads the same bytes back. The other tests compare writer
// and readers only with each other, so an error that both share would show up here alone.
TEST(JunctionViewBytes, OneMapLinkPathAndLevelGroupAsLaidOut) {
    test::JcvWritten_t const file = test::WriteJcv(PinnedModel());
    Bytes_t const expected = Hex("00*16") +
                             // map id, link base, key width - 9, 13-bit link records, table bit 0, path byte 0
                             Hex("04 03 02 01  00 01 00  00  0d 00  00  00") +
                             // keys 1 and 5 with list offsets 0 and 1, 13 bits each
                             Hex("01 a0 40 00") +
                             // a list without paths; a list with one path: flags 84 (one step, last), start node,
                             // side 1, a 1-bit step length and step 1, an 18-bit level group: key 0 and byte c4
                             Hex("00  01 13 84 56 34 12 07 96 00 40 0c") + Hex("05 aa bb");
    EXPECT_EQ(file.bytes, expected);
    // The offsets add up from the sizes: 16 leading bytes and one 12-byte map record put the link
    // table at 28, its 4 bytes put the paths at 32, and 12 bytes of path data put the pictures at
    // 44. The picture itself starts at 45, after one byte in front of it.
    EXPECT_EQ(file.header.mapRecordSize, 12);
    EXPECT_EQ(file.header.linkTableOffset, 28u);
    EXPECT_EQ(file.header.pathBase, 32u);
    EXPECT_EQ(file.header.imgBase, 44);
    EXPECT_EQ(file.picturePositions, std::vector<std::uint32_t>{45});

    Jcv_t jcv(file, 1);
    MDB_jcv_map_wa_tag_type map;
    ASSERT_EQ(MDB_jcv_find_jcv_map_wa(0x01020304, &jcv.junction, &map, test::JcvIterate, &jcv.files), 0);
    EXPECT_EQ(map.lnk_base, 0x100u);
    // A 9-bit key and a 4-bit path offset make 13 bits. Two records take 26 bits, which round up
    // to the 4 bytes of the link table.
    EXPECT_EQ(map.lnk_rec_bits, 13);
    EXPECT_EQ(map.lnk_cnt, 2);
    EXPECT_EQ(map.lnk_key_bits, 9);
    EXPECT_EQ(map.path_ofst_bits, 4u);
    EXPECT_EQ(map.lnk_tbl_pos, 28);
    EXPECT_EQ(map.map_path_base, 32u);
    mdb_jcv_link_info_ws_tag_type link;
    // A link that is recorded without paths and a link with no record at all give the same answer,
    // so a caller can't tell them apart by status.
    EXPECT_EQ(mdb_jcv_find_info_for_link(&jcv.junction, &map, 0x101, &link), 3);  // no paths
    EXPECT_EQ(mdb_jcv_find_info_for_link(&jcv.junction, &map, 0x102, &link), 3);  // no record
    ASSERT_EQ(mdb_jcv_find_info_for_link(&jcv.junction, &map, 0x105, &link), 0);
    mdb_jcv_path_info_ws_tag_type path;
    ASSERT_EQ(mdb_jcv_get_first_path_for_link(&link, &path), 0);
    EXPECT_EQ(path.start_node, 0x123456u);
    EXPECT_EQ(path.side, 1);
    EXPECT_EQ(path.step_cnt, 1);
    // Step positions count bits, not bytes: the single step was modelled one bit wide.
    EXPECT_EQ(path.step_end - path.step_start, 1u);
    MDB_jcv_img_cfg_tag_type const config{0, 0};
    mdb_jcv_img_lvl_info_tag_type level;
    ASSERT_EQ(mdb_jcv_get_first_img_lvl_info(&jcv.junction, &path, &config, &level), 0);
    EXPECT_EQ(level.img_pos, 45);
    EXPECT_EQ(level.img_size, 2u);
    EXPECT_EQ(mdb_jcv_get_next_img_lvl_info(&jcv.junction, &path, &config, &level), 3);
    EXPECT_EQ(mdb_jcv_get_next_path_for_link(&link, &path), 3);
    EXPECT_EQ(MDB_jcv_find_jcv_map_wa(0x01020305, &jcv.junction, &map, test::JcvIterate, &jcv.files), 3);
    // Having no iterator counts as "not found", status 3, and not as a failure.
    EXPECT_EQ(MDB_jcv_find_jcv_map_wa(0x01020304, &jcv.junction, &map, nullptr, nullptr), 3);
}

// These entry points give the same answers whatever they are asked: opening by name fails, closing
// succeeds, and reading the packed header fails but still clears the caller's buffer.
TEST(JunctionViewFiles, TheFixedAnswers) {
    MDB_jcv_wa_tag_type junction;
    EXPECT_EQ(MDB_jcv_open_wa(&junction, "ANY"), 1);
    EXPECT_EQ(MDB_jcv_close_wa(&junction), 0);
    std::uint8_t header[80];
    // Filled with ones first, so that the zeros checked below can only come from the call.
    std::fill(std::begin(header), std::end(header), 0xFF);
    EXPECT_EQ(mdb_read_pckd_jcv_hdr(junction.file, header), 1);
    EXPECT_TRUE(std::all_of(std::begin(header), std::end(header), [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(mdb_jcv_get_img_lvl(&junction, nullptr, nullptr, nullptr), 1);
}

// The level the selection rule picks from a group, evaluated over the model.
std::size_t Selected(std::vector<JcvLevel_t> const& group, std::uint8_t kind, std::uint8_t lang) {
    // Language 0 in the request stands for the user's language. In a level, 0 means neutral
    // instead, so the two zeros must not be mixed up.
    std::uint32_t const want = lang ? lang : static_cast<std::uint32_t>(MDB_get_language());
    std::size_t s = 0;
    // One pass that keeps the best level so far in `s` and compares each later level with it
    // alone. The order of the group therefore matters. An empty group also gives 0, so callers
    // that index with the result need at least one level.
    for (std::size_t i = 1; i < group.size(); ++i) {
        JcvLevel_t const& a = group[s];
        JcvLevel_t const& b = group[i];
        bool const aLang = a.lang == want;
        bool const bLang = b.lang == want;
        // A later level takes over in four cases: the wanted kind within the wanted language, the
        // wanted language over another, neutral over any language, and the wanted kind when
        // neither language fits. Neutral wins over the wanted language, yet a level in the wanted
        // language that follows a neutral one takes over again through the second case. For
        // language 9, the order 9, 0 picks the neutral level and the order 0, 9 picks the 9.
        if ((aLang && b.kind == kind && a.kind != kind) || (!aLang && bLang) || (b.lang == 0 && a.lang != 0) ||
            (!aLang && !bLang && b.kind == kind && a.kind != kind)) {
            s = i;
        }
    }
    return s;
}

TEST(JunctionViewSelection, TheBestLevelForKindAndLanguage) {
    // The case that asks for language 0 needs a user's language other than 7. With 7, its first
    // level would match already and stay selected.
    std::uint32_t const user = static_cast<std::uint32_t>(MDB_get_language());
    struct {
        // Each level is picture, kind, language. Pictures are numbered like their places in the
        // group, which lets the index from Selected be compared with a picture number directly.
        std::vector<JcvLevel_t> group;
        std::uint8_t kind, lang;
        std::uint32_t picture;
    } const cases[] = {
        {{{0, 0, 9}, {1, 0, 0}}, 0, 9, 1},                   // language-neutral beats the wanted language
        {{{0, 0, 7}, {1, 1, 0}}, 0, 9, 1},                   // other language with the wanted kind, then neutral
        {{{0, 1, 9}, {1, 0, 9}}, 0, 9, 1},                   // wanted language: the wanted kind replaces
        {{{0, 0, 9}, {1, 1, 9}}, 0, 9, 0},                   // ... but not the other kind
        {{{0, 0, 7}, {1, 1, 9}}, 0, 9, 1},                   // the wanted language replaces another
        {{{0, 1, 7}, {1, 0, 8}}, 0, 9, 1},                   // neither language: the wanted kind replaces
        {{{0, 0, 7}, {1, 1, 8}}, 0, 9, 0},                   // ... and is kept
        {{{0, 1, 7}, {1, 1, std::uint8_t(user)}}, 1, 0, 1},  // language 0 asks for the user's
        {{{0, 1, 7}}, 0, 9, 0},                              // a single level is taken
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        ASSERT_EQ(Selected(c.group, c.kind, c.lang), c.picture);  // the model agrees with the table
        JcvModel_t model;
        // The two pictures differ in length, so a wrong choice shows in the size as well as in the
        // position.
        model.pictures = {{1, 2, 3}, {4, 5}};
        JcvPath_t path;
        path.groups = {c.group};
        model.maps = {{.id = 1, .links = {{.id = 3, .paths = {path}}}}};
        Jcv_t jcv(test::WriteJcv(model));
        MDB_jcv_map_wa_tag_type map;
        ASSERT_EQ(MDB_jcv_find_jcv_map_wa(1, &jcv.junction, &map, test::JcvIterate, &jcv.files), 0);
        mdb_jcv_link_info_ws_tag_type link;
        ASSERT_EQ(mdb_jcv_find_info_for_link(&jcv.junction, &map, 3, &link), 0);
        mdb_jcv_path_info_ws_tag_type p;
        ASSERT_EQ(mdb_jcv_get_first_path_for_link(&link, &p), 0);
        MDB_jcv_img_cfg_tag_type const config{c.kind, c.lang};
        mdb_jcv_img_lvl_info_tag_type level;
        ASSERT_EQ(mdb_jcv_get_first_img_lvl_info(&jcv.junction, &p, &config, &level), 0);
        EXPECT_EQ(static_cast<std::uint32_t>(level.img_pos), jcv.written.picturePositions[c.picture]);
        EXPECT_EQ(level.img_size, model.pictures[c.picture].size());
    }
}

// A model of three maps with every path-flag width, positions, value widths and level mixes.
JcvModel_t ManyMaps(std::uint8_t flagBytes, std::uint8_t headerBytes) {
    // Ties the widths to the two arguments so that one loop over flagBytes varies them together:
    // flagBytes 1 to 4 gives picture shifts 0 to 3 and as many map flag bytes. The damage test
    // counts on the map ids 10, 15 and 20 that come out below.
    JcvModel_t model;
    model.flagBytes = flagBytes;
    model.headerBytes = headerBytes;
    model.mapFlagLen = flagBytes;  // several flag-byte counts
    model.imgShift = static_cast<std::uint8_t>(flagBytes - 1);
    model.imgKeyBits = 12;
    model.mapRecordPad = headerBytes;
    // Lengths of 3, 10, 17, 24, 31 and 38 bytes are all different, so the size alone identifies a
    // picture.
    for (int p = 0; p < 6; ++p) model.pictures.push_back(Bytes_t(static_cast<std::size_t>(3 + 7 * p), std::uint8_t(p)));
    std::uint32_t seed = 1;
    // A fixed seed makes the model the same on every run. The unsigned product wraps, and the
    // comma returns bits 16 to 30 of the new seed, a value from 0 to 0x7FFF; the first is 16838.
    // An added or moved call changes every value after it.
    auto const next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (std::uint32_t m = 0; m < 3; ++m) {
        // Gives ids 10, 15 and 20, link bases 0, 1000 and 2000, and key widths of 9, 12 and 15
        // bits.
        JcvMap_t map{.id = 10 + 5 * m, .linkBase = 1000 * m, .keyWidth = std::uint8_t(9 + 3 * m), .recordPad = m};
        for (std::uint32_t k = 0; k < 4 + m; ++k) {
            // Ids within a map lie 3 apart, so the id after any link has no record. The reader
            // test uses this for its failed lookups.
            JcvLink_t link{.id = map.linkBase + 3 * k + m};
            for (std::uint32_t n = 0; n < 1 + (k + m) % 3; ++n) {
                JcvPath_t path;
                path.startNode = next() * 17;
                path.side = next() & 1;
                // Only the second path of a link has a position. Latitude runs from -262144 to
                // 262128 and longitude from -524272 to 0, so negative values have to survive the
                // round trip.
                if (n == 1) path.position = std::pair{std::int32_t(next() << 4) - 0x40000, -std::int32_t(next() << 4)};
                for (std::uint32_t s = 0; s < (n + k) % 4; ++s) {
                    path.steps.push_back({Kind_t::Adjacency, next() & 3, 2});
                }
                // Map 99 is in no model. That does no harm here, as the tests on this model as
                // written only count steps and never follow them.
                if (k == 2) path.steps.push_back({Kind_t::MapSwitch, 99, 0, 0x4321});
                // A link index comes last in its path, and the reader reports it through bit 1 of
                // path_flags.
                if (n == 2) path.steps.push_back({Kind_t::LinkIndex, next() & 0xFF, 0, 0, 1});
                // With one flag byte the value width is left at the model's default; wider flags
                // get 0 to 11 bits.
                if (flagBytes > 1) path.valueBits = std::uint8_t(next() % 12);
                for (std::uint32_t g = 0; g < 1 + n; ++g) {
                    std::vector<JcvLevel_t> group;
                    for (std::uint32_t l = 0; l < 1 + (g + k) % 3; ++l) {
                        // Languages come out as 0, 2 or 4, so a request for 2 meets neutral,
                        // matching and other levels. The mask keeps the value within valueBits: 3
                        // bits allow 0 to 7. Braces evaluate from left to right, which keeps the
                        // sequence of next() calls the same on every compiler.
                        group.push_back({next() % 6, std::uint8_t(next() & 1), std::uint8_t(next() % 3 * 2),
                                         next() & ((1u << path.valueBits) - 1)});
                    }
                    path.groups.push_back(group);
                }
                path.pad = n;
                link.paths.push_back(path);
            }
            map.links.push_back(link);
        }
        model.maps.push_back(map);
    }
    return model;
}

TEST(JunctionViewReaders, EveryLinksPathsAndLevelsReadBackAsModelled) {
    for (std::uint8_t flagBytes = 1; flagBytes <= 4; ++flagBytes) {
        // Runs against flagBytes, 4 down to 1, so the two widths are not tested only at equal
        // sizes.
        std::uint8_t const headerBytes = static_cast<std::uint8_t>(5 - flagBytes);
        SCOPED_TRACE(testing::Message() << "flag bytes " << int(flagBytes));
        JcvModel_t const model = ManyMaps(flagBytes, headerBytes);
        Jcv_t jcv(test::WriteJcv(model));
        for (JcvMap_t const& m : model.maps) {
            MDB_jcv_map_wa_tag_type map;
            ASSERT_EQ(MDB_jcv_find_jcv_map_wa(m.id, &jcv.junction, &map, test::JcvIterate, &jcv.files), 0);
            EXPECT_EQ(map.lnk_cnt, static_cast<std::int32_t>(m.links.size()));
            for (JcvLink_t const& l : m.links) {
                mdb_jcv_link_info_ws_tag_type link;
                ASSERT_EQ(mdb_jcv_find_info_for_link(&jcv.junction, &map, l.id, &link), 0);
                EXPECT_EQ(mdb_jcv_find_info_for_link(&jcv.junction, &map, l.id + 1, &link), 3);
                // Looked up again because the failed lookup was given the same struct, and the
                // paths below must start from a fresh one.
                ASSERT_EQ(mdb_jcv_find_info_for_link(&jcv.junction, &map, l.id, &link), 0);
                mdb_jcv_path_info_ws_tag_type path;
                for (std::size_t n = 0; n < l.paths.size(); ++n) {
                    JcvPath_t const& want = l.paths[n];
                    SCOPED_TRACE(testing::Message() << "map " << m.id << " link " << l.id << " path " << n);
                    ASSERT_EQ(n == 0 ? mdb_jcv_get_first_path_for_link(&link, &path)
                                     : mdb_jcv_get_next_path_for_link(&link, &path),
                              0);
                    EXPECT_EQ(path.start_node, want.startNode);
                    EXPECT_EQ(path.side, want.side);
                    EXPECT_EQ((path.path_flags & 1) != 0, want.position.has_value());
                    if (want.position) {
                        EXPECT_EQ(path.lat, want.position->first);
                        EXPECT_EQ(path.lon, want.position->second);
                    }
                    // A map switch is stored among the steps but not counted. Path 2 of link 6 in
                    // map 10 has a switch and a link index, so its count is 1.
                    std::size_t const steps = std::count_if(want.steps.begin(), want.steps.end(),
                                                            [](auto const& s) { return s.kind != Kind_t::MapSwitch; });
                    EXPECT_EQ(path.step_cnt, steps);
                    EXPECT_EQ((path.path_flags & 2) != 0,
                              !want.steps.empty() && want.steps.back().kind == Kind_t::LinkIndex);
                    EXPECT_EQ(path.img_val_bits, want.valueBits);
                    // The second kind reads the same path after its groups have run out, so the
                    // first-level call must start over from the beginning.
                    for (std::uint8_t kind = 0; kind < 2; ++kind) {
                        MDB_jcv_img_cfg_tag_type const config{kind, 2};
                        mdb_jcv_img_lvl_info_tag_type level;
                        for (std::size_t g = 0; g < want.groups.size(); ++g) {
                            ASSERT_EQ(g == 0 ? mdb_jcv_get_first_img_lvl_info(&jcv.junction, &path, &config, &level)
                                             : mdb_jcv_get_next_img_lvl_info(&jcv.junction, &path, &config, &level),
                                      0);
                            // The group gives the index of the chosen level, and that level names
                            // the picture whose written position and size are expected.
                            std::uint32_t const picture = want.groups[g][Selected(want.groups[g], kind, 2)].picture;
                            EXPECT_EQ(static_cast<std::uint32_t>(level.img_pos), jcv.written.picturePositions[picture]);
                            EXPECT_EQ(level.img_size, model.pictures[picture].size());
                        }
                        EXPECT_EQ(mdb_jcv_get_next_img_lvl_info(&jcv.junction, &path, &config, &level), 3);
                    }
                }
                EXPECT_EQ(mdb_jcv_get_next_path_for_link(&link, &path), 3);
            }
        }
    }
}

// Node views of two maps over one NOD subfile, 0x100 and 0x200.
struct TwoViews_t {
    // Both views read the same bytes and differ only in map id, so a node id or adjacency taken
    // from the first also holds for the second.
    explicit TwoViews_t(Bytes_t const& nod) : first(nod), second(nod) { second.view.values.map_id = 0x200; }
    static int View(std::uint32_t mapId, MDB_rte_nod_wa_type** view, void* context) {
        auto* views = static_cast<TwoViews_t*>(context);
        // Counted before the id is checked, so requests for unknown maps are included.
        ++views->calls;
        if (mapId == 0x100)
            *view = &views->first.view;
        else if (mapId == 0x200)
            *view = &views->second.view;
        else
            return 1;
        return 0;
    }
    test::NodView_t first;
    test::NodView_t second;
    int calls = 0;
};

// The adjacencies of a model node as the NOD reader lists them.
std::vector<MDB_adj_node_info_type> Adjacencies(MDB_rte_nod_wa_type* view, std::uint32_t id) {
    // The vector's size and the capacity passed to the reader must stay equal. The list is then
    // cut to the count that the reader gives back.
    std::vector<MDB_adj_node_info_type> out(30);
    std::uint8_t count = 0;
    EXPECT_EQ(MDB_get_node_adj_list(view, id, out.data(), 30, &count, nullptr, nullptr, 0), 0);
    out.resize(count);
    return out;
}

std::uint32_t IndexTo(std::vector<MDB_adj_node_info_type> const& list, std::uint32_t neighbour) {
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        if (list[i].adj_node == neighbour) return i;
    }
    // Records the failure without stopping the test; the 0 only lets the caller carry on. With
    // several links to one neighbour, the loop above returns the first.
    ADD_FAILURE() << "no adjacency to " << neighbour;
    return 0;
}

std::uint32_t Width(std::size_t count) {
    // Finds the smallest width that can number `count` entries: 5 entries need 3 bits, as 4 is too
    // few and 8 is enough. A count of 0 or 1 needs none, which is why a step out of a dead end
    // takes no room in the path.
    std::uint32_t w = 0;
    while (count > 1 && (1u << w) < count) ++w;
    return w;
}

// Expected nodes, links and directions come from the NOD reader, so the test checks that the JCV
// steps lead to the same places. Format 2 runs only the first path; the two with map switches need
// the class bit that is set for format 1.
TEST(JunctionViewSteps, StepsAdjacenciesMapSwitchesAndLinkIndices) {
    for (int format : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        test::NetworkModel_t model = test::SmallNetwork();
        test::NetNode_t deadEnd = model.nodes[0];  // n12: one link from n0
        deadEnd.at.lat -= 9000;
        deadEnd.at.lon -= 9000;
        deadEnd.classBits = 0;
        // The link below refers to this node as 12, so the network has to arrive with exactly
        // twelve nodes.
        model.nodes.push_back(deadEnd);
        model.links.push_back(test::NetLink_t{.nodes = {0, 12}, .name = "SPUR"});
        if (format == 1) model.nodes[1].classBits |= 8;  // n1 switches maps
        test::WrittenNod_t const nod = test::WriteNod(model, {.format = format});
        TwoViews_t views(nod.bytes);
        auto const id = [&](std::uint32_t n) { return nod.layout.nodeIds[n]; };
        auto const adj0 = Adjacencies(&views.first.view, id(0));
        // 0 serves as "not found", which works because the search starts at n1.
        std::uint32_t end = 0;  // a neighbour of n0 with a single adjacency
        for (std::uint32_t n = 1; n < model.nodes.size() && end == 0; ++n) {
            if (model.nodes[n].foreign || Adjacencies(&views.first.view, id(n)).size() != 1) continue;
            for (auto const& a : adj0) {
                if (a.adj_node == id(n)) end = n;
            }
        }
        ASSERT_NE(end, 0u);
        auto const adj2 = Adjacencies(&views.first.view, id(end));
        auto const adj5 = Adjacencies(&views.first.view, id(5));
        ASSERT_EQ(adj2.size(), 1u);  // a single adjacency takes no bits
        ASSERT_GE(adj5.size(), 2u);

        std::vector<JcvPath_t> paths;
        JcvPath_t there;  // n0 to its dead end and back, then by link index
        there.startNode = id(0);
        there.steps = {{Kind_t::Adjacency, IndexTo(adj0, id(end)), Width(adj0.size())},
                       {Kind_t::Adjacency, 0, 0},
                       {Kind_t::LinkIndex, 1, 0, 0, 0}};
        paths.push_back(there);
        if (format == 1) {
            JcvPath_t across;  // n0 to n1, a switch within the map to n5 and one to the other map's n5
            across.startNode = id(0);
            across.steps = {{Kind_t::Adjacency, IndexTo(adj0, id(1)), Width(adj0.size())},
                            {Kind_t::MapSwitch, 0x100, 0, id(5)},
                            {Kind_t::Adjacency, 1, Width(adj5.size())}};
            paths.push_back(across);
            // Same steps, but the switch leads to map 0x200, so the two paths differ only in
            // whether the map changes.
            JcvPath_t other = across;
            other.steps[1].value = 0x200;
            paths.push_back(other);
        }
        JcvModel_t jm;
        jm.maps = {{.id = 0x100, .links = {{.id = 7, .paths = paths}}}};
        Jcv_t jcv(test::WriteJcv(jm));
        MDB_jcv_map_wa_tag_type map;
        ASSERT_EQ(MDB_jcv_find_jcv_map_wa(0x100, &jcv.junction, &map, test::JcvIterate, &jcv.files), 0);
        mdb_jcv_link_info_ws_tag_type link;
        ASSERT_EQ(mdb_jcv_find_info_for_link(&jcv.junction, &map, 7, &link), 0);

        // Each call moves the shared `link` on by one path, so the calls must follow the order in
        // `paths`. On a freshly found link, the next-path call yields the first path. Steps are
        // appended, so the caller clears the vector between walks.
        auto const walk = [&](std::vector<mdb_jcv_path_adj_info_tag_type>& out) {
            mdb_jcv_path_info_ws_tag_type path;
            EXPECT_EQ(mdb_jcv_get_next_path_for_link(&link, &path), 0);
            mdb_jcv_path_adj_read_ws_tag_type ws;
            EXPECT_EQ(mdb_jcv_path_adj_read_init(&jcv.junction, &map, &path, TwoViews_t::View, &views, &ws), 0);
            mdb_jcv_path_adj_info_tag_type step;
            int status = 0;
            while ((status = mdb_jcv_path_adj_read_next(&ws, &step)) == 0) out.push_back(step);
            EXPECT_EQ(status, 3);
        };
        std::vector<mdb_jcv_path_adj_info_tag_type> steps;
        walk(steps);
        ASSERT_EQ(steps.size(), 3u);
        EXPECT_EQ(steps[0].node, id(end));
        EXPECT_EQ(static_cast<std::uint32_t>(steps[0].link), adj0[IndexTo(adj0, id(end))].adj_lnk_ofs);
        EXPECT_EQ(steps[1].node, id(0));
        EXPECT_EQ(static_cast<std::uint32_t>(steps[1].link), adj2[0].adj_lnk_ofs);
        // The direction is bit 2 of the adjacency flags: flags of 4 give 1.
        EXPECT_EQ(steps[1].dir, (adj2[0].adj_flags >> 2) & 1);
        MDB_rte_node_block_type block;
        MDB_rte_node_info_type node;
        // A link index counts within the block of the node the path has reached, here n0 after
        // going there and back. The expected link is therefore looked up as number 1 of n0's
        // block.
        node.node_id = id(0);
        ASSERT_EQ(MDB_get_node_info(&views.first.view, &block, &node), 0);
        rte_link_info_type info;
        info.blk_id = node.blk_id;
        info.lnk_ndx = 1;
        ASSERT_EQ(rte_get_link_info(&views.first.view, nullptr, &info, nullptr), 0);
        EXPECT_EQ(static_cast<std::uint32_t>(steps[2].link), info.lnk_ofs);
        EXPECT_EQ(steps[2].dir, 0);
        // A step by link index names a link but no node, which all ones express.
        EXPECT_EQ(steps[2].node, 0xFFFFFFFFu);
        if (format == 2) continue;

        steps.clear();
        walk(steps);  // the switch within the map is not reported
        ASSERT_EQ(steps.size(), 2u);
        EXPECT_EQ(steps[0].node, id(1));
        EXPECT_EQ(steps[1].map_id, 0x100u);
        EXPECT_EQ(steps[1].node, adj5[1].adj_node);
        EXPECT_EQ(static_cast<std::uint32_t>(steps[1].link), adj5[1].adj_lnk_ofs);
        steps.clear();
        int const before = views.calls;
        walk(steps);  // the switch into another map is a step of its own
        ASSERT_EQ(steps.size(), 3u);
        EXPECT_EQ(steps[1].map_id, 0x200u);
        EXPECT_EQ(steps[1].node, id(5));
        // The switch itself follows no link, so it is reported with -1.
        EXPECT_EQ(steps[1].link, -1);
        EXPECT_EQ(steps[2].map_id, 0x200u);
        EXPECT_EQ(steps[2].node, adj5[1].adj_node);
        EXPECT_EQ(views.calls, before + 2);  // the work area's map, then the other
    }
}

// Opens the single path of link 3 of map 1 and walks its steps over n0 of a small network.
// `stepBits`, when given, is where the step data end.
int WalkOnlyPath(JcvModel_t const& model, std::vector<mdb_jcv_path_adj_info_tag_type>* out,
                 std::optional<std::uint32_t> stepBits = std::nullopt) {
    // The model must hold map 0x100 with link 3. The result is the first nonzero status of any
    // call, so 3 can mean a missing map or link as well as a walk that reached its end; callers
    // check the steps too.
    test::NetworkModel_t network = test::SmallNetwork();
    network.nodes[0].classBits |= 8;  // n0 switches maps
    test::WrittenNod_t const nod = test::WriteNod(network, {.format = 1});
    TwoViews_t views(nod.bytes);
    Jcv_t jcv(test::WriteJcv(model));
    MDB_jcv_map_wa_tag_type map;
    if (int const s = MDB_jcv_find_jcv_map_wa(0x100, &jcv.junction, &map, test::JcvIterate, &jcv.files)) return s;
    mdb_jcv_link_info_ws_tag_type link;
    if (int const s = mdb_jcv_find_info_for_link(&jcv.junction, &map, 3, &link)) return s;
    mdb_jcv_path_info_ws_tag_type path;
    if (int const s = mdb_jcv_get_first_path_for_link(&link, &path)) return s;
    mdb_jcv_path_adj_read_ws_tag_type ws;
    std::vector<std::uint32_t> ids = nod.layout.nodeIds;
    // Node ids depend on the NOD file written here, so the start node is replaced after opening
    // and models need not set one.
    path.start_node = ids[0];
    // Counts bits from the start of the steps, which cuts the data short without writing a
    // different file.
    if (stepBits) path.step_end = path.step_start + *stepBits;
    if (int const s = mdb_jcv_path_adj_read_init(&jcv.junction, &map, &path, TwoViews_t::View, &views, &ws)) return s;
    mdb_jcv_path_adj_info_tag_type step;
    int status = 0;
    while ((status = mdb_jcv_path_adj_read_next(&ws, &step)) == 0) {
        if (out) out->push_back(step);
    }
    return status;
}

TEST(JunctionViewSteps, SwitchesWithinTheMapAreBoundByTheStepData) {
    // A switch from n0 to itself and one step, read in one call.
    std::uint32_t const n0 = test::WriteNod(test::SmallNetwork(), {.format = 1}).layout.nodeIds[0];
    JcvPath_t path;
    // Two bits suit a node with three or four adjacencies, so the width depends on how many links
    // n0 has in the small network.
    path.steps = {{Kind_t::MapSwitch, 0x100, 0, n0}, {Kind_t::Adjacency, 0, 2}};
    JcvModel_t model;
    model.maps = {{.id = 0x100, .links = {{.id = 3, .paths = {path}}}}};
    std::vector<mdb_jcv_path_adj_info_tag_type> steps;
    EXPECT_EQ(WalkOnlyPath(model, &steps), 3);
    EXPECT_EQ(steps.size(), 1u);
    // Step data that end inside the switch: status 1 at once, with no step.
    steps.clear();
    EXPECT_EQ(WalkOnlyPath(model, &steps, 40), 1);
    EXPECT_TRUE(steps.empty());
}

TEST(JunctionViewReaders, ValuesBeyondWhatCanBeReadAreFailures) {
    JcvModel_t model = PinnedModel();
    // Opens the file anew on each call, so nothing from an earlier lookup can affect the result.
    auto const find = [](test::JcvWritten_t const& file, std::uint32_t linkId = 0x105) {
        Jcv_t jcv(file);
        MDB_jcv_map_wa_tag_type map;
        if (int const s = MDB_jcv_find_jcv_map_wa(0x01020304, &jcv.junction, &map, test::JcvIterate, &jcv.files)) {
            return s;
        }
        mdb_jcv_link_info_ws_tag_type link;
        return mdb_jcv_find_info_for_link(&jcv.junction, &map, linkId, &link);
    };
    // The unaltered model must pass first, so that each 1 below is due to the one thing that was
    // changed.
    ASSERT_EQ(find(test::WriteJcv(model)), 0);
    model.maps[0].recordBits = 0;  // would divide the link count
    EXPECT_EQ(find(test::WriteJcv(model)), 1);
    model.maps[0].recordBits.reset();

    test::JcvWritten_t file = test::WriteJcv(model);
    file.header.mapRecordSize = 11;  // smaller than its fields
    // Shrunk together with the record size, so the table still holds one whole record and only the
    // record size is wrong.
    file.header.mapTableSize = 11;
    EXPECT_EQ(find(file), 1);
    JcvModel_t two = model;
    two.maps.push_back(model.maps[0]);
    two.maps[1].id += 1;
    file = test::WriteJcv(two);
    ASSERT_EQ(find(file), 0);
    // Two 9-bit keys alone take 18 bits, more than these 2 bytes, so the first map's records can't
    // end within the table.
    file.header.linkTableSize = 2;  // the next map's table starts beyond the link tables
    EXPECT_EQ(find(file), 1);

    // A picture key wider than 32 bits.
    file = test::WriteJcv(model);
    file.header.imgKeyBits = 33;
    PinnedPath_t pinned(file);
    // Map, link and path open without the picture key; only the level read below has to refuse it.
    ASSERT_EQ(pinned.status, 0);
    MDB_jcv_img_cfg_tag_type const config{0, 0};
    mdb_jcv_img_lvl_info_tag_type level;
    EXPECT_EQ(mdb_jcv_get_first_img_lvl_info(&pinned.jcv.junction, &pinned.path, &config, &level), 1);
}

TEST(JunctionViewReaders, ListsAndGroupsWithoutTheirLastBitEndAtTheirData) {
    JcvModel_t model = PinnedModel();
    // links[1] is 0x105, the link with the path. Here its list, and on the next line its level
    // group, is written without the mark on the last entry.
    model.maps[0].links[1].openList = true;
    model.maps[0].links[1].paths[0].openGroup = true;
    PinnedPath_t pinned(test::WriteJcv(model));
    ASSERT_EQ(pinned.status, 0);
    MDB_jcv_img_cfg_tag_type const config{0, 0};
    mdb_jcv_img_lvl_info_tag_type level;
    ASSERT_EQ(mdb_jcv_get_first_img_lvl_info(&pinned.jcv.junction, &pinned.path, &config, &level), 0);
    EXPECT_EQ(level.img_pos, 45);
    // Without the mark, the end of the data must end the group: the answer is 3, as for a marked
    // group, and not a failure or a second level.
    EXPECT_EQ(mdb_jcv_get_next_img_lvl_info(&pinned.jcv.junction, &pinned.path, &config, &level), 3);
    EXPECT_EQ(mdb_jcv_get_next_path_for_link(&pinned.link, &pinned.path), 3);  // the path data end here
}

// A route of node keys over the small network, for the path search.
struct Route_t {
    std::vector<mdb_jcv_rte_link_info_type> nodes;  // Node keys are indices.
    static int Next(std::uint32_t key, std::uint32_t* next, void* context) {
        auto const* route = static_cast<Route_t const*>(context);
        // 3 tells the search that the route is over, while Link answers 1 for a key that does not
        // exist.
        if (key + 1 >= route->nodes.size()) return 3;
        *next = key + 1;
        return 0;
    }
    static int Link(std::uint32_t key, mdb_jcv_rte_link_info_type* info, void* context) {
        auto const* route = static_cast<Route_t const*>(context);
        if (key >= route->nodes.size()) return 1;
        *info = route->nodes[key];
        return 0;
    }
};

TEST(JunctionViewPaths, ThePathThatTheRouteFollows) {
    test::NetworkModel_t const network = test::SmallNetwork();
    test::WrittenNod_t const nod = test::WriteNod(network, {.format = 2});
    TwoViews_t views(nod.bytes);
    auto const id = [&](std::uint32_t n) { return nod.layout.nodeIds[n]; };
    auto const adj0 = Adjacencies(&views.first.view, id(0));
    auto const adj1 = Adjacencies(&views.first.view, id(1));
    MDB_adj_node_info_type const a01 = adj0[IndexTo(adj0, id(1))];
    MDB_adj_node_info_type const a15 = adj1[IndexTo(adj1, id(5))];
    std::uint8_t const d01 = (a01.adj_flags >> 2) & 1;
    std::uint8_t const d15 = (a15.adj_flags >> 2) & 1;

    // The only path here that fits the route is stored last, so the search has to reject three
    // others under the same link before it gets there.
    JcvPath_t toOne;  // n0 to n1 to n5
    toOne.startNode = id(0);
    toOne.steps = {{Kind_t::Adjacency, IndexTo(adj0, id(1)), Width(adj0.size())},
                   {Kind_t::Adjacency, IndexTo(adj1, id(5)), Width(adj1.size())}};
    toOne.groups = {{{0, 0, 0}}};
    JcvPath_t wrongSide = toOne;
    wrongSide.side = 1;
    JcvPath_t placed = toOne;
    placed.position = std::pair{16, 32};
    JcvPath_t elsewhere = toOne;  // n0 to n1, then back
    elsewhere.steps[1].value = IndexTo(adj1, id(0));
    JcvModel_t model;
    model.pictures = {{9}};
    // The map's links are keyed by the first link of the route. This id is an offset in the NOD
    // data, hence the 24-bit keys below.
    std::uint32_t const linkId = a01.adj_lnk_ofs;
    model.maps = {
        {.id = 0x100, .keyWidth = 24, .links = {{.id = linkId, .paths = {wrongSide, placed, elsewhere, toOne}}}}};
    Jcv_t jcv(test::WriteJcv(model), 1);

    Route_t route;
    // Each entry names its node, the link that leaves it and the link after that, with -1 where
    // the route has none; the last value is the direction of the leaving link.
    route.nodes = {{0x100, id(0), std::int32_t(a01.adj_lnk_ofs), std::int32_t(a15.adj_lnk_ofs), 0, d01},
                   {0x100, id(1), std::int32_t(a15.adj_lnk_ofs), -1, 0, d15},
                   {0x100, id(5), -1, -1, 0, 0}};
    mdb_jcv_path_info_ws_tag_type path;
    mdb_jcv_get_path_for_rte_node_wa_tag_type request;
    request.junction = &jcv.junction;
    // The search writes the path it finds here; the checks below read it through the same
    // variable.
    request.path = &path;
    request.node_key = 0;
    request.next_fn = Route_t::Next;
    request.next_ud = &route;
    request.link_fn = Route_t::Link;
    request.link_ud = &route;
    request.iter_fn = test::JcvIterate;
    request.iter_ud = &jcv.files;
    request.view_fn = TwoViews_t::View;
    request.view_ud = &views;
    ASSERT_EQ(mdb_jcv_get_path_for_rte_node(&request), 0);
    // Side 0 rules out `wrongSide`, and the clear position bit rules out `placed`.
    EXPECT_EQ(path.side, 0);
    EXPECT_EQ(path.path_flags & 1, 0u);
    EXPECT_EQ(path.step_cnt, 2);
    EXPECT_EQ(path.step_end - path.step_start, Width(adj0.size()) + Width(adj1.size()));
    // Ending at n1, the route leaves a step of the path unmatched.
    route.nodes.resize(2);
    EXPECT_EQ(mdb_jcv_get_path_for_rte_node(&request), 3);
}

// Looks at no values, only that every read comes back. Any nonzero status is accepted and just
// ends that branch of the walk.
TEST(JunctionViewDamage, DamagedFilesAreReadSafely) {
    test::NetworkModel_t network = test::SmallNetwork();
    network.nodes[0].classBits |= 8;
    test::WrittenNod_t const nod = test::WriteNod(network, {.format = 1});
    TwoViews_t views(nod.bytes);
    test::JcvWritten_t const good = test::WriteJcv(ManyMaps(2, 1));
    std::uint32_t const n0 = nod.layout.nodeIds[0];
    for (MDB_rte_nod_wa_type* view : {&views.first.view, &views.second.view}) {
        Adjacencies(view, n0);  // the NOD reader's pages are in memory before the sweep
    }
    test::ForEachDamagedWithin(good.bytes, 300, 4096, [&](Bytes_t const& damaged) {
        // Declared outside the block so that the file outlives it, while `copying` ends before the
        // first read.
        std::optional<Jcv_t> opened;
        {
            test::Unwatched_t const copying;
            // Only the bytes are damaged; the header with its offsets and sizes stays as written.
            test::JcvWritten_t file = good;
            file.bytes = damaged;
            opened.emplace(file);
        }
        Jcv_t& jcv = *opened;
        for (std::uint32_t mapId : {10u, 15u, 20u}) {
            MDB_jcv_map_wa_tag_type map;
            if (MDB_jcv_find_jcv_map_wa(mapId, &jcv.junction, &map, test::JcvIterate, &jcv.files) != 0) continue;
            // Probes ids in a row rather than the modelled ones, so missing links are tried along
            // with present ones.
            for (std::uint32_t linkId = map.lnk_base; linkId < map.lnk_base + 16; ++linkId) {
                mdb_jcv_link_info_ws_tag_type link;
                if (mdb_jcv_find_info_for_link(&jcv.junction, &map, linkId, &link) != 0) continue;
                mdb_jcv_path_info_ws_tag_type path;
                // Undamaged lists have at most 3 paths and 3 groups. The fixed limits here and
                // below keep the sweep finite when damaged data go on for longer.
                for (int n = 0; n < 8 && mdb_jcv_get_next_path_for_link(&link, &path) == 0; ++n) {
                    MDB_jcv_img_cfg_tag_type const config{0, 2};
                    mdb_jcv_img_lvl_info_tag_type level;
                    int s = mdb_jcv_get_first_img_lvl_info(&jcv.junction, &path, &config, &level);
                    for (int g = 0; g < 8 && s == 0; ++g) {
                        s = mdb_jcv_get_next_img_lvl_info(&jcv.junction, &path, &config, &level);
                    }
                    // A copy, because the next-path call goes on from `path` and must not see the
                    // changed start node.
                    mdb_jcv_path_info_ws_tag_type walked = path;
                    walked.start_node = n0;
                    MDB_jcv_map_wa_tag_type onFirst = map;
                    // The views know only maps 0x100 and 0x200, while the model's ids are 10, 15
                    // and 20. The start node is replaced by n0 for the same reason: the modelled
                    // one is a made-up number.
                    onFirst.map_id = 0x100;
                    mdb_jcv_path_adj_read_ws_tag_type ws;
                    if (mdb_jcv_path_adj_read_init(&jcv.junction, &onFirst, &walked, TwoViews_t::View, &views, &ws) !=
                        0) {
                        continue;
                    }
                    mdb_jcv_path_adj_info_tag_type step;
                    for (int k = 0; k < 64 && mdb_jcv_path_adj_read_next(&ws, &step) == 0; ++k) {
                    }
                }
            }
        }
    });
}

// Header values that the iterator hands on come from a file too. A picture shift of 32 or more (244 in a header a
// fuzzer made) is refused, even for the first picture, whose key 0 any shift would leave at the picture base.
TEST(JunctionViewDamage, APictureShiftOfThePositionsWidthOrMore) {
    struct {
        // 31 is the last shift accepted and 32 the first refused. The larger values make sure that
        // the shift is not simply reduced to its low bits, which would turn 64 into 0.
        std::uint8_t shift;
        int status;
    } const cases[] = {{2, 0}, {31, 0}, {32, 1}, {63, 1}, {64, 1}, {244, 1}};
    JcvModel_t model = PinnedModel();
    model.maps[0].links[1].paths[0].groups = {{{.picture = 0, .kind = 0, .lang = 0}}};
    for (auto const& c : cases) {
        test::JcvWritten_t file = test::WriteJcv(model);
        // Changed after writing, so the bytes still match the original shift and only the header
        // is out of range.
        file.header.imgShift = c.shift;
        PinnedPath_t pinned(file);
        // The shift plays no part in finding the map, link or path, so each of these files opens
        // and the refusal comes from the level read.
        ASSERT_EQ(pinned.status, 0);
        MDB_jcv_img_cfg_tag_type const config{0, 0};
        mdb_jcv_img_lvl_info_tag_type level;
        EXPECT_EQ(mdb_jcv_get_first_img_lvl_info(&pinned.jcv.junction, &pinned.path, &config, &level), c.status)
            << int{c.shift};
    }
}

}  // namespace
