/*
 * Runs a link against a simulated receiver, with waits measured on the simulated bus's clock, so
 * that exact times can be expected. The first Link() of a test opens the session, which sends
 * packet 5 to start it and packet 16 to ask for the packet size; later calls use the same link.
 * Tests that count writes or make them fail from an index therefore start their own packets at
 * index 2. Faults, replies and blocks are set up on the receiver, and the results are read from
 * the link, the clock and the receiver's list of writes.
 */
#include "IOU_DebugServer.h"
#include "IOU_Exception.h"
#include "Platform_PropertyList.h"
#include "Test_Expect.h"
#include "Test_Files.h"
#include "Test_WithReceiver.h"
#include "WIN_Application.h"

namespace iou {
namespace {

using platform::UsbResult_t;
using test::Bytes_t;
using test::Hex;
using test::Receiver_t;
using test::WithReceiver_t;
using testing::ElementsAre;
using Fault_t = Receiver_t::Fault_t;

constexpr std::uint8_t cTransport = Receiver_t::mcTransportLayer;
constexpr std::uint8_t cInterrupt = Receiver_t::mcInterruptIn;
constexpr std::uint8_t cBulk = Receiver_t::mcBulkIn;

// A bare header: layer 0, id 2 in little-endian order, and no data.
Bytes_t const cDataAvailable = Hex("00 00 00 00 02 00 00 00 00 00 00 00");

struct UsbLink : testing::Test, WithReceiver_t {
    // Of the frames that come within a second of each other.
    std::vector<int> IdsThatCome() {
        std::vector<int> ids;
        try {
            // Only an exception leaves this loop. A timeout is the normal end, while any other
            // error reaches the test.
            for (;;) ids.push_back(Link().GetFrameWithTimeout(1000).Id());
        } catch (glo::Timeout_t const&) {
            return ids;
        }
    }
};

TEST(UsbLinkOpening, RefusesADeviceThatIsUnfitOrForbidden) {
    struct {
        char const* name;
        void (*spoil)(Receiver_t&);
        // Rows that leave it out get the zero value, as those devices are refused without a failed
        // USB call to report.
        UsbResult_t code;
    } const cases[] = {
        {"vendor", [](Receiver_t& each) { each.identity.vendor = 0xFFF0; }},
        {"product", [](Receiver_t& each) { each.identity.product = 4; }},
        {"release", [](Receiver_t& each) { each.identity.release = 2; }},
        {"no interrupt in", [](Receiver_t& each) { each.endpoints[0].address = 0x01; }},
        {"no bulk out", [](Receiver_t& each) { each.endpoints[1].type = each.endpoints[0].type; }},
        {"no bulk in", [](Receiver_t& each) { each.endpoints.pop_back(); }},
        {"packets of no size", [](Receiver_t& each) { each.endpoints[1].maxPacketSize = 0; }},
        {"gone", [](Receiver_t& each) { each.Unplug(); }, UsbResult_t::NoDevice},
        {"forbidden", [](Receiver_t& each) { each.isPermitted = false; }, UsbResult_t::NoAccess},
    };
    for (auto const& [name, spoil, code] : cases) {
        WithReceiver_t bench;
        spoil(bench.receiver);
        auto const error = test::Raised<BadUsbDevice_t>([&] { bench.Link(); });
        EXPECT_EQ(error.Code(), code) << name;
        EXPECT_EQ(error.IsPermissionMissing(), code == UsbResult_t::NoAccess) << name;
        // An unfit device is refused before anything is sent to it.
        EXPECT_TRUE(bench.receiver.Writes().empty()) << name;
    }
}

TEST_F(UsbLink, AsksThreeTimesForASession) {
    receiver.On(5, nullptr, cTransport);
    EXPECT_THROW(Link(), glo::Timeout_t);
    EXPECT_THAT(receiver.ReceivedIds(), ElementsAre(5, 5, 5));
    // Three tries of 500 each.
    EXPECT_EQ(usb.Now(), 1500);
}

TEST_F(UsbLink, AWrongAnswerUsesUpATry) {
    receiver.On(5, nullptr, cTransport);
    receiver.answersOnBulkPipe = false;
    // The first reply is not marked as transport layer, and the second carries five bytes instead
    // of four. The third is right, and 03 00 00 80 read in little-endian order gives 0x80000003.
    receiver.AfterPacket(0, [&] { receiver.Reply(6, Hex("01 00 00 00")); });
    receiver.AfterPacket(1, [&] { receiver.Reply(6, Hex("02 00 00 00 00"), cTransport); });
    receiver.AfterPacket(2, [&] { receiver.Reply(6, Hex("03 00 00 80"), cTransport); });
    EXPECT_EQ(Link().UnitId(), 0x80000003);
}

// The header's 12 bytes are taken off the reply: 524 gives 512 and 18 gives 6, but 17 would leave
// 5, which is too small, so 255 is used. Replies of 12 or less leave nothing.
TEST(UsbLinkOpening, AMissingOrUselessPacketSizeMeans255) {
    struct {
        std::optional<std::uint32_t> reply;
        std::uint32_t size;
    } const cases[] = {{524, 512}, {18, 6}, {17, 255}, {13, 255}, {12, 255}, {0, 255}, {{}, 255}};
    for (auto const& [reply, size] : cases) {
        WithReceiver_t bench;
        bench.receiver.packetSize = reply;
        EXPECT_EQ(bench.Link().MaxPacketSize(), size);
        // This asks whether there is a reply, not whether it is zero. Only a missing one costs
        // waiting time.
        EXPECT_EQ(bench.usb.Now(), reply ? 0 : 3000);
    }
}

TEST_F(UsbLink, PutsLongPacketsTogetherOnBothPipes) {
    for (bool const isBulk : {true, false}) {
        receiver.answersOnBulkPipe = isBulk;
        // With the header, 4083, 4084 and 4085 make blocks of 4095, 4096 and 4097 bytes, and 8180
        // makes exactly 8192, so the sizes lie on and around multiples of 4096.
        for (std::size_t const size : {0, 4083, 4084, 4085, 8180, 10'000}) {
            // Opens the session before the first reply is queued.
            Link();
            receiver.Reply(300, test::RandomBytes(size, 1));
            EXPECT_EQ(Link().GetFrame().Payload(), test::RandomBytes(size, 1)) << size;
        }
    }
}

TEST_F(UsbLink, AWriteOfWholeUsbPacketsEndsWithAnEmptyOne) {
    // The header brings these to 63, 64 and 128 bytes. The last two are multiples of 64, so an
    // empty write has to mark their end; the leading 12s below are the two opening requests.
    for (std::size_t const size : {51, 52, 116}) Link().SendFrameWithTimeout(iol::Frame_t(1, Bytes_t(size)), 1000);
    std::vector<std::size_t> sizes;
    for (Bytes_t const& write : receiver.Writes()) sizes.push_back(write.size());
    EXPECT_THAT(sizes, ElementsAre(12, 12, 63, 64, 0, 128, 0));
}

TEST_F(UsbLink, TheBulkPipeIsReadFromAnAnnouncementToAnEmptyTransfer) {
    Link();
    for (Bytes_t const& block : {Receiver_t::Block({1}), cDataAvailable, Receiver_t::Block({3}), Bytes_t()}) {
        receiver.SendBlock(cBulk, block);
    }
    receiver.SendBlock(cBulk, Receiver_t::Block({4}));
    // Blocks waiting on the bulk pipe are not read until the interrupt pipe announces them.
    EXPECT_THAT(IdsThatCome(), ElementsAre());
    receiver.SendBlock(cInterrupt, cDataAvailable);
    // The announcement on the bulk pipe itself yields no frame, and the empty transfer stops the
    // reading before 4.
    EXPECT_THAT(IdsThatCome(), ElementsAre(1, 3));
    receiver.SendBlock(cInterrupt, cDataAvailable);
    EXPECT_THAT(IdsThatCome(), ElementsAre(4));

    // Announced while a read is pending: it is remembered past the empty transfer.
    receiver.SendBlock(cInterrupt, cDataAvailable);
    // No empty transfer followed 4, so the bulk pipe is still being read when this announcement
    // comes. The empty transfer below ends that reading, and the remembered announcement starts
    // the one that finds 5.
    EXPECT_THAT(IdsThatCome(), ElementsAre());
    for (Bytes_t const& block : {Bytes_t(), Receiver_t::Block({5})}) receiver.SendBlock(cBulk, block);
    EXPECT_THAT(IdsThatCome(), ElementsAre(5));
}

TEST_F(UsbLink, DropsAndLogsBlocksThatAreNoPackets) {
    test::InFreshProcess([&] {
        auto const preferences = platform::PreferencesPath(win::MainBundleIdentifier(), {});
        // Stored before the link is opened, so that the opening is logged as well.
        platform::StoreProperty(preferences, L"ShowUsbDebug", {true});
        Link();
        // A star repeats a byte, so the first block has 11 bytes, one short of a header. The
        // second has the unknown layer 0x15, which is 21, and the third announces two bytes but
        // brings one. The last two are valid: bytes set in the reserved places do no harm, and id
        // 2 on the application layer is an ordinary frame.
        for (char const* block : {"14 00*10", "15 00*11", "14 00*7 02 00 00 00 aa", "",  //
                                  "14 ff ff ff 02 00 ff ff 00*4", "00*4 09 00*7"}) {
            receiver.SendBlock(cInterrupt, Hex(block));
        }
        EXPECT_THAT(IdsThatCome(), ElementsAre(2, 9));

        std::string const log = test::ReadText(win::DebugFilePath(L"Usb"));
        for (char const* line : {"Failed to make packet!\n", "Buffer size: 11, packet size: 12\n", "Bad layer: 21\n",
                                 "Bad size - packet: 2, buffer: 1\n", "Bad packet:\n", "0000: 15 00 ",
                                 "SendFrameWithTimeout complete. Layer: 0 Id: 16 Size: 0\n"}) {
            EXPECT_THAT(log, testing::HasSubstr(line));
        }
    });
}

TEST_F(UsbLink, ATimeOutLeavesItUsableAndTheWriteWithdrawn) {
    receiver.FailFrom(2, Fault_t::Stuck);
    EXPECT_THROW(Link().SendPacket(iol::Packet_t(1)), glo::Timeout_t);
    EXPECT_EQ(usb.Now(), 3000);
    // A timeout here, and not a BadUsbDevice_t, shows that the link still works.
    EXPECT_THROW(Link().GetFrameWithTimeout(0), glo::Timeout_t);

    receiver.FailFrom(2, Fault_t::Silent);
    Link().SendPacket(iol::Packet_t(3));
    // Packet 1 is absent, so the stuck write did not go out later.
    EXPECT_THAT(receiver.ReceivedIds(), ElementsAre(5, 16, 3));
}

TEST_F(UsbLink, AnErrorBreaksItForGood) {
    receiver.FailFrom(2, Fault_t::Refusing);
    EXPECT_EQ(test::Raised<BadUsbDevice_t>([&] { Link().SendPacket(iol::Packet_t(1)); }).Code(), UsbResult_t::Stalled);

    // The receiver no longer refuses writes, yet the link keeps throwing and packet 1 does not
    // arrive.
    receiver.FailFrom(2, Fault_t::Silent);
    EXPECT_THROW(Link().SendPacket(iol::Packet_t(1)), BadUsbDevice_t);
    EXPECT_THROW(Link().PollFrame(), BadUsbDevice_t);
    EXPECT_THAT(receiver.ReceivedIds(), ElementsAre(5, 16));
}

TEST_F(UsbLink, TheAbortEventEndsAWaitSoonAndAStuckWriteLate) {
    receiver.After(10'001, [&] { abortEvent.Set(); });
    EXPECT_THROW(Link().GetFrameWithTimeout(thr::gcWaitForever), glo::Terminate_t);
    // The event was set at 10'001, so the wait ends within about 100 of it.
    EXPECT_LE(usb.Now(), 10'100);

    abortEvent.Set();
    // A write that goes through still succeeds with the event set.
    Link().SendPacket(iol::Packet_t(1));
    receiver.FailFrom(3, Fault_t::Stuck);
    EXPECT_THROW(Link().SendPacket(iol::Packet_t(1), 60'000), glo::Terminate_t);
    // The stuck write gets about 3000 more after the abort, far less than its own timeout of
    // 60'000.
    EXPECT_NEAR(static_cast<double>(usb.Now()), 13'100, 100);
}

}  // namespace
}  // namespace iou
