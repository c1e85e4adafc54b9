/*
 * Sends a file of 10 KB, or the nothing of an empty VpiFile_t, to a plain folder, a card, a
 * mass-storage receiver and a simulated USB receiver. Afterwards the tests look at what lies
 * there, at the messages and at the system error. The source lies on another file system where
 * there is one, since a move within one file system and a copy between two take different ways.
 * Much of the checking is of failures: the old file must survive them, and no kept copy may be
 * left in the temporary folder.
 */
#include <cerrno>
#include <functional>

#include <sys/stat.h>

#include "GLO_Exception.h"
#include "POI_Fixture.h"
#include "POI_KeptCopy.h"
#include "POI_SendFunctions.h"
#include "Platform_Encoding.h"
#include "Platform_File.h"
#include "Platform_FileSystem.h"
#include "Test_SimulatedUsb.h"
#include "VDX_Gps.h"
#include "VDX_RemovableMedia.h"
#include "VDX_TaldexMassStorage.h"
#include "WIN_Exception.h"
#include "WIN_TempFile.h"

namespace poi {
namespace {

using testing::ElementsAre;
using testing::StartsWith;

class Sending : public FolderTest {
protected:
    // Writes the receiver's description anew; the tests do this before they make the receiver
    // object from the folder.
    void Describe(std::string const& locations) {
        mOut.Write(L"Taldex/TaldexDevice.XML",
                   "<Device xmlns='http://www.taldex.example/xmlschemas/TaldexDevice/v2'>"
                   "<DisplayName>Ridge 40</DisplayName>" +
                       locations + "</Device>");
    }

    test::Bytes_t const mContent = test::RandomBytes(10'240, 1);
    // A card is mostly another file system, to which the file is copied.
    test::TempFolder_t const mElsewhere{test::OtherFileSystem()};
    // Initialised from the two members above, which must therefore stay declared before it.
    std::wstring const mFile = mElsewhere.Write(L"file", mContent);
};

TEST_F(Sending, OnOneFileSystemTheFileMovesThereWithTheModeOfTheOldOrOfANewFile) {
    // With this mask a new file gets 0666 less 027, which is 0640. The sent file has 0600, so
    // neither expected mode can come from it.
    mode_t const mask = umask(027);
    struct {
        char const* old;
        mode_t oldMode, mode;
    } const cases[] = {{nullptr, 0, 0640}, {"old", 0604, 0604}};
    for (auto const& [old, oldMode, mode] : cases) {
        SCOPED_TRACE(mode);
        // The mode is set after writing, as the mask would turn 0604 into 0600 on creation.
        if (old) chmod(platform::ToNative(mOut.Write(L"POI.VPI", old)).c_str(), oldMode);
        std::wstring const file = mFolder.Write(L"file", mContent);
        chmod(platform::ToNative(file).c_str(), 0600);
        {
            test::FreeSpace_t const space(0);  // Moving needs no room.
            EXPECT_TRUE(Send(file, mOut.Path()));
        }
        EXPECT_FALSE(platform::Exists(file));
        EXPECT_EQ(test::ReadBytes(mOut / L"POI.VPI"), mContent);
        struct stat status {};
        ASSERT_EQ(stat(platform::ToNative(mOut / L"POI.VPI").c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode);
        EXPECT_THAT(mOut.Files(), ElementsAre(L"POI.VPI"));
    }
    // The mask belongs to the process, and later tests would inherit it.
    umask(mask);
}

TEST_F(Sending, ACardHasItsFileInTheMakersFolder) {
    vdx::RemovableMedia_t const card(mOut.Path());
    EXPECT_TRUE(Send(mFile, card));
    EXPECT_EQ(test::ReadBytes(mOut / L"Taldex/POI/POI.VPI"), mContent);
    // A builder without points sends an empty file over the old one; it does not delete it.
    EXPECT_TRUE(VpiFile_t().Send(card));
    EXPECT_EQ(test::ReadText(mOut / L"Taldex/POI/POI.VPI"), "");
    EXPECT_THAT(mOut.Files(), ElementsAre(L"Taldex/POI/POI.VPI"));
}

TEST_F(Sending, AMassStorageReceiverSaysWhereItsFileGoes) {
    // Without a location for the points, the receiver gives no place to put them, and sending
    // fails.
    Describe("");
    EXPECT_FALSE(Send(mFile, vdx::TaldexMassStorage_t(mOut.Path())));

    Describe("<Location dataType='CustomPOI' format='VPI0.0' direction='ToUnit' path='Data/Points'/>");
    vdx::TaldexMassStorage_t const receiver(mOut.Path());
    EXPECT_TRUE(Send(mFile, receiver));
    EXPECT_EQ(test::ReadBytes(mOut / L"Data/Points/poi.vpi"), mContent);
    EXPECT_TRUE(VpiFile_t().Send(receiver));
    EXPECT_EQ(test::ReadText(mOut / L"Data/Points/poi.vpi"), "");
    EXPECT_EQ(GetSuccessStr(receiver, 1),
              L"Congratulations! You have succesfully installed 1 Points of Interest on your Ridge 40.");
}

// Where only one fits, the old file makes room, and comes back when the new one fails.
TEST_F(Sending, TheOldFileIsGivenUpOnlyWhenBothDoNotFit) {
    // On a single file system the file would be moved, and neither free space nor a full disk
    // would come into play.
    if (test::OtherFileSystem().empty()) GTEST_SKIP() << "No other file system to copy to";
    std::string const old(1024, 'o');
    // The new file has 10,240 bytes and the old one 1,024. With 9,217 free, giving up the old one
    // makes 10,241, one more than needed, and the file goes; with 9,216 it makes exactly 10,240,
    // which is refused. That refusal gives the one message, where both sizes come out as 10 KB.
    // The first two cases have the disk fill at 5,000 bytes, halfway through the copy.
    struct {
        std::uint64_t free;
        bool failsMidway, isSent;
    } const cases[] = {{10'241, true, false}, {10'240, true, false}, {9'217, false, true}, {9'216, false, false}};
    for (auto const& [free, failsMidway, isSent] : cases) {
        SCOPED_TRACE(free);
        mOut.Write(L"POI.VPI", old);
        int systemError = 0;
        {
            // The limits end with this block, before the folder is checked and the next case
            // writes its old file.
            test::FreeSpace_t const space(free);
            test::FullDisk_t const disk(failsMidway ? 5000 : 50'000);
            EXPECT_EQ(Send(mFile, mOut.Path(), {}, nullptr, &systemError), isSent);
        }
        EXPECT_EQ(systemError, failsMidway ? EFBIG : 0);
        EXPECT_THAT(mOut.Files(), ElementsAre(L"POI.VPI"));
        EXPECT_EQ(test::ReadBytes(mOut / L"POI.VPI"), isSent ? mContent : test::Bytes(old));
        EXPECT_THAT(platform::ListFolder(win::TempPath()), testing::Optional(ElementsAre()));  // No copy is left.
    }
    EXPECT_THAT(
        mUser.messages,
        ElementsAre(
            L"To successfully perform this transfer, 10 KB must be free on your card.  It appears that "
            L"the card only has 10 KB free space, however.\n\nPlease free up some space on the card and try again."));
}

// A cancel while the new file is copied puts back the old one that made room for it.
TEST_F(Sending, ACancelAfterTheOldFileMadeRoomPutsItBack) {
    if (test::OtherFileSystem().empty()) GTEST_SKIP() << "No other file system to copy to";
    std::wstring const big = mElsewhere.Write(L"big", test::RandomBytes(600'000, 2));  // Copied in three chunks.
    mOut.Write(L"POI.VPI", "old");
    struct Cancelling_t final : Progress_t {
        explicit Cancelling_t(thr::Event_t const& event) : cancel(event) {}
        void Update() const override {
            // Sets the event after the first chunk, so that the cancel falls between chunks, with
            // the old file already gone from its place.
            if (Phase() == Phase_t::Copying && Completed() > 0) cancel.Set();
        }
        thr::Event_t const& cancel;
    };
    thr::Event_t const cancel;
    Cancelling_t progress(cancel);
    // 600,000 free bytes are exactly the new file's size, which is not enough; the three bytes of
    // the old file tip it over.
    test::FreeSpace_t const space(600'000);  // Only without the old file.
    EXPECT_THROW(Send(big, mOut.Path(), cancel, &progress), glo::Terminate_t);
    EXPECT_THAT(mOut.Files(), ElementsAre(L"POI.VPI"));
    EXPECT_EQ(test::ReadText(mOut / L"POI.VPI"), "old");
}

// The copy of a load that still runs is its own: settling leaves it, and its place, alone.
TEST_F(Sending, AKeptCopyInUseIsNotSettled) {
    std::wstring const place = mOut.Write(L"POI.VPI", "old");
    {
        KeptCopy_t const copy(place);
        // Takes the original away, as a load does to make room; the copy is then the one place
        // that still has the text.
        ASSERT_TRUE(platform::Unlink(place));
        EXPECT_THAT(SettleKeptCopies(), ElementsAre());
        EXPECT_EQ(test::ReadText(copy.Path()), "old");
        EXPECT_THAT(mOut.Files(), ElementsAre());
    }
    EXPECT_THAT(platform::ListFolder(win::TempPath()), testing::Optional(ElementsAre()));  // Nor is it left.
}

TEST_F(Sending, WhatCannotBeDeliveredFails) {
    // Makes POI.VPI a folder with something in it, which a file cannot replace.
    mOut.Write(L"POI.VPI/kept", "");
    EXPECT_FALSE(Send(mFile, mOut.Path()));
    // A path below a regular file, where no folder can be.
    EXPECT_FALSE(Send(mFile, mFile + L"/below"));
    EXPECT_FALSE(SavePoi(mFolder / L"missing", mOut / L"copy"));
    EXPECT_THAT(mOut.Files(), ElementsAre(L"POI.VPI/kept"));

    struct Other_t : vdx::Device_t {
        std::wstring DisplayName() const override { return L"other"; }
    };
    EXPECT_FALSE(Send(mFile, Other_t()));
    EXPECT_THAT(mUser.messages, ElementsAre(L"This version of Quillmark does not support the selected device."));
}

// A name too long to look at: an entry that may be there, of no known size.
TEST_F(Sending, ADestinationThatCannotBeLookedAtIsNoEmptyFile) {
    test::FreeSpace_t const space(1);
    EXPECT_FALSE(SavePoi(mFile, mOut / std::wstring(300, L'n')));
    EXPECT_THAT(mUser.messages, ElementsAre());  // Not that the card is full, which its size would not tell.
}

// The order of the members matters: mGps is made from the plugged-in receiver and the event, so it
// comes last and is destroyed first.
class SendingOverUsb : public Sending {
protected:
    static constexpr std::uint16_t mcRegionData = 36;
    static constexpr std::uint16_t mcRegionStatus = 74;
    static constexpr std::uint16_t mcRegionRequest = 75;

    test::Receiver_t mReceiver;
    test::SimulatedUsb_t mUsb;
    thr::Event_t const mCancel;
    vdx::UsbGps_t const mGps{mUsb.Plug(mReceiver), mCancel};
};

TEST_F(SendingOverUsb, FillsAndEmptiesRegion46) {
    // A region of exactly the file's size is enough; a later test has one byte less refused.
    mReceiver.regionSize = std::ssize(mContent);
    EXPECT_TRUE(Send(mFile, mGps));
    EXPECT_EQ(mReceiver.Regions().at(46), mContent);
    EXPECT_TRUE(VpiFile_t().Send(mGps));
    // Emptying leaves the region there with no bytes in it.
    EXPECT_THAT(mReceiver.Regions().at(46), ElementsAre());
    EXPECT_FALSE(mReceiver.IsProgramming());
    EXPECT_EQ(test::Raised<win::FileError_t>([&] { Send(mFolder / L"missing", mGps); }).SystemError(), ENOENT);
}

// Neither missing nor empty, so not sent as if it were: the error has the path and the reason.
TEST_F(SendingOverUsb, AFileThatCannotBeLookedAtIsNotSent) {
    std::wstring const tooLong = mFolder / std::wstring(300, L'n');
    // Both ways of sending must throw, as a plain false would lose the path and the reason.
    for (auto const& send : {std::function<bool()>([&] { return Send(tooLong, mGps); }),
                             std::function<bool()>([&] { return Send(tooLong, mOut.Path()); })}) {
        win::FileError_t const error = test::Raised<win::FileError_t>(send);
        EXPECT_EQ(error.Path(), tooLong);
        EXPECT_EQ(error.SystemError(), ENAMETOOLONG);
    }
    EXPECT_FALSE(mReceiver.Regions().contains(46));
}

TEST_F(SendingOverUsb, ChecksTheSizeWhereTheReceiverTellsIt) {
    mReceiver.regionSize = std::ssize(mContent) - 1;
    EXPECT_FALSE(Send(mFile, mGps));
    EXPECT_THAT(mUser.messages, ElementsAre(StartsWith(L"There is not enough space on the GPS")));
    // The size is checked before anything is written.
    EXPECT_TRUE(mReceiver.Regions().empty());

    // The region is still a byte too small, but with these capabilities the size is not checked,
    // and the file is sent.
    mReceiver.capabilities = "P000 L001 A010";
    EXPECT_TRUE(Send(mFile, mGps));
}

TEST_F(SendingOverUsb, EachFailureHasItsMessage) {
    // The three failures come at successive stages: the region is refused, then the data, then the
    // receiver is gone. Each gives one message, in that order.
    mReceiver.regionStatus = 1;
    EXPECT_FALSE(Send(mFile, mGps));
    mReceiver.regionStatus = 0;
    mReceiver.On(mcRegionData, [&](auto const&) { mReceiver.Reply(mcRegionStatus, Hex("01 00")); });
    EXPECT_FALSE(Send(mFile, mGps));
    mReceiver.Unplug();
    int systemError = 0;
    EXPECT_FALSE(Send(mFile, mGps, {}, nullptr, &systemError));
    EXPECT_EQ(systemError, ENODEV);  // A receiver that is gone is a cause that the system gives.
    EXPECT_THAT(mUser.messages, ElementsAre(StartsWith(L"The GPS is unable to program the requested memory region.\n"),
                                            StartsWith(L"The GPS has returned an error status while receiving data"),
                                            StartsWith(L"There was an error communicating with your device.\n")));
}

TEST_F(SendingOverUsb, ACancelEndsTheWaitForASilentReceiver) {
    // Replaces the answer to the request, so the receiver stays silent until the cancel comes. By
    // then the user has been told about the erasing.
    mReceiver.On(mcRegionRequest, [&](auto const&) { mReceiver.After(600'000, [&] { mCancel.Set(); }); });
    EXPECT_THROW(Send(mFile, mGps, mCancel), glo::Terminate_t);
    EXPECT_THAT(mUser.messages, ElementsAre(testing::StartsWith(L"The receiver is erasing its memory")));
}

}  // namespace
}  // namespace poi
