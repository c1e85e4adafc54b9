/*
 * Runs the file transfers of Channel_t against a scripted receiver and compares the packets it got
 * and the files left on disk. Packet 89 is the request, 91 grants it with a number of packets, 90
 * carries a number byte and up to 254 bytes of data, and 92 reports an error. Answer scripts the
 * reply to a request, while the server tests queue the receiver's packets before the server
 * starts. TakeReceived empties the record, so each comparison sees one exchange.
 */
#include <filesystem>

#include "IOA_Channel.h"
#include "IOA_Vftp.h"
#include "Test_Expect.h"
#include "Test_Files.h"
#include "Test_WithReceiver.h"

namespace ioa {
namespace {

using test::Bytes_t;
using test::Hex;
using test::Packets_t;
using test::operator+;

constexpr char cGranted[] = "a0 86 01 00";  // 100,000 packets.

struct Vftp : testing::Test, test::WithReceiver_t {
    // The members exist by now, so this drops whatever was sent while the link and the channel
    // were set up.
    Vftp() { receiver.TakeReceived(); }

    void Answer(Packets_t const& packets) {
        // The packets are captured by copy because the handler runs long after Answer has
        // returned.
        receiver.On(89, [=, this](Bytes_t const&) {
            for (auto const& packet : packets) receiver.Reply(packet.id, packet.payload);
        });
    }

    void Receive() { channel.VftpRead({.fileName = L"MAPS"}, local); }
    void Send(Bytes_t const& content) {
        channel.VftpWrite({RootDir_t{2}, SubDir_t{3}, L"A"}, folder.Write(L"f", content));
    }

    // The server goes on waiting when the receiver falls silent, so the abort event has to end it.
    // Raising Terminate_t clears the event, which lets a test call this again.
    void ServeUntilCancelled() {
        receiver.After(60'000, [&] { abortEvent.Set(); });
        EXPECT_THROW(channel.VftpServer(folder / L"served"), glo::Terminate_t);
    }

    Channel_t channel{Link()};
    test::TempFolder_t const folder;
    // It is built from `folder` and must stay declared after it.
    std::wstring const local = folder / L"local";
};

TEST_F(Vftp, ReceivesUntilAShortPacketOrTheAnnouncedCount) {
    struct {
        Packets_t answer;
        char const* content;
    } const cases[] = {
        {{{91, Hex(cGranted)}, {90, Hex("07 aa*254")}, {90, Hex("07 bb")}, {114}, {90, Hex("09 cc*253")}},
         "aa*254 cc*253"},
        {{{114}, {91, Hex(cGranted)}, {90, Hex("ff aa")}, {90, Hex("00")}}, ""},
        {{{91, Hex("02 00 00 00")}, {90, Hex("00 aa*254")}, {90, Hex("01 bb*254")}}, "aa*254 bb*254"},
    };
    // A packet that repeats the last number is dropped, and ff counts as a repeat before the first
    // one, but a gap such as 07 to 09 is accepted. Fewer than 254 bytes end the transfer, as does
    // the announced count, here two full packets. Packet 114 is ignored.
    for (auto const& [answer, content] : cases) {
        Answer(answer);
        Receive();
        EXPECT_EQ(receiver.TakeReceived(), (Packets_t{{89, Hex("00 00 00 00 0a 00 'MAPS' 00")}}));
        EXPECT_EQ(test::ReadBytes(local), Hex(content));
    }
}

TEST_F(Vftp, AnErrorPacketEndsAReceive) {
    Answer({{92, Hex("02 00 00")}});
    EXPECT_EQ(test::Raised<VftpTransferError_t>([&] { Receive(); }).Message(), L"Code: 2");

    Answer({{91, Hex(cGranted)}, {90, Hex("00 aa*254")}, {92, Hex("05 00 'Busy' 00")}});
    EXPECT_EQ(test::Raised<VftpTransferError_t>([&] { Receive(); }).Message(), L"Code: 5, Busy");
    // Data that came before the error stay in the file.
    EXPECT_EQ(test::ReadBytes(local), Hex("aa*254"));
}

TEST_F(Vftp, OnlyNewDataKeepAReceiveAlive) {
    Answer({{91, Hex(cGranted)}});
    receiver.Every(2000, [&] { receiver.Reply(90, Hex("00 aa*254")); });
    receiver.Every(700, [&] { receiver.Reply(114); });
    EXPECT_THROW(Receive(), glo::Timeout_t);
    // The new data came at 2000 and the wait lasts 3000 from there. Neither the repeat at 4000 nor
    // the 114s prolong it.
    EXPECT_EQ(usb.Now(), 5000);
}

TEST_F(Vftp, ALocalFileThatFailsIsReported) {
    std::wstring const missing = folder / L"no/file";
    EXPECT_EQ(test::Raised<VftpLocalFileError_t>([&] { channel.VftpRead({}, missing); }).Path(), missing);
    EXPECT_THROW(channel.VftpWrite({}, missing), VftpLocalFileError_t);
    // The local file is opened before the request goes out, so the receiver hears nothing of
    // either failure.
    EXPECT_EQ(receiver.TakeReceived(), Packets_t());

    Answer({{91, Hex(cGranted)}, {90, Hex("00 aa*200")}});
    // Here the file can be opened, and the failure comes only with 200 bytes of data against a
    // limit of 100.
    test::FullDisk_t const disk(100);
    EXPECT_THROW(Receive(), VftpLocalFileError_t);
}

TEST_F(Vftp, SendsNumberedPacketsAndNoEndMarker) {
    // A grant of zero packets does not hold back a send: the contents below still go out whole.
    Answer({{91, Hex("00 00 00 00")}});
    for (auto const& [content, data] : {std::pair<char const*, Packets_t>{"", {}},
                                        {"aa*254 bb*46", {{90, Hex("00 aa*254")}, {90, Hex("01 bb*46")}}},
                                        {"aa*508", {{90, Hex("00 aa*254")}, {90, Hex("01 aa*254")}}}}) {
        Send(Hex(content));
        Packets_t expected{{89, Hex("01 00 02 00 03 00 'A' 00")}};
        expected.insert(expected.end(), data.begin(), data.end());
        EXPECT_EQ(receiver.TakeReceived(), expected);
    }

    // This takes 257 packets. The number is one byte, so after ff the last packet is 00 again,
    // with the one byte left over.
    Send(Bytes_t(256 * 254 + 1, 0xCC));
    EXPECT_EQ(receiver.Received().back().payload, Hex("00 cc"));
}

TEST_F(Vftp, ASendEndsWhenTheReceiverObjects) {
    Answer({{92, Hex("01 00 00")}});
    EXPECT_THROW(Send({}), VftpTransferError_t);
    Answer({{114}});
    EXPECT_THROW(Send({}), VftpInternalError_t);
    // With 1000 bytes there are four packets to send, so the error is met after the grant, while
    // data are on their way. That makes it an Abort_t and not a refused request.
    Answer({{91, Hex(cGranted)}, {92, Hex("03 00 00")}});
    EXPECT_EQ(test::Raised<iol::Abort_t>([&] { Send(Bytes_t(1000)); }).Cause(),
              iol::Abort_t::Cause_t::UnexpectedStatus);
}

TEST_F(Vftp, ServesReadsAndWritesUntilCancelledOrObjectedTo) {
    folder.Write(L"served/old", "text");
    // The seven bytes of 'written' are a short packet, which ends the write and lets the server go
    // on to the next request.
    receiver.Reply(89, Hex("01 00 00*4 'new' 00"));
    receiver.Reply(90, Hex("00 'written'"));
    receiver.Reply(89, Hex("00 00 00*4 'none' 00"));
    receiver.Reply(89, Hex("00 00 00*4 'old' 00"));
    ServeUntilCancelled();
    EXPECT_EQ(receiver.TakeReceived(),
              (Packets_t{{91, Hex(cGranted)}, {92, Hex("02 00 00")}, {91, Hex(cGranted)}, {90, Hex("00 'text'")}}));
    EXPECT_EQ(test::ReadText(folder / L"served/new"), "written");

    receiver.Reply(89, Hex("00 00 00*4 'old' 00"));
    // An error packet between transfers ends the server normally, with no exception and no abort
    // event.
    receiver.Reply(92, Hex("00 00 00"));
    channel.VftpServer(folder / L"served");
}

TEST_F(Vftp, ServesNothingOutsideItsFolder) {
    std::filesystem::path const secret = folder.Write(L"secret", "mine");
    folder.Write(L"served/sub/file", "deep");
    std::filesystem::create_symlink(secret, folder / L"served/link");
    // `local` does not exist in this test, so a write that followed this link would create a file
    // outside the folder.
    std::filesystem::create_symlink(local, folder / L"served/dangling");

    for (std::string const name : {"../secret", secret.c_str(), "sub/file", "link", "dangling", "sub", "..", ".", ""}) {
        for (char const* type : {"00 00", "01 00"})
            receiver.Reply(89, Hex(type) + Hex("00*4") + test::Bytes(name) + Hex("00"));
        ServeUntilCancelled();
        // Each name is asked for once to read and once to write, and gets codes 2 and 1 with no
        // grant. That includes sub/file, which does exist below the folder.
        EXPECT_EQ(receiver.TakeReceived(), (Packets_t{{92, Hex("02 00 00")}, {92, Hex("01 00 00")}})) << name;
    }
    EXPECT_EQ(test::ReadText(folder / L"secret"), "mine");
}

}  // namespace
}  // namespace ioa
