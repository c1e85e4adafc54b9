/*
 * Checks the whole text of the message for a map set that does not fit, where both amounts take
 * the unit and decimals that the available amount calls for.
 */
#include "MSB_MapImage.h"
#include "gtest/gtest.h"

namespace vdx {
namespace {

TEST(ExcessText, UnitAndDecimalsFollowTheAvailableAmount) {
    // KB holds while the available amount rounds to less than 1000: 1023487 / 1024 is just under
    // 999.5 and gives 999 KB, but 1023488 / 1024 is 999.5 and turns both amounts to MB.
    struct {
        std::uint32_t estimate;
        std::uint64_t available;
        wchar_t const* first;
        wchar_t const* second;
    } const cases[] = {
        {3000000, 900000, L"2930 KB", L"879 KB"},
        {20000000, 5000000, L"19.07 MB", L"4.77 MB"},
        {20000000, 15000000, L"19.1 MB", L"14.3 MB"},
        {3000000, 1023487, L"2930 KB", L"999 KB"},
        {3000000, 1023488, L"2.86 MB", L"0.98 MB"},
        {0xFFFFFFFF, 1000, L"4194304 KB", L"1 KB"},  // The estimate's 512 does not wrap.
        {1000, 0x100000000000, L"0.0 MB", L"16777216.0 MB"},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(ExcessText(c.estimate, c.available),
                  std::wstring(L"The map set is approximately ") + c.first + L", but only " + c.second +
                      L" is available in the destination.\nPlease select fewer maps and try again.")
            << c.estimate << " " << c.available;
    }
}

}  // namespace
}  // namespace vdx
