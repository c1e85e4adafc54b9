/*
 * Writes a preferences file for each case and checks that only a boolean false at the top level
 * turns RouteCalcData() off.
 */
#include "Test_Home.h"
#include "VDX_MapImage.h"
#include "gtest/gtest.h"

namespace vdx {
namespace {

constexpr wchar_t cUserFile[] = L"config/Taldex/example.taldex.quillmark.plist";

TEST(DeviceSettings, RoutingDataGoesIntoImagesUnlessTheFlagSaysNo) {
    struct {
        char const* entry;
        // The number 0 and the text "NO" are no booleans, so Find<bool>() gives null and the
        // default, true, holds.
        bool expected;
    } const cases[] = {
        {"", true},
        {"<key>RouteCalcData</key><false/>", false},
        {"<key>RouteCalcData</key><true/>", true},
        {"<key>RouteCalcData</key><integer>0</integer>", true},
        {"<key>RouteCalcData</key><string>NO</string>", true},
        {"<key>Other</key><dict><key>RouteCalcData</key><false/></dict>", true},
    };
    for (auto const& c : cases) {
        test::Home().Write(cUserFile, std::string("<plist><dict>") + c.entry + "</dict></plist>");
        // Registry() is one object for the whole process, yet each case sees its own file because
        // RouteCalcData() reads the preferences on every call.
        EXPECT_EQ(Registry().RouteCalcData(), c.expected) << c.entry;
    }
}

}  // namespace
}  // namespace vdx
