/*
 * Checks what the map facade makes of the statuses its reader reports. One table runs operations
 * on a map that reads well and on one whose RGN reads fail, and reduces what happens to a word: a
 * result, nothing, or a raised status. The cases share the two maps, so a case must leave no
 * setting behind. A second test asks maps of different products about routing over the same data.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "MPL_Map.h"
#include "MPL_TestMaps.h"
#include "TDB_ProductDir.h"
#include "Test_Expect.h"
#include "Test_Products.h"

namespace {

using Outcome_t = std::string;  // "result", "none", or "raises N" with the status.

// A small map whose RGN reads fail from `failFrom` on, to give status 1 from damaged data.
struct Subject_t {
    explicit Subject_t(std::optional<std::uint32_t> failFrom = {}) {
        test::MapModel_t const model = test::GridModel(9);
        set.Add(L"00000100", model);
        // The unpacked set has already stored these bytes under map name plus extension. They are
        // added again under that name to set failFrom on the entry, before the map is opened.
        if (failFrom)
            set.database.Add(L"00000100.RGN", set.maps.at(L"00000100").subfiles.at(".RGN")).failFrom = failFrom;
        map.Open(test::cProductA, set.Database(), L"00000100", L"");
        away = geo::Box_t(geo::Semicircle_t(-0x20000000), geo::Semicircle_t(-0x20001000), geo::Semicircle_t(10),
                          geo::Semicircle_t(0));
    }

    // Declared before the map, so the database is destroyed after it.
    test::MapSet_t set;
    mpl::Map_t map;
    geo::Box_t away;
};

// Catches the map reader's exception only; another type passes through and fails the test instead
// of counting as an outcome.
template <class Action>
Outcome_t OutcomeOf(Action&& action) {
    try {
        return action() ? "result" : "none";
    } catch (mpl::MdbException_t const& failure) {
        return "raises " + std::to_string(failure.Status());
    }
}

bool Stop(std::uint8_t, std::uint8_t, void*) {
    return false;
}

TEST(MapStatuses, EachOperationTurnsReaderStatusesIntoItsResults) {
    Subject_t const good;
    Subject_t const damaged(1024);  // Past the RGN header and the first window.
    mpl::Filter_t const all(mpl::Filter_t::Inclusive);
    auto firstLine = [&](Subject_t const& s, geo::Box_t const& box) {
        auto const found = s.map.FindLines({24, box, all});
        return found.begin() != found.end();
    };
    auto nearest = [&](Subject_t const& s, bool stop) {
        s.map.BoundingBox(s.map.Extents());
        // With `stop`, the callback answers false at its first call, and the search should then
        // find nothing rather than raise.
        s.map.SetSearchProgressCallback(stop ? Stop : nullptr, nullptr);
        MDB_uline_type line;
        MDB_nrst_linfo_type results[3];
        bool const found = s.map.GetNrstLines(s.map.Extents().Center(), line, results, 3);
        // A later case may search the same map, so the callback must not stay set.
        s.map.SetSearchProgressCallback(nullptr, nullptr);
        return found;
    };
    // One status can have different outcomes: 3 means no lines to a search but raises for a point
    // asked for by reference, and 1 raises from a line but leaves an elevation unknown. A
    // reference holds the subdivision from bit 16 up and a one-based index below, so 1u << 16 |
    // 0xFFF asks for point 4095 of subdivision 1.
    struct {
        char const* operation;
        int status;  // The reader's, as the case provokes it.
        std::function<bool()> action;
        Outcome_t outcome;
    } const cases[] = {
        {"first line", 0, [&] { return firstLine(good, good.map.Extents()); }, "result"},
        {"first line", 3, [&] { return firstLine(good, good.away); }, "none"},
        {"first line", 1, [&] { return firstLine(damaged, damaged.map.Extents()); }, "raises 1"},
        {"nearest lines", 0, [&] { return nearest(good, false); }, "result"},
        {"nearest lines", 4, [&] { return nearest(good, true); }, "none"},
        {"point", 0, [&] { return good.map.Point(1u << 16 | 1).point.values.type != 0; }, "result"},
        {"point", 3, [&] { return good.map.Point(1u << 16 | 0xFFF).point.values.type != 0; }, "raises 3"},
        {"line", 1, [&] { return damaged.map.Line(21u << 16 | 1).line.points.empty(); }, "raises 1"},
        {"label", 2,
         [&] {
             std::uint32_t label = 1;
             wchar_t text[1];
             good.map.GetLabel(&label, sizeof label, 5, text, 0, 0);
             return true;
         },
         "raises 2"},
        {"services", 3, [&] { return good.map.FindServices(0).begin() != good.map.FindServices(0).end(); }, "raises 3"},
        {"line types", 0, [&] { return good.map.HaveLineData(); }, "result"},
        {"elevation", 1, [&] { return damaged.map.GetDemElevation(damaged.map.Extents().Center()).IsKnown(); }, "none"},
    };
    for (auto const& c : cases) EXPECT_EQ(OutcomeOf(c.action), c.outcome) << c.operation << " with status " << c.status;
}

TEST(MapStatuses, OneProductIsNeverRouteable) {
    test::InFreshProcess([] {
        test::WriteBundle(
            test::UserMapsFolder() + L"/Roads.zmap",
            {.name = "Roads",
             .id = 0x12,
             .products = {{.content = test::Encode(test::Tdb_t{.id = 0x00120001, .familyName = "Roads"})}}});
        test::WriteBundle(
            test::UserMapsFolder() + L"/Coast.zmap",
            {.name = "Coast",
             .id = 7,
             .products = {{.content = test::Encode(test::Tdb_t{.id = 0x00070001, .familyName = "Coast"})}}});
        // Both maps below open these same files, so only the product id can make their answers
        // differ. It has the family in its upper half: family 0x12, product 1 is 0x00120001.
        test::MapSet_t set;
        set.Add(L"00000100", test::OneSubdivision(), {{".NOD", test::SubfileHeader_t("NOD", 127).Bytes()}});
        mpl::Map_t const plain(0x00070001, set.Database(), L"00000100", L"");
        mpl::Map_t const barred(0x00120001, set.Database(), L"00000100", L"");
        EXPECT_TRUE(plain.IsRouteable());
        EXPECT_FALSE(barred.IsRouteable());  // With the same routing data.
        // No bundle has family 0x13. The constructor stands outside EXPECT_THROW, so the question
        // must raise, not the opening.
        mpl::Map_t const unknown(0x00130001, set.Database(), L"00000100", L"");
        EXPECT_THROW((void)unknown.IsRouteable(), tdb::ProductDir_t::ProductNotFound_t);
    });
}

}  // namespace
