/*
 * Exercises the two text readers against small maps generated in memory: entity lists walked with
 * a first and a next call, and text lists asked for one variant by key. ReadAll drives the entity
 * walk for most cases and joins the chunks a small buffer forces, so the tests can compare whole
 * entities whatever the room. The variant test works in two steps, since the size call yields the
 * reference and the compressed flag that the text call needs.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "Test_MapFiles.h"
#include "Test_MapWriter.h"
#include "Test_MapsDatabase.h"
#include "core/MDB_Open.h"
#include "labels/MDB_Texts.h"

namespace {

using test::MapModel_t;
using test::TextEntity_t;

struct Entity_t {
    int kind;
    std::string text;
    bool operator==(Entity_t const&) const = default;
};

// Every entity of a list, its chunks joined; the sizes of the chunks on the side.
std::vector<Entity_t> ReadAll(test::OpenedMap_t& map, std::uint32_t reference, std::uint16_t size,
                              std::vector<std::size_t>* chunks = nullptr) {
    std::vector<Entity_t> entities;
    // One byte more than the reader is told of, so that a write past the stated size changes the
    // 'x' at the end.
    std::vector<char> buffer(size + 1u, 'x');
    MDB_txt_unpck_ws_type state;
    state.reference = reference;
    state.buffer = buffer.data();
    state.size = size;
    bool continuing = false;
    // Status 3 is the normal end of the list, also from the first call when the list is empty.
    for (int status = MDB_get_1st_txt_entity(map.wa, &state); status != 3;
         status = MDB_get_nxt_txt_entity(map.wa, &state)) {
        EXPECT_EQ(status, 0);
        // Leaves the loop on an error, which would otherwise repeat without ever reaching status
        // 3.
        if (status != 0) break;
        EXPECT_EQ(buffer[size], 'x');
        // A new entry starts only when the previous chunk closed its entity, so an entity without
        // text still gives one entry with an empty string.
        if (!continuing) entities.push_back({state.kind, ""});
        entities.back().text += buffer.data();
        if (chunks) chunks->push_back(std::strlen(buffer.data()));
        // Taken after the chunk is stored: it says whether the next call continues this entity or
        // starts another.
        continuing = state.more;
    }
    return entities;
}

std::string const cLong = "The ferry leaves at noon.";  // 25 bytes.

MapModel_t EntityModel() {
    MapModel_t model;
    model.textShift = 1;
    model.countWidth = 2;
    model.textEntities = {
        {{1, cLong}, {7, "Closed in winter", true, 4, true}, {2, "", false}, {9, "Tolls apply", true, 1, false}},
        {},
        {{3, "Short"}},
    };
    return model;
}

TEST(TextEntities, ChunksAtEveryBufferSize) {
    for (bool vmp : {false, true}) {
        test::OpenedMap_t map(test::OneSubdivision(EntityModel()), vmp);
        ASSERT_EQ(map.status, 0);
        std::vector<Entity_t> const expected{{1, cLong}, {7, "Closed in winter"}, {2, ""}, {9, "Tolls apply"}};
        // Size 2 leaves room for one byte and the terminator; from 26 on, the longest entity fits
        // in one chunk.
        for (std::uint16_t size = 2; size < 30; ++size) {
            SCOPED_TRACE(size);
            EXPECT_EQ(ReadAll(map, map.written.textReferences[0], size), expected);
        }
        EXPECT_EQ(ReadAll(map, map.written.textReferences[2], 8), (std::vector<Entity_t>{{3, "Short"}}));
        std::vector<std::size_t> chunks;
        std::vector<Entity_t> const first = ReadAll(map, map.written.textReferences[0], 10, &chunks);
        // A buffer of 10 carries 9 bytes and a terminator, so the 25 bytes arrive as 9 + 9 + 7.
        // Only these three chunks belong to the first entity.
        EXPECT_EQ(std::vector<std::size_t>(chunks.begin(), chunks.begin() + 3), (std::vector<std::size_t>{9, 9, 7}));
    }
}

TEST(TextEntities, EndsSkipsAndTinyBuffers) {
    test::OpenedMap_t map(test::OneSubdivision(EntityModel()));
    ASSERT_EQ(map.status, 0);
    MDB_txt_unpck_ws_type state;
    state.reference = map.written.textReferences[1];  // No entities.
    char buffer[10];
    state.buffer = buffer;
    state.size = sizeof buffer;
    EXPECT_EQ(MDB_get_1st_txt_entity(map.wa, &state), 3);
    // After the reset only the reference is set: without a buffer the walk steps once per entity
    // and not once per chunk, hence 4.
    state = {};
    state.reference = map.written.textReferences[0];
    int skipped = 0;
    for (int status = MDB_get_1st_txt_entity(map.wa, &state); status == 0;
         status = MDB_get_nxt_txt_entity(map.wa, &state)) {
        ++skipped;
    }
    EXPECT_EQ(skipped, 4);
    state = {};
    state.reference = map.written.textReferences[0];
    state.buffer = buffer;
    // Room for the terminator alone could never make progress, and is refused with 2.
    state.size = 1;
    EXPECT_EQ(MDB_get_1st_txt_entity(map.wa, &state), 2);
    EXPECT_EQ(MDB_get_1st_txt_entity(nullptr, &state), 1);
}

TEST(TextEntities, AtMost255) {
    MapModel_t model;
    model.countWidth = 2;
    // The list is written with 300 entities, and the walk is expected to end normally after 255.
    model.textEntities = {std::vector<TextEntity_t>(300, TextEntity_t{4, "x"})};
    test::OpenedMap_t map(test::OneSubdivision(model));
    ASSERT_EQ(map.status, 0);
    EXPECT_EQ(ReadAll(map, map.written.textReferences[0], 4).size(), 255u);
}

TEST(TextLists, VariantsByKey) {
    MapModel_t model;
    model.textLists = {{{4, "Harbour"}, {2, "Hafen", true}, {8, "Port"}}, {{1, "Alone"}}, {}};
    test::OpenedMap_t map(test::OneSubdivision(model));
    ASSERT_EQ(map.status, 0);
    struct {
        std::size_t list;
        std::uint8_t key;
        std::string text;
    } const cases[] = {{0, 4, "Harbour"}, {0, 2, "Hafen"}, {0, 8, "Port"}, {0, 5, "Harbour"}, {1, 1, "Alone"}};
    // Key 5 has no variant in list 0 and yields "Harbour", the first one listed.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        std::uint16_t length = 0, compressed = 0;
        std::uint32_t reference = 0;
        ASSERT_EQ(
            MDB_get_txtlist_sz(map.wa, map.written.textListOffsets[c.list], c.key, &length, &compressed, &reference),
            0);
        EXPECT_EQ(length, c.text.size());
        char buffer[40];
        ASSERT_EQ(MDB_get_txtlist_text(map.wa, reference, buffer, sizeof buffer, compressed), 0);
        // A plain variant is read to the room's length, but never past the text table.
        if (compressed == 0) buffer[length] = 0;
        EXPECT_EQ(std::string(buffer), c.text);
    }
    std::uint16_t length = 0, compressed = 0;
    std::uint32_t reference = 0;
    // A list without variants has nothing to fall back on, so the size call reports 1.
    EXPECT_EQ(MDB_get_txtlist_sz(map.wa, map.written.textListOffsets[2], 1, &length, &compressed, &reference), 1);
    char buffer[4];
    EXPECT_EQ(MDB_get_txtlist_text(map.wa, map.written.variantReferences[1][0], buffer, 0, 0), 2);
}

}  // namespace
