/*
 * Checks the handle through which the map reader calls back into its user: what a copy shares, and
 * what the MDB_user_ functions answer when a callback is absent or throws. Small lambdas stand in
 * for the callbacks and return values computed from their arguments, which shows what the handle
 * passes on.
 */
#include <cstdio>

#include "GLO_Exception.h"
#include "MPB_UserHandle.h"
#include "Test_Expect.h"
#include "Test_MapsDatabase.h"

namespace {

// The callbacks here never touch the work area, which this library cannot see.
MDB_work_area_tag_type& NoMap() {
    // Static, so the reference stays valid after the return; it serves purely as an argument to
    // pass along.
    alignas(8) static unsigned char storage[8];
    return *reinterpret_cast<MDB_work_area_tag_type*>(storage);
}

TEST(UserHandle, ACopyClonesTheDatabaseAndKeepsTheCallbacks) {
    MDB_user_hndl_type handle{.database = test::MemoryMapsDatabase_t(true), .base_path = L"/x/", .family_id = 5};
    handle.open_map = [](std::uint16_t family, std::uint32_t mapId, MDB_work_area_tag_type&) {
        return static_cast<int>(family + mapId);
    };
    MDB_user_hndl_type const copy = handle;
    EXPECT_NE(&copy.database.Impl(), &handle.database.Impl());
    EXPECT_TRUE(copy.database.CompressedMaps());
    EXPECT_EQ(copy.base_path, L"/x/");
    auto& map = NoMap();
    // The callback gets the copy's family 5 and map 10, hence 15.
    EXPECT_EQ(MDB_user_open_map(copy, 10, map), 15);

    mpl::MapsDatabase_t assigned;
    assigned = handle.database;
    EXPECT_NE(&assigned.Impl(), &handle.database.Impl());
    auto const& itself = assigned;  // Assigned to itself through another name.
    // An assignment that released its own database before cloning the source would lose it here.
    assigned = itself;
    EXPECT_TRUE(assigned.IsOpen());
    assigned = mpl::MapsDatabase_t();
    EXPECT_FALSE(assigned.IsOpen());
    EXPECT_FAILED_ASSERTION(assigned.Path());
}

TEST(UserHandle, AMissingOrFailingCallbackAnswersNothing) {
    MDB_user_hndl_type handle;
    auto& map = NoMap();
    char buffer[8];
    EXPECT_EQ(MDB_user_open_map(handle, 1, map), 1);
    EXPECT_FALSE(MDB_user_describe_type(handle, 4, 0x2A, 0, buffer, sizeof buffer).has_value());

    handle.open_map = [](std::uint16_t, std::uint32_t, MDB_work_area_tag_type&) -> int {
        // The exception does not reach the caller: it becomes status 1, the same answer as for a
        // missing callback.
        throw glo::FileError_t(L"gone");
    };
    EXPECT_EQ(MDB_user_open_map(handle, 1, map), 1);

    handle.describe_type = [](std::uint16_t family, std::uint8_t kind, std::uint16_t, std::uint8_t, char* text,
                              std::uint32_t length) -> std::optional<std::uint16_t> {
        // Unlike open_map's file error, this exception must pass through MDB_user_describe_type to
        // the caller.
        if (kind == 2) throw glo::OutOfRange_t();
        std::snprintf(text, length, "kind %d", kind);
        return family;
    };
    // The lambda returns its family argument, so the 1252 below shows that family_id was handed
    // over.
    handle.family_id = 1252;
    EXPECT_EQ(MDB_user_describe_type(handle, 4, 0x2A, 0, buffer, sizeof buffer), 1252);
    EXPECT_STREQ(buffer, "kind 4");
    EXPECT_THROW(MDB_user_describe_type(handle, 2, 1, 0, buffer, sizeof buffer), glo::OutOfRange_t);
}

}  // namespace
