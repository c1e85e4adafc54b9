// The whole stack over the real libusb.
#include <cstdlib>

#include "IOA_Channel.h"
#include "IOU_Exception.h"
#include "IOU_Finder.h"
#include "IOU_Notifier.h"
#include "IOU_UsbLink.h"
#include "Platform_Process.h"
#include "Test_Expect.h"
#include "Test_Home.h"
#include "Test_UsbRig.h"

namespace ioa {
namespace {

using testing::ElementsAre;

// The channel is a temporary that ends with this call, while the link belongs to the caller, who
// can open, reuse or lose it independently.
void Upload(iol::Link_t& link, test::Bytes_t const& bytes) {
    bin::stringstream stream(bytes);
    Progress_t progress;
    Channel_t(link).SetRegion(46, static_cast<std::uint32_t>(bytes.size()), stream, progress);
}

// It runs against whatever the machine has, so the list that is found is not compared with
// anything and may be empty.
TEST(Libusb, WorksOnThisMachineWhetherItHasUsbOrNot) {
    EXPECT_NO_THROW(iou::FindAllTaldexDevices());
    EXPECT_NO_THROW(iou::Notifier_t().SetAttachCallback([](std::string, void*) {}, nullptr));
    EXPECT_THROW(iou::UsbLink_t({}, "usb:none"), iou::BadUsbDevice_t);
}

TEST(Libusb, ListsOpensUploadsAndLosesAReceiver) {
    test::InRiggedProcess([] {
        test::Receiver_t receiver;
        test::Receiver_t forbidden;
        forbidden.isPermitted = false;
        test::UsbRig_t rig;
        // An empty list first shows that the two paths below come from the Plug calls and not from
        // real devices.
        EXPECT_THAT(iou::FindAllTaldexDevices(), ElementsAre());
        rig.Plug(receiver);
        rig.Plug(forbidden);
        // The forbidden receiver is listed as well: missing permission shows only when the link is
        // opened. The order of plugging gives the last digit.
        ASSERT_THAT(iou::FindAllTaldexDevices(), ElementsAre("usb:1-2.1", "usb:1-2.2"));

        thr::Event_t const abort;
        auto const refusal = [&](char const* path) {
            return test::Raised<iou::BadUsbDevice_t>([&] { iou::UsbLink_t(abort, path); });
        };
        EXPECT_TRUE(refusal("usb:1-2.2").IsPermissionMissing());
        // No third receiver was plugged in, so this refusal must carry NoDevice.
        EXPECT_EQ(refusal("usb:1-2.3").Code(), platform::UsbResult_t::NoDevice);

        test::Bytes_t const bytes = test::RandomBytes(70'000, 5);
        {
            // The scope closes this link before the same path is opened again below.
            iou::UsbLink_t link(abort, "usb:1-2.1");
            EXPECT_EQ(link.UnitId(), receiver.unitId);
            Upload(link, bytes);
        }
        EXPECT_TRUE(receiver.Regions().at(46) == bytes);
        EXPECT_FALSE(receiver.IsProgramming());

        // Received() still holds the packets of the first upload, so the fault is placed relative
        // to them. It strikes after the second link has been opened, while Upload is running.
        receiver.FailFrom(receiver.Received().size() + 8, test::Receiver_t::Fault_t::Unplugged);
        iou::UsbLink_t link(abort, "usb:1-2.1");
        EXPECT_THROW(Upload(link, bytes), iou::BadUsbDevice_t);
    });
}

TEST(Libusb, ReportsReceiversThatComeAndGo) {
    test::InRiggedProcess([] {
        test::Receiver_t first;
        test::Receiver_t second;
        test::UsbRig_t rig;
        rig.Plug(first);

        using Log_t = std::vector<std::string>;
        // The log is declared before the notifier and so outlives it, because the callbacks hold a
        // bare pointer to it.
        Log_t changes;
        iou::Notifier_t notifier;
        notifier.SetAttachCallback([](std::string path, void* log) { static_cast<Log_t*>(log)->push_back('+' + path); },
                                   &changes);
        notifier.SetDetachCallback([](std::string path, void* log) { static_cast<Log_t*>(log)->push_back('-' + path); },
                                   &changes);
        // No Pump has run yet: setting the attach callback by itself reports a receiver that was
        // there before.
        EXPECT_THAT(changes, ElementsAre("+usb:1-2.1"));

        rig.Plug(second);
        rig.Unplug(first);
        // One Pump need not deliver both changes, so it is repeated until three entries are there,
        // at most 20 times.
        for (int tries = 0; changes.size() < 3 && tries < 20; ++tries) notifier.Pump(1000);
        EXPECT_THAT(changes, ElementsAre("+usb:1-2.1", "+usb:1-2.2", "-usb:1-2.1"));
    });
}

TEST(Libusb, ServesAProgramThatTheTestStarts) {
    test::Bytes_t const bytes = test::Bytes("from a child");
    // Parent and child run this same test body, and the variable tells them apart. In the child,
    // at(0) throws if no receiver is found, which fails the child and gives the parent a nonzero
    // exit code.
    if (std::getenv("IS_CHILD")) {
        iou::UsbLink_t link({}, iou::FindAllTaldexDevices().at(0));
        return Upload(link, bytes);
    }

    test::Receiver_t receiver;
    test::UsbRig_t rig;
    rig.Plug(receiver);
    test::ScopedEnv_t const role("IS_CHILD", "1");
    // The program starts itself again, with a filter that keeps the child to this one test.
    EXPECT_EQ(platform::Run({L"/proc/self/exe", L"--gtest_filter=Libusb.ServesAProgram*"}), 0);
    EXPECT_EQ(receiver.Regions().at(46), bytes);
}

}  // namespace
}  // namespace ioa
