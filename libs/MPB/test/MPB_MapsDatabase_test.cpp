#include "MPB_MapsDatabase.h"
#include "Test_Expect.h"
#include "Test_MapsDatabase.h"

namespace {

using Resolution_t = mpl::MapsDatabaseImpl_t::Resolution_t;

TEST(MapsDatabase, TheBestResolutionRange) {
    Resolution_t const coarse{12, 20};
    Resolution_t const fine{14, 24};
    struct {
        std::uint8_t r;
        Resolution_t a, b, best;
    } const cases[] = {
        {18, fine, coarse, fine},                                                // Both cover it: the higher top.
        {18, coarse, fine, fine},           {16, {14, 20}, {12, 20}, {14, 20}},  // Equal tops: the candidate.
        {22, fine, coarse, fine},                                                // Only one covers it.
        {22, coarse, fine, fine},           {10, fine, coarse, coarse},          // Both above: the lower bottom.
        {10, {12, 14}, {12, 30}, {12, 30}},                                      // Equal bottoms: the current one.
        {30, fine, coarse, fine},                                                // Both below: the higher top.
        {13, {14, 16}, {8, 12}, {14, 16}},                                       // One above, one below: the one above.
        {13, {8, 12}, {14, 16}, {14, 16}},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(mpl::MapsDatabaseImpl_t::FindBestResolution(c.r, c.a, c.b), c.best) << int{c.r};
    }
}

TEST(MapsDatabase, AHandleClonesTheMapInformation) {
    test::MemoryMapsDatabase_t database;
    database.MapInfos({{L"00000100", geo::Box_t(10, -10, 20, -20), {12, 20}}});
    mpl::MapsDatabase_t const handle(database);
    mpl::MapsDatabase_t const copy = handle;
    ASSERT_EQ(copy.Impl().MapInfos().size(), 1u);
    EXPECT_EQ(copy.Impl().MapInfos()[0].name, L"00000100");
    EXPECT_EQ(copy.Impl().MapInfos()[0].resolution, (Resolution_t{12, 20}));
    handle.Impl().MapInfos({});
    EXPECT_EQ(copy.Impl().MapInfos().size(), 1u);
    EXPECT_TRUE(mpl::MapsDatabase_t().IsEmpty());
    EXPECT_FAILED_ASSERTION(mpl::MapsDatabase_t().FileExists(L"x"));
}

}  // namespace
