/*
 * Checks which statuses each kind of check lets through and how the exceptions put their text
 * together. The first test runs a table of statuses against three kinds; the second reads message,
 * sub id and file from exceptions that are raised or built directly.
 */
#include "MPB_Exception.h"
#include "Test_Expect.h"

namespace {

using mpl::MdbReturnCodes_t;

TEST(MdbAssert, PassesByKindAndStatus) {
    struct {
        int status;
        // Status 0 passes each kind and 1 none; 3 and 4 fail only Strict, while 2 and -1 pass only
        // Lenient.
        bool strict, endAllowed, lenient;
    } const cases[] = {
        {0, true, true, true},  {1, false, false, false}, {2, false, false, true},
        {3, false, true, true}, {4, false, true, true},   {-1, false, false, true},
    };
    for (auto const& c : cases) {
        // Turns the check into a bool: a throw means false, and the exception must still carry the
        // status.
        auto const passes = [&](MdbReturnCodes_t kind) {
            try {
                mpl::MdbAssert(c.status, kind, 0);
                return true;
            } catch (mpl::MdbException_t const& error) {
                EXPECT_EQ(error.Status(), c.status);
                return false;
            }
        };
        EXPECT_EQ(passes(MdbReturnCodes_t::Strict), c.strict) << c.status;
        EXPECT_EQ(passes(MdbReturnCodes_t::EndAllowed), c.endAllowed) << c.status;
        EXPECT_EQ(passes(MdbReturnCodes_t::Lenient), c.lenient) << c.status;
    }
}

TEST(MdbAssert, MessagesNameTheMapAndTheStatus) {
    auto const named = test::Raised<mpl::MdbException_t>([] { mpl::MdbAssert(3, MdbReturnCodes_t::Strict, 1234); });
    EXPECT_EQ(named.Message(), L"Map: 1234\nError code: 3\n");
    EXPECT_EQ(named.SubId(), "3");
    EXPECT_NE(named.File().find("MPB_Exception_test"), std::string::npos);  // Where the check was called.
    auto const anonymous =
        test::Raised<mpl::MdbException_t>([] { mpl::MdbAssert(-1, MdbReturnCodes_t::EndAllowed, 0); });
    EXPECT_EQ(anonymous.Message(), L"Error code: -1\n");
    EXPECT_EQ(anonymous.SubId(), "-1");

    // An empty search string still gets its line, while the map id 0 above drops the map line.
    mpl::SearchException_t const search(1, L"");
    EXPECT_EQ(search.Message(), L"Error code: 1\nString: \n");
    EXPECT_EQ(mpl::SearchException_t(2, L"MAIN ST").Message(), L"Error code: 2\nString: MAIN ST\n");
    EXPECT_EQ(mpl::MdbException_t(4, L"Image: x\n").Message(), L"Image: x\nError code: 4\n");
    EXPECT_EQ(mpl::MapException_t(L"No maps").Message(), L"No maps");
    EXPECT_TRUE(mpl::Exception_t(L"m").SubId().empty());
}

}  // namespace
