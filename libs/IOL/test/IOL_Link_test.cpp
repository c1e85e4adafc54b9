/*
 * Checks the frame dump, the field packets and the packet loop of Link_t without a device.
 * SlowLink_t replaces both the frame source and the clock, so time-outs are tested without
 * waiting.
 */
#include <deque>
#include <sstream>

#include "IOL_Fields.h"
#include "IOL_Link.h"
#include "Test_Bytes.h"
#include "Test_Expect.h"

namespace iol {
namespace {

using test::Hex;

struct Sample_t : FieldPacket_t<Sample_t, 7> {
    static void Fields(auto& self, auto& io) { io.AtMost(self.code, 3).Reserved(2)(self.text).Rest(self.rest); }

    std::uint16_t code = 1;
    std::wstring text = L"old";
    std::vector<std::uint8_t> rest;
};

// Each frame takes a second to come.
struct SlowLink_t : Link_t {
    SlowLink_t() : Link_t({}, 2500) {}

    void SendFrameWithTimeout(Frame_t const&, std::int32_t) override {}
    glo::Optional_t<Frame_t> PollFrame() override { return {}; }
    Deadline_t Now() const override { return now; }

    // Never times out by itself: an empty queue yields id 99, which no test wants, so only the
    // deadline in GetPacket can end the loop.
    Frame_t GetFrameWithTimeout(std::int32_t) override {
        now += 1000;
        if (coming.empty()) return Frame_t(99);
        Frame_t const next = coming.front();
        coming.pop_front();
        return next;
    }

    std::deque<Frame_t> coming;
    Deadline_t now = 0;
};

TEST(Frame, ShowsItsIdAndADump) {
    auto const text = [](Frame_t const& frame) {
        std::wostringstream out;
        frame.Write(out);
        return out.str();
    };
    EXPECT_EQ(text(Frame_t(74)), L"Frame: (ID,DATA)\nID: 74\n  \n");
    // Two of sixteen columns are filled; the other 14 are padded with three blanks each, and 0a
    // shows as a dot.
    EXPECT_EQ(text(Frame_t(255, Hex("'A' 0a"))),
              L"Frame: (ID,DATA)\nID: 255\n0000: 41 0a " + std::wstring(14 * 3, L' ') + L"  A.\n");
}

TEST(FieldPacket, OneDescriptionReadsAndWrites) {
    Sample_t packet;
    packet.AcceptFrame(Frame_t(7, Hex("03 00 ff ff 'caf' e9 00 01 02")));
    EXPECT_EQ(packet.text, L"caf\u00E9");
    // The reserved ff ff was skipped on reading and is written back as zeros.
    EXPECT_EQ(packet.ProduceFrame().Payload(), Hex("03 00 00 00 'caf' e9 00 01 02"));

    packet.AcceptFrame(Frame_t(7, Hex("00*5")));
    // The five zeros are code, reserved bytes and the end of an empty text, so nothing is left for
    // rest and its old 01 02 must go.
    EXPECT_TRUE(packet.rest.empty());
    EXPECT_FAILED_ASSERTION(packet.AcceptFrame(Frame_t(8, Hex("00*5"))));
}

TEST(FieldPacket, RefusesShortPayloadsAndValuesOutOfRange) {
    // In turn: no code, half a code, one reserved byte of two, a text without its closing zero,
    // and a code above 3.
    for (char const* payload : {"", "01", "01 00 00", "01 00 00 00 'open'", "04 00 00 00 00"}) {
        Sample_t packet;
        auto const error = test::Raised<BadFrame_t>([&] { packet.AcceptFrame(Frame_t(7, Hex(payload))); });
        EXPECT_TRUE(error.Message().starts_with(L"Frame: (ID,DATA)\nID: 7\n")) << payload;
        EXPECT_EQ(packet.code, 1) << payload;
    }
}

TEST(Link, TheFirstPacketOfAnIdTakesTheFrameAndOtherFramesAreLost) {
    SlowLink_t link;
    link.coming = {Frame_t(5), Frame_t(7, Hex("02 00*4"))};
    Packet_t other(6);
    Sample_t first;
    Sample_t second;
    Link_t::Packets_t const packets{&other, &first, &second};
    EXPECT_EQ(link.GetPacket(packets), packets.begin() + 1);
    EXPECT_EQ(first.code, 2);
    EXPECT_EQ(second.code, 1);
    EXPECT_FAILED_ASSERTION(link.GetPacket(Link_t::Packets_t{}));
}

TEST(Link, UnwantedFramesEndInATimeOutUnlessThereIsNoLimit) {
    SlowLink_t link;
    Packet_t wanted(6);
    EXPECT_THROW(link.GetPacket(wanted), glo::Timeout_t);
    // The limit is 2500: frames at 1000 and 2000 leave time for another, the one at 3000 does not.
    EXPECT_EQ(link.now, 3000);

    link.coming.assign(100, Frame_t(5));
    link.coming.emplace_back(6);
    link.GetPacket(wanted, thr::gcWaitForever);
    EXPECT_TRUE(link.coming.empty());
}

}  // namespace
}  // namespace iol
