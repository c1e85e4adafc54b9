/*
 * Checks what a map's type lists let the reader answer without reading the map's objects: which
 * regions a filter touches, which line types occur at a level, and whether a nearest search can
 * succeed. The mask test uses lists built by hand. The other two write a grid model to map files,
 * open them and compare the answers with sets gathered from the model itself. Filters and the
 * current level live in the work area and steer the later calls, so the tests set them before each
 * call. Both also cover a map written without type lists.
 */
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "Test_MapFiles.h"
#include "Test_MapWriter.h"
#include "Test_MapsDatabase.h"
#include "core/MDB_Open.h"
#include "features/MDB_TypeLists.h"

namespace {

// The types and their subtype masks go into two parallel vectors, so the same index in both
// describes one type. Bit n of a mask stands for subtype n: 0b110 means subtypes 1 and 2.
MDB_flist_cache_type Cache(std::vector<std::pair<std::uint16_t, std::uint32_t>> const& types,
                           std::vector<MDB_rgn_fltr_type> const& entries) {
    MDB_flist_cache_type cache;
    for (auto const& [type, subtypes] : types) {
        cache.types.push_back(type);
        cache.subtypes.push_back(subtypes);
    }
    cache.region_filters = entries;
    return cache;
}

mpl::Filter_t Inclusive(std::vector<mpl::FilterElement_t> const& elements) {
    mpl::Filter_t filter(mpl::Filter_t::Inclusive);
    for (auto const& element : elements) filter.insert(element);
    return filter;
}

// Each region entry names a type, a region bit and the subtypes that the region covers. Subtype 2
// of 0x2A is 0b100, which meets only the entry for region 5, so the mask is 1 << 5.
TEST(RegionFilterMask, FromTheTypesEntries) {
    MDB_work_area_tag_type wa;
    wa.tre.values.ext_flags = 0x400;
    MDB_flist_cache_type const cache = Cache({{0x2A, 0b110}, {0x2B, 0b1}}, {{0x2A, 3, 0b010}, {0x2A, 5, 0b100}});
    using E = mpl::FilterElement_t;
    // A type that the map has but no region entry covers turns the whole mask to 0: 0x2A alone
    // gives bits 3 and 5, yet adding 0x2B clears both. A type absent from the map, such as 0x77,
    // is passed over instead.
    struct {
        char const* name;
        mpl::Filter_t filter;
        std::uint32_t mask;
    } const cases[] = {
        {"one type, all subtypes", Inclusive({E(0x2A)}), 1u << 3 | 1u << 5},
        {"one subtype", Inclusive({E(0x2A, 2)}), 1u << 5},
        {"a type in no entry", Inclusive({E(0x2A), E(0x2B)}), 0},
        {"a type not in the map adds nothing", Inclusive({E(0x2A, 1), E(0x77)}), 1u << 3},
        {"a mask of 0 selects nothing", Inclusive({E::WithMask(0x2B, 0), E(0x2A, 1)}), 1u << 3},
        {"exclusive", mpl::Filter_t(E(0x2A), mpl::Filter_t::Exclusive), 0},
        {"empty", mpl::Filter_t(mpl::Filter_t::Inclusive), 0},
    };
    for (auto const& c : cases) EXPECT_EQ(mdb_bld_rgn_fltr_mask(&wa, cache, c.filter), c.mask) << c.name;
    // One subtype in two regions gets both bits.
    MDB_flist_cache_type const twice = Cache({{0x2A, 0b10}}, {{0x2A, 3, 0b10}, {0x2A, 7, 0b10}});
    EXPECT_EQ(mdb_bld_rgn_fltr_mask(&wa, twice, Inclusive({E(0x2A)})), 1u << 3 | 1u << 7);
    // The same cache and filter gave a mask above; without the 0x400 flag the entries are not used
    // and the result is 0.
    wa.tre.values.ext_flags = 0;
    EXPECT_EQ(mdb_bld_rgn_fltr_mask(&wa, cache, Inclusive({E(0x2A)})), 0u);
}

TEST(TypeLists, TypesAtTheLevelThatTheFilterPasses) {
    test::MapModel_t const model = test::GridModel(5);
    test::MemoryMapsDatabase_t database;
    for (auto const& [extension, bytes] : test::WriteMap(model).subfiles) {
        database.Add(L"M" + std::wstring(extension.begin(), extension.end()), bytes);
    }
    MDB_user_hndl_type handle;
    handle.database = database;
    MDB_work_area_tag_type wa;
    ASSERT_EQ(MDB_open(&wa, "M", nullptr, handle), 0);
    // The expected set must not be empty at these levels, because its first element is
    // dereferenced below to make the filter.
    for (int level : {0, 2, 3}) {
        std::set<std::uint16_t> expected;
        for (auto const& s : model.subdivisions) {
            for (auto const& line : s.lines) {
                if (s.level == level) expected.insert(line.type);
            }
        }
        wa.srch.values.current_level = static_cast<std::uint8_t>(level);
        std::uint16_t types[16];
        std::uint32_t count = 0;
        ASSERT_EQ(MDB_get_line_flist(&wa, types, 16, &count, nullptr), 0);
        EXPECT_EQ(std::set<std::uint16_t>(types, types + count), expected) << level;
        // With room for one type and more to report, the call returns 2 and still sets the count
        // to the one type that it wrote.
        if (expected.size() > 1) {
            EXPECT_EQ(MDB_get_line_flist(&wa, types, 1, &count, nullptr), 2);
            EXPECT_EQ(count, 1u);
        }
        wa.srch.line_types = mpl::Filter_t(mpl::Filter_t::Inclusive);
        wa.srch.line_types.insert(*expected.begin());
        ASSERT_EQ(MDB_get_line_flist(&wa, types, 16, &count, nullptr), 0);
        EXPECT_EQ(count, 1u);
        // The filter is put back so that the next level is listed in full again; left in place, it
        // would hide the other types there.
        wa.srch.line_types = mpl::Filter_t();
    }
    MDB_close(&wa);
    test::MapModel_t bare = model;
    bare.typeLists = false;
    test::MemoryMapsDatabase_t other;
    for (auto const& [extension, bytes] : test::WriteMap(bare).subfiles) {
        other.Add(L"M" + std::wstring(extension.begin(), extension.end()), bytes);
    }
    handle.database = other;
    ASSERT_EQ(MDB_open(&wa, "M", nullptr, handle), 0);
    std::uint32_t count = 0;
    // Without lists in the map the result is 3, even for a null buffer with no room.
    EXPECT_EQ(MDB_get_pnt_flist(&wa, nullptr, 0, &count, nullptr), 3);
    MDB_close(&wa);
}

}  // namespace

namespace {

TEST(NearestSearchPossible, WhenAPointTypeIsListedAtTheLevel) {
    test::MapModel_t model = test::GridModel(5);
    for (bool lists : {true, false}) {
        model.typeLists = lists;
        test::OpenedFiles_t map(test::WriteMap(model).subfiles);
        ASSERT_EQ(map.status, 0);
        MDB_work_area_tag_type& wa = map.wa;
        std::set<std::uint16_t> present;
        for (auto const& s : model.subdivisions) {
            if (s.level != 0) continue;
            for (auto const& p : s.points) present.insert(p.type);
            for (auto const& p : s.indexedPoints) present.insert(p.type);
        }
        ASSERT_FALSE(present.empty());
        // The smallest type from 1 upwards that no level 0 point uses, so it cannot match by
        // chance.
        std::uint16_t absent = 1;
        while (present.count(absent)) ++absent;
        wa.srch.values.current_level = 0;
        wa.srch.point_types = mpl::Filter_t(mpl::Filter_t::Inclusive);
        wa.srch.point_types.insert(0x77);
        mpl::Filter_t const kept = wa.srch.point_types;
        std::uint16_t const found[] = {absent, *present.begin()};
        std::uint16_t const missing[] = {absent};
        // One listed type among those asked for is enough, though the first is absent. Without
        // lists even the present type gives false.
        EXPECT_EQ(is_nrst_srch_pssbl(&wa, found, 2), lists);
        EXPECT_FALSE(is_nrst_srch_pssbl(&wa, missing, 1));
        // The work area's own point filter must come out of both calls unchanged.
        EXPECT_TRUE(wa.srch.point_types == kept);
    }
}

}  // namespace
