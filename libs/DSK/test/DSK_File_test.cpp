/*
 * Tests single files of an image: who may open them together, where positions may go, what closing
 * writes, the window that GetBuffer gives, the streams on top and the copying to and from the
 * computer's files. Several tests set a hook on the medium to fail at a chosen moment, and for
 * that the block concerned must not be in the cache already.
 */
#include "DSK_FileBufStream.h"
#include "DSK_Testing.h"
#include "Test_Files.h"

namespace dsk {
namespace {

using test::RandomBytes;

TEST(File, HasManyReadersOrOneWriter) {
    Image_t image;
    EXPECT_THROW(File_t(L"A", image.Root(), Mode_t::Read), fil::FileNotFound_t);
    File_t writer(L"A", image.Root(), Mode_t::Write);
    EXPECT_THROW(File_t(L"A", image.Root(), Mode_t::Read), fil::FileIsOpen_t);
    writer.Close();
    EXPECT_THROW(writer.Size(), fil::FileNotOpen_t);
    EXPECT_THROW(writer.Open(Mode_t::Read), fil::BadFile_t);

    File_t first(L"A", image.Root(), Mode_t::Read), second(L"A", image.Root(), Mode_t::Read);
    EXPECT_THROW(first.Write("x", 1), fil::BadFile_t);
    EXPECT_THROW(first.Truncate(), fil::BadFile_t);
    first.Close();
    // The second reader is still open, so closing the first does not make room for a writer.
    EXPECT_THROW(File_t(L"A", image.Root(), Mode_t::Append), fil::FileIsOpen_t);
}

TEST(File, KeepsItsImageAlive) {
    Image_t image;
    image.Reopen();
    {
        auto disk = glo::MakeSmart<Disk_t>(image.media, 4);
        File_t file(L"A", disk->GetPartition(0)->RootDirectory(), Mode_t::Write, disk);
        // From here on the file holds the last reference to the disk, which has to last until the
        // file is closed at the end of the scope.
        disk = nullptr;
        file.Write("x", 1);
    }
    EXPECT_EQ(ContentOf(image.Root()), (Content_t{{L"A", {'x'}}}));
}

TEST(File, APositionPastTheEndIsAnError) {
    Image_t image;
    Put(image.Root(), L"A", Bytes_t(100));
    File_t file(L"A", image.Root(), Mode_t::Append);
    EXPECT_TRUE(file.EndOfFile());
    EXPECT_THROW(file.AbsoluteSeek(101), fil::BadFilePosition_t);
    EXPECT_THROW(file.RelativeSeek(1), fil::BadFilePosition_t);
    EXPECT_THROW(file.RelativeSeek(-101), fil::BadFilePosition_t);

    char buffer[10];
    // The refused seeks left the position at 100, so this leads to 95. The read of 10 then fails
    // but still moves the position to 105, past the end.
    file.RelativeSeek(-5);
    EXPECT_EQ(test::Raised<fil::BadFilePosition_t>([&] { file.Read(buffer, 10); }).Offset(), 105u);
    EXPECT_EQ(file.CurrentPosition(), 105u);
    EXPECT_THROW(file.Truncate(), fil::BadFilePosition_t);

    file.AbsoluteSeek(50);
    // In 32 bits, 50 + UINT32_MAX - 10 wraps round to 39, which would look like a position inside
    // the file.
    EXPECT_THROW(file.Read(buffer, UINT32_MAX - 10), fil::BadFilePosition_t);
    file.AbsoluteSeek(50);
    EXPECT_THROW(file.Write(buffer, UINT32_MAX - 10), fil::BadFilePosition_t);
    EXPECT_EQ(file.Size(), 100u);
}

TEST(File, ACutWithinTheLastBlockIsRecordedAndErased) {
    Image_t image;
    Put(image.Root(), L"A", Bytes_t(100, 'a'));
    File_t file(L"A", image.Root(), Mode_t::Write);
    file.AbsoluteSeek(3);
    file.Truncate();
    file.Close();
    // Opening for writing keeps the content, so the cut leaves three bytes, and the other 509 of
    // the block are erased to 0xFF.
    EXPECT_EQ(Slice(image.Reopen(), 16 * 512, 512), Hex("'aaa' ff*509"));
    EXPECT_EQ(ContentOf(image.Root()), (Content_t{{L"A", Hex("'aaa'")}}));
}

TEST(File, ASecondRecordWithoutRoomFailsTheCloseAndSparesTheOthers) {
    Image_t image({300, 0}, 11);
    Put(image.Root(), L"B", {1});
    // The root's 11 blocks have 8 leading sectors and room for three records: its own, B's and one
    // for A. 241 blocks need a second record for A, and B's content already occupies the block
    // into which the root would grow.
    EXPECT_THROW(Put(image.Root(), L"A", Bytes_t(241 * 512)), RootDirFull_t);
    EXPECT_THROW(image.disk->Flush(), RootDirFull_t);
    image.Reopen();
    EXPECT_EQ(ContentOf(image.Root()), (Content_t{{L"B", {1}}}));
}

TEST(File, TheWindowIsAnAlignedSector) {
    Image_t image({100, 0}, 16, 1);
    Bytes_t const bytes = RandomBytes(700, 1);
    Put(image.Root(), L"A", bytes);
    File_t file(L"A", image.Root(), Mode_t::Read);
    std::uint8_t const* data = nullptr;
    std::uint32_t upToPosition = 0;
    // The window runs from the position to the end of its sector or of the file: 512 - 10 = 502,
    // 700 - 699 = 1 and 700 - 512 = 188. The second result counts the bytes from the sector's
    // start up to and including the position, 11 for position 10.
    for (auto const& [position, count] : {std::pair{10u, 502u}, {699u, 1u}, {512u, 188u}}) {
        file.AbsoluteSeek(position);
        ASSERT_EQ(file.GetBuffer(&data, &upToPosition), count);
        EXPECT_EQ(Bytes_t(data, data + count), Slice(bytes, position, count));
        EXPECT_EQ(upToPosition, position % 512 + 1);
        EXPECT_EQ(file.CurrentPosition(), position);
    }
    EXPECT_THROW(file.Read(Bytes_t(600).data(), 600), fil::BadFilePosition_t);
    // The failed read went past the end, where the window is empty.
    EXPECT_EQ(file.GetBuffer(&data, nullptr), 0u);

    // The cache holds one block, the file's second at this point, so going back to 0 forces a read
    // and lets the hooks run. An ordinary file error then shows as an empty window, while an
    // unavailable medium and a cancel are passed on.
    file.AbsoluteSeek(0);
    image.media->beforeRead = [] { throw fil::FileError_t(L""); };
    EXPECT_EQ(file.GetBuffer(&data, nullptr), 0u);
    image.media->beforeRead = [] { throw fil::MediaUnavailable_t(L""); };
    EXPECT_THROW(file.GetBuffer(&data, nullptr), fil::MediaUnavailable_t);
    image.media->beforeRead = [] { throw glo::Terminate_t(); };
    EXPECT_THROW(file.GetBuffer(&data, nullptr), glo::Terminate_t);
}

TEST(File, StreamsStayWithinIt) {
    Image_t image;
    FileBuffer_t& file = *image.Root()->CreateFileBuffer(L"A", false);
    file.Open(FileBuffer_t::AccessMode_t::Write);
    OFileBufStream_t out(file, 0);
    // The content becomes 01 09 03 04 05. With five bytes, 6 is the first position that seekp
    // refuses.
    out.write(Hex("01 02 03 04 05")).seekp(1).put(9);
    EXPECT_EQ(out.tellp(), 2);
    EXPECT_FALSE(out.seekp(6));

    IFileBufStream_t in(file, 1);
    std::uint16_t word = 0;
    EXPECT_EQ(in.peek(), 9);
    // Starting at 1, this skips 09 and 03 and reads 04 05 as 0x0504, low byte first. The end is
    // reported as soon as the last byte is taken, although the reading succeeded.
    EXPECT_TRUE(in.ignore(2) >> word);
    EXPECT_EQ(word, 0x0504);
    EXPECT_TRUE(in.eof());
    EXPECT_TRUE(in.seekg(4).good());
    EXPECT_FALSE(in >> word);
    // The failed reading of two bytes did not consume the one that was left.
    EXPECT_EQ(in.RemainingSize(), 1u);
}

TEST(CopyFile, ReplacesTheWholeContentBothWays) {
    test::TempFolder_t const folder;
    Image_t image({100, 2}, 4);
    // The sizes fall and the file stays the same, so each later copy has to cut off the rest of
    // the longer one before it.
    for (std::size_t const size : {140'000, 65'536, 5000, 0}) {
        Bytes_t const bytes = RandomBytes(size, 1);
        File_t file(L"A", image.Root(), Mode_t::Append);
        CopyFile(folder.Write(L"in", bytes), file);
        CopyFile(file, folder / L"out");
        EXPECT_TRUE(test::ReadBytes(folder / L"out") == bytes) << size;
    }
}

TEST(CopyFile, AFailureOfTheComputersFileIsAnError) {
    test::TempFolder_t const folder;
    Image_t image({1000, 0});
    File_t file(L"A", image.Root(), Mode_t::Write);
    EXPECT_THROW(CopyFile(folder / L"missing", file), glo::FileError_t);
    EXPECT_THROW(CopyFile(file, folder / L"missing/out"), glo::FileError_t);

    std::wstring const path = folder.Write(L"in", Bytes_t(100'000));
    // The first write to the image empties the source while it is being copied, so fewer bytes
    // arrive than its size promised.
    image.media->beforeWrite = [&] { test::WriteFile(path, ""); };
    EXPECT_THROW(CopyFile(path, file), glo::FileError_t);
    image.media->beforeWrite = nullptr;

    test::FullDisk_t const full(1000);
    EXPECT_THROW(CopyFile(file, folder / L"out"), glo::FileError_t);
}

}  // namespace
}  // namespace dsk
