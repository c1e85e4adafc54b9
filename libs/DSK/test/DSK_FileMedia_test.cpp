/*
 * Tests the medium that keeps an image in a file of the computer, first alone and then below a
 * whole disk. The main concern is the cancel event: a transfer is completed before the event is
 * heeded, and the exception uses the event up, which is why the tests set it again each time.
 */
#include "DSK_FileMedia.h"
#include "DSK_Testing.h"
#include "Test_Files.h"

namespace dsk {
namespace {

using mpl::FileMedia_t;

TEST(FileMedia, MovesTheDataAndThenHeedsTheCancel) {
    test::TempFolder_t const folder;
    thr::Event_t const cancel;
    EXPECT_THROW(FileMedia_t(folder / L"missing", false, cancel), fil::FileNotFound_t);

    FileMedia_t media(folder.Write(L"image", "abcd"), false, cancel);
    std::string buffer = "--";
    cancel.Set();
    EXPECT_THROW(media.Read(buffer.data(), 2), glo::Terminate_t);
    EXPECT_EQ(buffer, "ab");
    cancel.Set();
    // The read left the position at 2, so three bytes overwrite cd and lengthen the file to five.
    EXPECT_THROW(media.Write("XYZ", 3), glo::Terminate_t);
    media.Flush();
    EXPECT_EQ(test::ReadText(media.Name()), "abXYZ");

    // The forms with a prompt and a prompter open the same file the same way; neither is used.
    struct Prompter_t : MediaPrompterIntf_t {};
    EXPECT_THROW(FileMedia_t(folder / L"missing", false, L"Insert the card", cancel), fil::FileNotFound_t);
    EXPECT_THROW(FileMedia_t(folder / L"missing", true, L"", std::make_unique<Prompter_t>(), cancel),
                 fil::FileNotFound_t);
    FileMedia_t prompted(media.Name(), true, L"Insert the card", std::make_unique<Prompter_t>(), cancel);
    EXPECT_EQ(prompted.Size(), 5u);
    EXPECT_TRUE(prompted.IsReadOnly());
    EXPECT_EQ(FileMedia_t(media.Name(), false, L"", cancel).Name(), media.Name());

    FileMedia_t readOnly(media.Name(), true, cancel);
    // Seeking past the end is allowed; it is the read that then yields nothing.
    readOnly.Seek(9);
    EXPECT_EQ(readOnly.Read(buffer.data(), 2), 0u);
    EXPECT_FAILED_ASSERTION(readOnly.Write("x", 1));
}

TEST(FileMedia, ACancelOrAFullDiskReachesTheWriterOfTheImage) {
    test::TempFolder_t const folder;
    thr::Event_t const cancel;
    std::optional<Disk_t> disk;
    auto const start = [&] {
        disk.emplace(glo::MakeSmart<FileMedia_t>(folder.Write(L"image", ""), false, cancel), 4, Geometry_t(4, 16, 32));
        disk->CreatePartition(L"", {100, 0}, true)->Format(12);
        return disk->GetPartition(0)->RootDirectory();
    };

    File_t file(L"A", start(), Mode_t::Write);
    cancel.Set();
    // 5000 bytes take 10 blocks and the cache holds 4, so the write has to reach the medium, where
    // the cancel is noticed.
    EXPECT_THROW(file.Write(Bytes_t(5000).data(), 5000), glo::Terminate_t);
    file.Close();
    disk->Flush();
    cancel.Set();
    disk.reset();
    EXPECT_TRUE(cancel.Wait(0));  // It is left for whoever comes next.

    Put(start(), L"A", Bytes_t(5000));
    // The root's 12 blocks and the file's 10 need 22 * 512 = 11'264 bytes, more than this limit.
    test::FullDisk_t const full(11'000);
    EXPECT_THROW(disk->Flush(), fil::FileError_t);
}

}  // namespace
}  // namespace dsk
