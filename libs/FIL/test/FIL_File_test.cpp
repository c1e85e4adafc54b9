#include <filesystem>
#include <random>

#include "FIL_File.h"
#include "THR_Progress.h"
#include "Test_Expect.h"
#include "Test_Files.h"

namespace fil {
namespace {

using enum FileIntf_t::OpenFor_t;

class DiskFile : public testing::Test {
protected:
    test::TempFolder_t mFolder;
    test::Bytes_t const mContent = test::RandomBytes(1300, 1);
    std::wstring const mPath = mFolder.Write(L"caf\u00E9 \U0001F600", mContent);
};

TEST_F(DiskFile, TheModeDecidesSizeAndPosition) {
    struct {
        FileIntf_t::OpenFor_t mode;
        std::uint32_t size, position;
    } const cases[] = {
        {Read, 1300, 0}, {Update, 1300, 0}, {Append, 1300, 1300}, {AppendUpdate, 1300, 1300}, {Write, 0, 0},
    };
    for (auto const& [mode, size, position] : cases) {
        File_t const file(mPath, mode);
        EXPECT_EQ(file.Size(), size);
        EXPECT_EQ(file.CurrentPosition(), position);
    }
    EXPECT_FAILED_ASSERTION(File_t(mPath, FileIntf_t::OpenFor_t{6}));
}

TEST_F(DiskFile, RefusesWhatItCannotServe) {
    EXPECT_EQ(test::Raised<FileNotFound_t>([&] { File_t(L"missing", mFolder.Path(), Read); }).Message(),
              mFolder / L"missing");
    EXPECT_THROW(File_t(mFolder.Path(), Read), FileNotFound_t);
    EXPECT_THROW(File_t().Size(), FileError_t);
    EXPECT_THROW(File_t(mPath, Read).Write("x", 1), FileError_t);
    EXPECT_THROW(File_t(mPath, Read).RelativeSeek(-1), FileError_t);

    std::wstring const huge = mFolder.Write(L"huge", "");
    std::filesystem::resize_file(huge, 1ULL << 32);
    EXPECT_THROW(File_t(huge, Read), FileError_t);

    File_t file(huge, Write);
    file.AbsoluteSeek(UINT32_MAX - 1);
    EXPECT_THROW(file.Write("ab", 2), FileError_t);
}

TEST_F(DiskFile, RandomReadsAndWritesAgreeWithAVector) {
    std::mt19937 random(7);
    test::Bytes_t const source = test::RandomBytes(400'000, 2);
    test::Bytes_t model = mContent;
    File_t file(mPath, Update);
    for (int step = 0; step < 2000; ++step) {
        if (random() % 2)
            file.AbsoluteSeek(static_cast<std::uint32_t>(random() % std::min<std::size_t>(model.size() + 9, 600'000)));
        std::size_t const at = file.CurrentPosition();
        auto const count = static_cast<std::uint32_t>(1 + random() % (step % 50 == 0 ? 390'000 : 900));
        if (random() % 3) {
            file.Write(&source[step], count);
            model.resize(std::max(model.size(), at + count));
            std::copy_n(&source[step], count, &model[at]);
        } else {
            test::Bytes_t read(count);
            read.resize(file.Read(read.data(), count));
            ASSERT_EQ(read, test::Bytes_t(model.begin() + std::min(at, model.size()),
                                          model.begin() + std::min(at + count, model.size())));
        }
        ASSERT_EQ(file.Size(), model.size());
    }
    file.Close();
    EXPECT_EQ(test::ReadBytes(mPath), model);
}

TEST_F(DiskFile, TheWindowIsThe512ByteBlockAroundThePosition) {
    File_t file(mPath, Read);
    struct {
        std::uint32_t position, available, upTo;
    } const cases[] = {
        {700, 324, 189}, {1100, 200, 77}, {0, 512, 1}, {1300, 0, 0}, {1400, 0, 0}, {9000, 0, 0},
    };
    for (auto const& [position, available, upTo] : cases) {
        std::uint8_t const* data = mContent.data();
        std::uint32_t before = 0;
        file.AbsoluteSeek(position);
        ASSERT_EQ(file.GetBuffer(&data, &before), available);
        EXPECT_EQ(before, upTo);
        EXPECT_TRUE(available == 0 ? data == nullptr : std::equal(data, data + available, &mContent[position]));
        EXPECT_EQ(file.CurrentPosition(), position);
    }
}

TEST_F(DiskFile, ClosingReportsAFullDisk) {
    File_t file(L"/dev/full", Write);
    file.Write("x", 1);
    EXPECT_THROW(file.Close(), FileError_t);
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(DiskFile, CopyingCountsProgressAndStopsOnCancel) {
    File_t source(mPath, Read);
    File_t copy(mFolder / L"copy", Write);
    thr::Progress_t progress(5000);
    thr::Event_t const cancel;

    cancel.Set();
    CopyFile(source, copy, progress, cancel, 100);
    EXPECT_EQ(copy.Size(), 0U);

    CopyFile(source, copy, progress, cancel, 500);
    EXPECT_EQ(progress.Completed(), 1200U);
    source.AbsoluteSeek(0);
    CopyFile(source, copy, 512);
    copy.Close();
    using test::operator+;
    EXPECT_EQ(test::ReadBytes(mFolder / L"copy"), test::Bytes_t(mContent.begin() + 100, mContent.end()) + mContent);
}

}  // namespace
}  // namespace fil
