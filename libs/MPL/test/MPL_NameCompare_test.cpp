#include <gtest/gtest.h>

#include "MPL_MapDirectory.h"
#include "MPL_NameCompare.h"
#include "MPL_SearchCriteria.h"
#include "MPL_TestMaps.h"
#include "Test_IndexWriter.h"
#include "Test_Srt.h"

namespace mpl {
namespace {

// An index with the western collation beside it, whose primary level ignores case and accents: only for its sort
// work area.
struct Collated_t {
    Collated_t() {
        test::IndexModel_t model;
        model.maps = {0x100};
        model.sortId = 7;
        model.secondSortId = 2;
        test::MemoryMapsDatabase_t database;
        database.Add(L"FAMILY.MDR", test::WriteIndex(model).bytes);
        test::SrtFile_t srt;
        srt.directory1 = {test::WesternTable()};
        database.Add(L"FAMILY.SRT", srt.Bytes());
        directory.Open(7, MapsDatabase_t(database), L"FAMILY");
    }
    MapDirectory_t directory;
};

TEST(NameCompare, TheSixComparatorsWithAndWithoutATable) {
    Collated_t const collated;
    MDB_srt_wa_type const& table = collated.directory.SortWorkArea();
    ASSERT_TRUE(table.file);
    MDB_srt_wa_type bytes;
    MDB_init_srt_work_area(&bytes);
    struct {
        char const* first;
        char const* second;
        bool collated;
        bool equal, partial, less, greater;  // greater: the second less than the first.
    } const cases[] = {
        {"MAIN", "main", true, true, true, false, false},     // Case lies below the primary level.
        {"CAFE", "caf\xC9", true, true, true, false, false},  // So do accents: É is one byte.
        {"MAIN", "MAINS", true, false, true, true, false},    // A start: shorter first, both ways partial.
        {"MAINS", "MAIN", true, false, true, false, true},   {"ABC", "ABD", true, false, false, true, false},
        {"ABD", "abc", true, false, false, false, true},     {"MAIN", "MAIN", true, true, true, false, false},
        {"MAIN", "main", false, false, false, true, false},  // Without a table: bytes, capitals first.
        {"MAIN", "MAINS", false, false, true, true, false},  {"ABC", "ABC", false, true, true, false, false},
    };
    for (auto const& c : cases) {
        MDB_srt_wa_type const& sort = c.collated ? table : bytes;
        std::string const a = c.first, b = c.second;
        SCOPED_TRACE(a + " / " + b + (c.collated ? " collated" : " bytes"));
        EXPECT_EQ(NameEqual_t(sort)(a, b), c.equal);
        EXPECT_EQ(NamePartialEqual_t(sort)(a, b), c.partial);
        EXPECT_EQ(NameLessThan_t(sort)(a, b), c.less);
        EXPECT_EQ(NameLessThan_t(sort)(b, a), c.greater);
        // The wide forms convert with the encoding, here the table's code page, and decide alike.
        std::wstring const wa = glo::wstring(a, 1252), wb = glo::wstring(b, 1252);
        EXPECT_EQ(WNameEqual_t(sort, 1252)(wa, wb), c.equal);
        EXPECT_EQ(WNamePartialEqual_t(sort, 1252)(wa, wb), c.partial);
        EXPECT_EQ(WNameLessThan_t(sort, 1252)(wa, wb), c.less);
        EXPECT_EQ(WNameLessThan_t(sort, 1252)(wb, wa), c.greater);
    }
    // The wide equality asks for equal wide lengths first, though the table collates ß as ss.
    EXPECT_FALSE(WNameEqual_t(table, 1252)(L"STRASSE", L"STRA\u00DFE"));
    EXPECT_TRUE(NamePartialEqual_t(table)("STRASSE",
                                          "STRA\xDF"
                                          "E"));
}

TEST(SearchCriteria, PutsTheMapsSettingsBackInReverseOrder) {
    test::MapSet_t set;
    set.Add(L"00000100", test::OneSubdivision());
    Map_t const map(test::cProductA, set.Database(), L"00000100", L"");
    geo::Box_t const box = map.Extents();
    Filter_t const lines(1, 3, Filter_t::Exclusive);
    map.Resolution(24);
    map.BoundingBox(box);
    map.ExclusionaryBoundingBox(box);
    map.ValidLineTypes(lines);
    geo::Position_t const centre(geo::Semicircle_t(0x0F8000 * 256), geo::Semicircle_t(0x078000 * 256));
    {
        SearchCriteria_t outer(map);
        outer.BoundingCircle(geo::Circle_t(centre, geo::Semidiff_t(1000)));
        EXPECT_FALSE(outer.ExclusionaryBoundingBox().IsKnown());  // Setting a box or a circle clears the exclusion.
        outer.ExclusionaryBoundingCircle(geo::Circle_t(centre, geo::Semidiff_t(10)));
        outer.LineTypes(Filter_t(Filter_t::Inclusive));
        outer.AreaTypes(Filter_t(0x4A, 0x4A, Filter_t::Inclusive));
        EXPECT_EQ(outer.BoundingBox(), map.BoundingBox());  // The getters read the map.
        EXPECT_TRUE(map.LineTypes().empty() && !map.LineTypes().exclusive());
        {
            SearchCriteria_t inner(map);
            inner.BoundingBox(box);
            inner.ExclusionaryBoundingBox({});
            inner.PointTypes(lines);
        }
        // The inner one restores what the outer one had set.
        EXPECT_EQ(map.BoundingBox(), geo::Box_t(geo::Circle_t(centre, geo::Semidiff_t(1000))));
        EXPECT_EQ(map.ExclusionaryBoundingBox().Value(), geo::Box_t(geo::Circle_t(centre, geo::Semidiff_t(10))));
        EXPECT_TRUE(map.PointTypes().empty());
    }
    EXPECT_EQ(map.Resolution(), 24);
    EXPECT_EQ(map.BoundingBox(), box);
    ASSERT_TRUE(map.ExclusionaryBoundingBox().IsKnown());
    EXPECT_EQ(map.ExclusionaryBoundingBox().Value(), box);
    EXPECT_EQ(map.LineTypes().size(), lines.size());
    EXPECT_TRUE(map.LineTypes().exclusive());
    EXPECT_TRUE(map.AreaTypes().empty());
    {
        SearchCriteria_t const none(map);
        map.ExclusionaryBoundingBox({});
    }
    EXPECT_TRUE(map.ExclusionaryBoundingBox().IsKnown());
    map.ExclusionaryBoundingBox({});
    {
        SearchCriteria_t criteria(map);
        criteria.ExclusionaryBoundingBox(box);
    }
    EXPECT_FALSE(map.ExclusionaryBoundingBox().IsKnown());  // No exclusion was saved: none comes back.
}

}  // namespace
}  // namespace mpl
