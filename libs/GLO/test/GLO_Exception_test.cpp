/*
 * Checks what exceptions report: the place of the throw, their text in code page 1252 and what
 * they leave out of it.
 */
#include "GLO_Exception.h"
#include "GLO_Resource.h"
#include "Test_Expect.h"

namespace glo {
namespace {

TEST(Error, KnowsWhereItWasRaised) {
    // The line check counts back one line from itself, so the throw must stay directly above it.
    auto const error = test::Raised<CommunicationsError_t>([] { throw Timeout_t(); });
    EXPECT_EQ(error.Line(), __LINE__ - 1);
    EXPECT_THAT(error.File(), testing::EndsWith("/GLO_Exception_test.cpp"));
}

TEST(Error, EachKeepsItsOwnTextInCodePage1252) {
    Exception_t const first("caf\xE9", Exception_t::ErrString(4294967295));
    Exception_t second(L"\u20AC");
    second.AppendMessage(L"\u0142");

    // Fetched before the other exception is asked, to show that the two share no buffer.
    char const* const firstText = first.what();
    EXPECT_STREQ(second.what(), "\x80?");
    EXPECT_STREQ(firstText, "caf\xE9");
    EXPECT_EQ(first.Message(), L"caf\u00E9");
    // 4294967295 is shown as the signed 32-bit number with the same bits.
    EXPECT_EQ(first.SubId(), "-1");
}

TEST(Error, InputAndPathsStayOutOfTheMessage) {
    InvalidInput_t const input(win::ResourceId_t(L"Too far.", L"GLO"));
    EXPECT_EQ(input.Text(), L"Too far.");
    EXPECT_STREQ(input.what(), "");
    EXPECT_STREQ(FileError_t(L"/a").what(), "");
}

}  // namespace
}  // namespace glo
