/*
 * Uploads files to a simulated receiver and checks the packets, the stored region, the progress
 * shown and the simulated time. Bench_t holds what one upload needs; Upload uses it as a fixture,
 * while the InterruptedUpload tests build a fresh one for each case. Faults, cancels and late
 * replies are planted before the upload, by packet number or by time. Outcome turns the way an
 * upload ends into a word, so that the tables can compare it.
 */
#include <array>
#include <sstream>

#include "BIN_FileStream.h"
#include "IOA_Channel.h"
#include "IOA_FileSender.h"
#include "IOL_Exception.h"
#include "IOU_Exception.h"
#include "Test_Expect.h"
#include "Test_Files.h"
#include "Test_WithReceiver.h"

namespace ioa {
namespace {

using test::Bytes_t;
using test::Hex;
using test::RandomBytes;
using testing::ElementsAre;
using Cause_t = iol::Abort_t::Cause_t;
using Fault_t = test::Receiver_t::Fault_t;

constexpr std::uint16_t cRegion = 46;

struct Display_t : Progress_t {
    void Update() const override {
        shown.push_back({static_cast<std::uint32_t>(Phase()), Completed(), Total()});
        // The list has at least one row by now, so a cancelAt of 0 never cancels.
        if (shown.size() == cancelAt) throw glo::Terminate_t();
    }

    mutable std::vector<std::array<std::uint32_t, 3>> shown;
    std::size_t cancelAt = 0;
};

struct Bench_t : test::WithReceiver_t {
    Bench_t() { receiver.packetSize = 64; }  // Chunks of 48 bytes, which fill a USB packet.

    // With missing above 0 the sender is told of more bytes than the stream holds, which makes a
    // read fail.
    void Send(Bytes_t const& bytes, std::uint32_t missing = 0) {
        bin::stringstream stream(bytes);
        FileSender_t(Link()).Send(cRegion, static_cast<std::uint32_t>(bytes.size()) + missing, stream, progress);
    }

    void OpenChannelAndSend(Bytes_t const& bytes) {
        Channel_t(Link()).GetRgnSize(cRegion);
        Send(bytes);
    }

    std::vector<std::size_t> DataSizes() const {
        std::vector<std::size_t> sizes;
        for (auto const& packet : receiver.Received()) {
            // Packet 36 carries file data behind an offset of four bytes, which is not counted.
            if (packet.id == 36) sizes.push_back(packet.payload.size() - 4);
        }
        return sizes;
    }

    Display_t progress;
};

struct Upload : testing::Test, Bench_t {};

TEST_F(Upload, TheWholeConversationByteForByte) {
    OpenChannelAndSend(Hex("aa*48 'end'"));
    // Twelve bytes precede each payload, with the id from the fifth byte and the length from the
    // ninth. In the first data packet 24 is id 36, and 34 is 52 bytes: 4 of offset and 48 of file.
    // With the twelve in front that fills the 64 bytes of a USB packet, so an empty write must
    // follow to end the transfer.
    EXPECT_EQ(receiver.Writes(), (std::vector{
                                     Hex("00 00 00 00 05 00 00 00 00 00 00 00"),
                                     Hex("00 00 00 00 10 00 00 00 00 00 00 00"),
                                     Hex("14 00 00 00 fe 00 00 00 00 00 00 00"),
                                     Hex("14 00 00 00 1c 00 00 00 02 00 00 00  00 00"),
                                     Hex("14 00 00 00 d4 03 00 00 01 00 00 00  2e"),
                                     Hex("14 00 00 00 4b 00 00 00 02 00 00 00  2e 00"),
                                     Hex("14 00 00 00 24 00 00 00 34 00 00 00  00 00 00 00 aa*48"),
                                     Hex(""),
                                     Hex("14 00 00 00 24 00 00 00 07 00 00 00  30 00 00 00 'end'"),
                                     Hex("14 00 00 00 2d 00 00 00 02 00 00 00  2e 00"),
                                 }));
    // Each row holds phase, bytes done and total. The total is 0 until the data phase, and the 51
    // bytes arrive as 48 and 3.
    EXPECT_EQ(progress.shown, (decltype(progress.shown){{4, 0, 0}, {12, 0, 51}, {12, 48, 51}, {12, 51, 51}}));
    EXPECT_EQ(usb.Now(), 0);
}

TEST_F(Upload, TenMegabytesArriveWithNoPacketAcrossAPage) {
    receiver.packetSize = 4097;
    Bytes_t const bytes = RandomBytes(10'000'000, 46);
    Send(bytes);
    EXPECT_TRUE(receiver.Regions().at(cRegion) == bytes);
    EXPECT_FALSE(receiver.IsProgramming());

    // Of 4097 bytes, 12 go to the header and 4 to the offset; the 4081 left are rounded down to an
    // even 4080.
    EXPECT_EQ(DataSizes().front(), 4080U);
    std::size_t offset = 0;
    for (std::size_t const size : DataSizes()) {
        // The first and the last byte of a packet must have the same page number, which is the
        // offset divided by 65,536.
        ASSERT_EQ(offset >> 16, (offset + size - 1) >> 16);
        offset += size;
    }
}

TEST_F(Upload, AHugePacketSizeIsCutAtEveryPage) {
    receiver.packetSize = UINT32_MAX;
    Send(RandomBytes(200'000, 1));
    // Three full pages are 196,608 bytes, which leaves 3392 of the 200,000.
    EXPECT_THAT(DataSizes(), ElementsAre(65'536, 65'536, 65'536, 3392));
}

TEST_F(Upload, AnEmptyFileEmptiesTheRegion) {
    test::TempFolder_t const folder;
    bin::ifstream empty(folder.Write(L"empty", ""));
    Channel_t(Link()).SetRegion(cRegion, 0, empty, progress);
    // The request 75 is followed at once by the completion 45, with no data packet 36 between
    // them.
    EXPECT_THAT(receiver.ReceivedIds(), ElementsAre(5, 16, 254, 28, 75, 45));
}

TEST_F(Upload, ErasingMayTakeAnyTimeAndIsToldOfOnceAfterTenSeconds) {
    // Replaces the receiver's prompt answer to the request with one that comes after ten minutes.
    receiver.On(75, [&](Bytes_t const&) { receiver.After(600'000, [&] { receiver.Reply(74, Hex("00 00")); }); });
    receiver.After(1000, [&] { receiver.Reply(114); });
    std::vector<std::int64_t> notices;
    FileSender_t sender(Link());
    sender.OnLongErase([&] { notices.push_back(usb.Now()); });
    // The braces matter: with Bytes_t() the line would declare a function.
    bin::stringstream empty(Bytes_t{});
    sender.Send(cRegion, 0, empty, progress);
    EXPECT_EQ(usb.Now(), 600'000);
    EXPECT_THAT(notices, ElementsAre(11'000));  // Ten seconds after the last packet heard, the one at 1 s.
    EXPECT_EQ(receiver.ReceivedIds().back(), 45);
}

TEST_F(Upload, OnlyTheRequestMayTakeAMinuteToGoOut) {
    // Counting starts at 0 and the opening takes two packets, so number 2 is the region request.
    receiver.FailFrom(2, Fault_t::Stuck);
    EXPECT_THROW(Send({}), glo::Timeout_t);
    EXPECT_EQ(usb.Now(), 60'000);
    // The minute was meant for one packet, and the link's own timeout must be as before.
    EXPECT_EQ(Link().Timeout(), 3000);
}

// An abort also shows its cause as a number: 0 for a failed read, 1 for an unexpected status, 2
// for a refused region. An exception of a type not listed here gets through and fails the test.
std::string Outcome(std::function<void()> const& upload) {
    try {
        upload();
        return "done";
    } catch (iol::Abort_t const& abort) {
        return "abort" + std::to_string(static_cast<int>(abort.Cause()));
    } catch (iol::BadFrame_t const&) {
        return "frame";
    } catch (iou::BadUsbDevice_t const&) {
        return "device";
    } catch (glo::Timeout_t const&) {
        return "timeout";
    } catch (glo::Terminate_t const&) {
        return "cancel";
    }
}

TEST(InterruptedUpload, EndsWithOneCompletionPacket) {
    // Each case has a function that plants the trouble, the word expected from Outcome and the
    // packet ids after the opening. AfterPacket counts from 0 with the two opening packets
    // included, so 2 is the request and 5 the third data packet. A cancelAt of 4 is reached with
    // the second chunk, since two updates come before the first.
    struct {
        void (*arrange)(Bench_t&);
        char const* outcome;
        std::vector<std::uint16_t> ids;
    } const cases[] = {
        {[](Bench_t&) {}, "abort0", {75, 36, 36, 36, 36, 45}},
        {[](Bench_t& b) { b.receiver.regionStatus = 11; }, "abort2", {75, 45}},
        {[](Bench_t& b) { b.receiver.regionStatus = 12; }, "frame", {75, 45}},
        {[](Bench_t& b) { b.receiver.regionStatus = 0xFFFF; }, "frame", {75, 45}},
        {[](Bench_t& b) { b.receiver.AfterPacket(5, [&] { b.receiver.Reply(74, Hex("00 00")); }); },
         "abort1",
         {75, 36, 36, 36, 45}},
        {[](Bench_t& b) { b.progress.cancelAt = 1; }, "cancel", {75, 45}},
        {[](Bench_t& b) { b.progress.cancelAt = 4; }, "cancel", {75, 36, 36, 45}},
        {[](Bench_t& b) { b.abortEvent.Set(); }, "cancel", {45}},
        {[](Bench_t& b) { b.receiver.AfterPacket(2, [&] { b.abortEvent.Set(); }); }, "cancel", {75, 45}},
        {[](Bench_t& b) { b.receiver.AfterPacket(3, [&] { b.abortEvent.Set(); }); }, "cancel", {75, 36, 45}},
    };
    for (auto const& [arrange, outcome, ids] : cases) {
        Bench_t bench;
        // Opens the link before the trouble is planted; an abort event set earlier would hit the
        // opening instead of the upload.
        bench.Link();
        arrange(bench);
        // Of the 201 bytes announced 200 exist. Four chunks of 48 go out, and the fifth read finds
        // 8 bytes instead of 9.
        EXPECT_EQ(Outcome([&] { bench.Send(Bytes_t(200), 1); }), outcome);  // One byte is missing.
        auto const received = bench.receiver.ReceivedIds();
        // The first two ids belong to the opening.
        EXPECT_EQ(std::vector(received.begin() + 2, received.end()), ids) << outcome;
        // The sender must have reset the event, or the next transfer would be cancelled too.
        EXPECT_FALSE(bench.abortEvent.Wait(0));
    }
}

TEST_F(Upload, WhenTheCompletionFailsTooTheFirstErrorIsReported) {
    receiver.regionStatus = 3;
    // Packet 2 is the request, which is refused, so packet 3 is the completion, and it finds the
    // device gone.
    receiver.FailFrom(3, Fault_t::Unplugged);
    EXPECT_EQ(test::Raised<iol::Abort_t>([&] { Send({}); }).Cause(), Cause_t::RegionRefused);
}

TEST(InterruptedUpload, EachFaultAtEachStepHasItsOutcome) {
    // Session, packet size, product, async off, region size, request, data, data, completion.
    // The last three are not answered, so a receiver that only cannot speak gets them all the same.
    struct {
        Fault_t fault;
        char const* outcomes;
    } const cases[] = {
        {Fault_t::Unplugged, "device device device device device device device device device"},
        {Fault_t::Refusing, "device device device device device device device device device"},
        {Fault_t::Stuck, "timeout timeout timeout timeout timeout timeout timeout timeout timeout"},
        {Fault_t::Silent, "timeout timeout timeout timeout timeout cancel done done done"},
        {Fault_t::Rubbish, "timeout frame frame frame frame frame done done done"},
    };
    // 60 bytes make chunks of 48 and 12, the two data steps in the list above.
    Bytes_t const bytes = RandomBytes(60, 2);
    for (auto const& [fault, outcomes] : cases) {
        std::istringstream words(outcomes);
        std::size_t step = 0;
        // The position of a word is the number of the step from which the fault acts.
        for (std::string expected; words >> expected; ++step) {
            SCOPED_TRACE(testing::Message() << "fault " << static_cast<int>(fault) << " at step " << step);
            Bench_t bench;
            bench.receiver.FailFrom(step, fault);
            // The wait for the region's status has no limit, so a silent receiver at the request
            // step would hold the test up forever. This cancel ends it.
            bench.receiver.After(120'000, [&] { bench.abortEvent.Set(); });  // The user's patience.
            EXPECT_EQ(Outcome([&] { bench.OpenChannelAndSend(bytes); }), expected);
            // With these two faults the receiver still hears, so the completion packet must have
            // ended its programming.
            if (fault == Fault_t::Silent || fault == Fault_t::Rubbish) {
                EXPECT_FALSE(bench.receiver.IsProgramming());
            }
            // A receiver that falls silent only after its status answer has still stored the whole
            // file.
            if (expected == "done") {
                EXPECT_EQ(bench.receiver.Regions().at(cRegion), bytes);
            }
        }
    }
}

}  // namespace
}  // namespace ioa
