/*
 * Runs Channel_t against a simulated receiver whose replies are set up by command number or by
 * time, on a simulated clock. Open discards the opening traffic, so a later TakeReceived shows
 * only what the test itself caused. In the Hex notation, *n repeats a byte and quotes enclose
 * text. Numbers in the packets have their low byte first.
 */
#include "IOA_Almanac.h"
#include "IOA_Channel.h"
#include "IOA_ProductInventory.h"
#include "IOA_RegionPackets.h"
#include "Test_Expect.h"
#include "Test_WithReceiver.h"

namespace ioa {
namespace {

using test::Bytes_t;
using test::Hex;
using test::LittleEndian;
using test::Packets_t;
using test::operator+;

struct Channel : testing::Test, test::WithReceiver_t {
    Channel_t Open() {
        Channel_t channel(Link());
        receiver.TakeReceived();
        return channel;
    }

    void Answer(std::uint16_t command, Packets_t const& packets) {
        // The packets are captured by value, because the handler runs only when the command
        // arrives, after the caller's list is gone.
        receiver.OnCommand(command, [=, this] {
            for (auto const& packet : packets) receiver.Reply(packet.id, packet.payload);
        });
    }

    Progress_t progress;
};

TEST_F(Channel, OpeningLearnsTheProductAndCompletesItsList) {
    Channel_t const channel = Open();
    EXPECT_EQ(channel.ProductData().productId, 900);
    EXPECT_EQ(channel.ProductData().softwareVersion, 210);
    EXPECT_TRUE(channel.Protocols().SupportsRegionSizeQuery() && channel.Protocols().Contains({'A', 1}));
    // The check is that this does not throw.
    channel.CheckCommandProtocol();
}

TEST_F(Channel, AReceiverWithoutAListGetsOneFromTheTableAfterASecond) {
    receiver.capabilities = "";
    receiver.productId = 20;
    Channel_t const channel = Open();
    // The whole time spent is the one second of waiting for a list that does not come.
    EXPECT_EQ(usb.Now(), 1000);
    EXPECT_TRUE(channel.Protocols().Contains({'A', 11}));
    EXPECT_THROW(channel.CheckCommandProtocol(), Exception_t);

    receiver.productId = 900;
    // Product 900 has no entry in the table, so its list stays empty.
    EXPECT_TRUE(Open().Protocols().empty());
}

TEST_F(Channel, TheDisplayNameIsTheUnitsOrElseTheProducts) {
    EXPECT_EQ(Open().DisplayName(L""), L"Ridge 20");
    // With the default capabilities nothing is sent to find the name.
    EXPECT_EQ(receiver.TakeReceived(), Packets_t());

    receiver.capabilities = "A601";
    // The unit is asked but has no handler for it yet, so the product's name is used, with the
    // argument in brackets.
    EXPECT_EQ(Open().DisplayName(L"silent"), L"Ridge 20 (silent)");
    // Only a name that is not empty and has its closing zero counts. The second payload is empty
    // and the third lacks the zero.
    for (auto const& [payload, name] :
         {std::pair{"'Bo' 00", L"Bo"}, {"00", L"Ridge 20 (2)"}, {"'B'", L"Ridge 20 (2)"}}) {
        receiver.On(526, [this, reply = Hex(payload)](Bytes_t const&) { receiver.Reply(525, reply); });
        EXPECT_EQ(Open().DisplayName(L"2"), name);
    }
}

TEST_F(Channel, EachCommandGetsItsAnswer) {
    // Packet 114 comes ahead of the answer and must be skipped. In the answer 0c is month 12, 1f
    // day 31, ea 07 the year 0x07EA = 2026, 17 00 hour 23, 3b minute 59 and 3a second 58.
    Answer(5, {{114}, {14, Hex("0c 1f ea 07 17 00 3b 3a")}});
    Answer(14, {{38, Hex("01 02 03 04 ff*16")}});
    Answer(63, {{95, Hex("00*4 00 00 10 00 03")}});
    Answer(151, {{247, Hex("2e 00*33 'POI' 00")}});
    Answer(644, {{1501, Hex("01 02 03 04")}});
    Channel_t channel = Open();

    TimeData_t const time = channel.GetTimeData();
    EXPECT_EQ(std::tie(time.year, time.month, time.day, time.hour, time.minute, time.second),
              std::tuple(2026, 12, 31, 23, 59, 58));
    EXPECT_EQ(channel.GetUnitID(), 0x04030201U);

    ZmapRgnInfo_t maps;
    channel.GetZmapRgnInfo(maps);
    // The bytes 00 00 10 00 are 0x00100000, that is 1 << 20, and the 03 behind them is the status.
    EXPECT_EQ(std::tie(maps.mapSpace, maps.mapStatus), std::tuple(1U << 20, ZmapRgnInfo_t::MapStatus_t::NoMemory));

    ProductInventory_t inventory;
    channel.GetProductInventory(inventory);
    EXPECT_EQ(inventory.regions.at(0).description, L"POI");

    InitFixData_t fix;
    channel.GetInitFixData(fix);
    EXPECT_EQ(std::tie(fix.first, fix.second, fix.third), std::tuple(1, 2, 0x0403));

    receiver.TakeReceived();
    channel.SetTimeData(time);
    channel.SetUnitName(L"Zo\u00EB");
    EXPECT_EQ(receiver.TakeReceived(),
              (Packets_t{{14, Hex("0c 1f ea 07 17 00 3b 3a")}, {47, Hex("00 00")}, {525, Hex("'Zo' eb 00")}}));
}

TEST_F(Channel, ExtendedProductDataAreOptional) {
    Channel_t channel = Open();
    // No answer within a second gives an empty list, not an exception.
    EXPECT_TRUE(channel.ProductDataExt().strings.empty());
    EXPECT_EQ(usb.Now(), 1000);

    receiver.After(900, [&] { receiver.Reply(248, Hex("'a' 00 00 'b'")); });
    // An empty string between two zeros is kept, but 'b' has no closing zero and is dropped.
    EXPECT_THAT(channel.ProductDataExt().strings, testing::ElementsAre(L"a", L""));
}

TEST_F(Channel, OnlyAPositiveRegionSizeIsKnown) {
    Channel_t channel = Open();
    EXPECT_THROW(channel.GetRgnSize(256), glo::OutOfRange_t);
    EXPECT_THROW(channel.GetRgnChecksum(256, 0, progress), glo::OutOfRange_t);
    // Region 256 does not fit in one byte and is refused before anything is sent.
    EXPECT_EQ(receiver.TakeReceived(), Packets_t());

    // The last value does not fit in 32 bits, so it shows that the size is not cut short.
    for (std::int64_t const size : {INT64_MIN, -1L, 0L, 1L, 1L << 40}) {
        receiver.regionSize = size;
        auto const answer = channel.GetRgnSize(46);
        EXPECT_TRUE(size > 0 ? answer.Equal(size) : !answer.IsKnown()) << size;
    }
}

TEST_F(Channel, AChecksumMayTakeAsLongAsItMakesProgress) {
    Channel_t channel = Open();
    // These packets do not extend the wait of three seconds, but the progress packet at 2500 ms
    // does, so the answer at 5000 ms is still in time.
    receiver.Every(700, [&] { receiver.Reply(114); });
    receiver.After(2500, [&] { receiver.Reply(937, Hex("0a 00*16")); });
    receiver.After(5000, [&] { receiver.Reply(993, Hex("00*16 ef be ad de")); });
    EXPECT_EQ(channel.GetRgnChecksum(46, 258, progress), 0xDEADBEEF);
    // The size 258 is 0x0102 and goes out as eight bytes, 02 01 and six zeros.
    EXPECT_EQ(receiver.TakeReceived(), (Packets_t{{932, Hex("2e 00 e8 03 02 01 00*6")}}));
    EXPECT_EQ(std::pair(progress.Completed(), progress.Total()), std::pair(10U, 258U));

    EXPECT_THROW(channel.GetRgnChecksum(46, 258, progress), glo::Timeout_t);
    // The second query starts at 5000 ms, hears only packet 114 and gives up three seconds later.
    EXPECT_EQ(usb.Now(), 8000);

    // The leading 01 in place of 00 reports a failure.
    receiver.Reply(993, Hex("01 00*19"));
    EXPECT_THROW(channel.GetRgnChecksum(46, 258, progress), ChecksumFailed_t);
    // A progress of 1 << 32 does not fit in the 32-bit count.
    receiver.Reply(937, Hex("00*4 01 00*12"));
    EXPECT_THROW(channel.GetRgnChecksum(46, 258, progress), glo::OutOfRange_t);
}

TEST_F(Channel, AnAlmanacComesIntoItsSlotsAndGoesBackWhole) {
    receiver.capabilities = "A500 D551";
    // 1f is satellite 31 and 34 12 the week 0x1234. The 36 zeros are parameters 0 to 8 at four
    // bytes each, 00 00 c0 3f is 1.5 as parameter 9, and 07 the health.
    Bytes_t const record = Hex("1f 34 12 00*36 00 00 c0 3f 07");
    Answer(1, {{27, Hex("01 00")}, {31, record}, {12, Hex("01 00")}});
    Channel_t channel = Open();
    Almanac_t almanac(channel.Protocols());
    channel.GetAlmanac(almanac);
    EXPECT_EQ(std::tie(almanac[31].week, almanac[31].parameters[9], almanac[31].health), std::tuple(0x1234, 1.5F, 7));

    channel.SendAlmanac(almanac);
    Packets_t expected{{10, Hex("01 00")}, {27, Hex("20 00")}};
    // All 32 slots are sent, the empty ones as their slot number and 43 zeros, which makes 44
    // bytes like the full record.
    for (int slot = 0; slot < 31; ++slot) expected.push_back({31, LittleEndian(slot, 1) + Hex("00*43")});
    expected.insert(expected.end(), {{31, record}, {12, Hex("01 00")}});
    EXPECT_EQ(receiver.TakeReceived(), expected);

    receiver.capabilities = "A500 D500";
    // D500 records hold no satellite number and no health, so the second one, of week 6, lands in
    // slot 1 by its position.
    Answer(1, {{27, Hex("02 00")}, {31, Hex("05 00*41")}, {31, Hex("06 00*41")}, {12, Hex("01 00")}});
    Open().GetAlmanac(almanac);
    EXPECT_EQ(std::tie(almanac[1].satellite, almanac[1].week, almanac[1].hasHealth), std::tuple(1, 6, false));
}

TEST_F(Channel, ABadAlmanacIsAnErrorAndOnlyACancelAbortsIt) {
    Almanac_t almanac(Protocols_t("D500"));
    // The default list lacks the almanac protocol, so the call fails before any command goes out.
    EXPECT_THROW(Open().GetAlmanac(almanac), ProtocolNotSupportedException_t);
    EXPECT_EQ(receiver.TakeReceived(), Packets_t());

    receiver.capabilities = "A500 D550";
    // In turn: 33 records announced where 32 fit, satellite 32 where 31 is the last, satellite
    // 255, and an end packet that names command 7 instead of 1.
    Packets_t const answers[] = {
        {{27, Hex("21 00")}},
        {{27, Hex("01 00")}, {31, Hex("20 00*42")}},
        {{27, Hex("01 00")}, {31, Hex("ff 00*42")}},
        {{27, Hex("00 00")}, {12, Hex("07 00")}},
    };
    for (Packets_t const& answer : answers) {
        Answer(1, answer);
        EXPECT_THROW(Open().GetAlmanac(almanac), Exception_t);
        // Only the command itself was sent; no abort follows a bad answer.
        EXPECT_EQ(receiver.TakeReceived(), (Packets_t{{10, Hex("01 00")}}));
    }

    receiver.OnCommand(1, [&] { abortEvent.Set(); });
    EXPECT_THROW(Open().GetAlmanac(almanac), glo::Terminate_t);
    // After a cancel a second command packet follows, with the value 0, to abort the transfer.
    EXPECT_EQ(receiver.TakeReceived(), (Packets_t{{10, Hex("01 00")}, {10, Hex("00 00")}}));
}

}  // namespace
}  // namespace ioa
