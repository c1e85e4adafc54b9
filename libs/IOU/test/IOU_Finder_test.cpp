/*
 * Plugs four receivers into a simulated bus and checks which of them the finder lists and the
 * notifier reports. Both go by the vendor, product and release that are looked for, and the vendor
 * can be replaced through a stored preference.
 */
#include "IOU_Exception.h"
#include "IOU_Finder.h"
#include "IOU_Notifier.h"
#include "Platform_PropertyList.h"
#include "Test_Expect.h"
#include "Test_SimulatedUsb.h"
#include "WIN_Application.h"

namespace iou {
namespace {

using Paths_t = std::vector<std::string>;

void Note(std::string path, void* paths) {
    static_cast<Paths_t*>(paths)->push_back(path);
}

struct Finder : testing::Test {
    // Plugged in order, they become usb:1-1 to usb:1-4. The second has another vendor and the
    // third another release, which leaves the first and the fourth.
    Finder() {
        receivers[1].identity.vendor = 0xFFF0;
        receivers[2].identity.release = 2;
        for (test::Receiver_t& each : receivers) usb.Plug(each);
    }

    // Declared before the bus and therefore destroyed after it.
    test::Receiver_t receivers[4];
    test::SimulatedUsb_t usb;
};

TEST_F(Finder, ListsTheReceiversOfThePreferredVendor) {
    EXPECT_EQ(FindAllTaldexDevices(), (Paths_t{"usb:1-1", "usb:1-4"}));

    auto const preferences = platform::PreferencesPath(win::MainBundleIdentifier(), {});
    platform::StoreProperty(preferences, L"UsbVendorId", {std::wstring(L"0xfff0")});
    EXPECT_TRUE(FindFirstTaldexDevice().Equal("usb:1-2"));
    receivers[1].Unplug();
    EXPECT_FALSE(FindFirstTaldexDevice().IsKnown());

    // Cut to 16 bits this would be 0xfff0, yet the default vendor is expected.
    platform::StoreProperty(preferences, L"UsbVendorId", {std::wstring(L"0x1fff0")});
    EXPECT_EQ(MatchingDictionary().vendor, 0x1209);
}

TEST_F(Finder, TheNotifierReportsThoseThatAreThereAndThenEachChange) {
    Paths_t attached;
    Paths_t detached;
    Notifier_t notifier;
    notifier.SetDetachCallback(Note, &detached);
    notifier.SetAttachCallback(Note, &attached);
    // Setting the callback already reports the receivers present, before any Pump().
    EXPECT_EQ(attached, (Paths_t{"usb:1-1", "usb:1-4"}));

    test::Receiver_t late;
    usb.Plug(late);
    receivers[0].Unplug();
    receivers[1].Unplug();
    notifier.Pump(0);
    EXPECT_EQ(attached, (Paths_t{"usb:1-1", "usb:1-4", "usb:1-5"}));
    // usb:1-2 was unplugged too, but its vendor does not match.
    EXPECT_EQ(detached, Paths_t{"usb:1-1"});
    EXPECT_FAILED_ASSERTION(notifier.SetAttachCallback(Note, nullptr));
}

TEST_F(Finder, ABusThatFailsIsAnError) {
    usb.Break();
    EXPECT_THROW(FindAllTaldexDevices(), Exception_t);
    EXPECT_THROW(Notifier_t().SetAttachCallback(Note, nullptr), Exception_t);
}

}  // namespace
}  // namespace iou
