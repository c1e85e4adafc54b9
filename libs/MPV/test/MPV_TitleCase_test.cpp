/*
 * Checks the word rules on wide text through both overloads, and the 8-bit text in two code pages.
 */
#include "MPV_TitleCase.h"
#include "Test_Expect.h"

namespace mpl {
namespace {

TEST(TitleCase, FollowsTheWordRules) {
    std::pair<std::wstring, std::wstring> const cases[] = {
        {L"", L""},
        {L"THE CITY OF LONDON", L"The City of London"},
        {L"the city of london", L"The City Of London"},
        {L"DE LA ROSA", L"De la Rosa"},
        {L" THE  END ", L" the  End "},
        {L"b A STREET A b", L"b A Street a B"},
        {L"MCDONALD RD MC", L"McDonald Rd Mc"},
        {L"MCAS MIRAMAR", L"MCAS Miramar"},
        {L"NW 5TH ST (OLD)", L"NW 5th St (old)"},
        {L"ONE\tTWO\nTHREE-FOUR", L"One\tTwo\nThree-four"},
        {L"ÉCOLE ΟΔΟΣ ßE DİL", L"École Οδος ße Dil"},
    };
    for (auto const& [given, expected] : cases) {
        std::wstring text = given;
        // The pointer overload gets its own copy, and comparing the whole string shows that its
        // length is kept too.
        std::wstring buffer = given;
        TitleCase(text);
        TitleCase(buffer.data());
        EXPECT_EQ(text, expected);
        EXPECT_EQ(buffer, expected);
    }
}

// In 1252 the capital of \xb5 does not exist, so the byte must survive the conversion back, while
// \xc9 is lowered to \xe9. The final question mark must stay as well.
TEST(TitleCase, ChangesEightBitTextOnlyInLatin1) {
    std::string text = "CAF\xc9 \xb5M?";
    TitleCase(text, 1250);
    EXPECT_EQ(text, "CAF\xc9 \xb5M?");
    TitleCase(text, 1252);
    EXPECT_EQ(text, "Caf\xe9 \xb5m?");
}

}  // namespace
}  // namespace mpl
