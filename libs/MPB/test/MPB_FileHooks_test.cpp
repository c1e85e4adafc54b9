/*
 * Runs the reader's file functions against an in-memory database and a real folder, checking
 * statuses, positions and buffer contents. Sources gives one handle maker for each store, and
 * Opened opens MAP.TRE through such a handle. The table-driven tests open the file anew for each
 * case, so no position carries over to the next. The content counts upwards, so a byte's value
 * tells the offset it was read from, modulo 256.
 */
#include <cstring>
#include <functional>
#include <string>

#include "MPB_FileHooks.h"
#include "MPB_MapsDatabaseBundle.h"
#include "Test_Expect.h"
#include "Test_Files.h"
#include "Test_MapsDatabase.h"

namespace {

using test::Bytes_t;

// 0, 1, 2, ... 99.
Bytes_t Counting(std::size_t count) {
    Bytes_t bytes(count);
    // The cast wraps at 256, so byte 600 holds 88.
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i);
    return bytes;
}

struct Source_t {
    char const* label;
    std::function<MDB_user_hndl_type(test::MemoryFile_t const&)> handle;  // Serves the file as "MAP.TRE".
};

// The file's faults need the memory database; the bundle serves it cut only.
std::vector<Source_t> Sources() {
    // Static, so the lambdas reach it without a capture and the folder is still there after
    // Sources returns.
    static test::TempFolder_t const folder;
    return {
        {"memory",
         [](test::MemoryFile_t const& file) {
             test::MemoryMapsDatabase_t database;
             // The whole description, faults included, is assigned over the empty file that Add
             // has just stored.
             database.Add(L"MAP.TRE", {}) = file;
             return MDB_user_hndl_type{.database = database};
         }},
        {"bundle",
         [](test::MemoryFile_t const& file) {
             Bytes_t bytes = file.bytes;
             if (file.cutAt) bytes.resize(*file.cutAt);
             folder.Write(L"MAP.TRE", bytes);
             return MDB_user_hndl_type{.database = mpl::MapsDatabaseBundle_t(folder.Path())};
         }},
    };
}

fil::FilePtr_t Opened(MDB_user_hndl_type const& handle) {
    fil::FilePtr_t file;
    // An EXPECT, since the fatal ASSERT macros work only in functions that return void.
    EXPECT_EQ(mdb_fopen(handle, &file, "MAP.TRE"), 0);
    return file;
}

TEST(FileHooks, ReadAtAPositionOrWhereTheLastEnded) {
    struct {
        std::int64_t offset;
        std::uint32_t length;
        // 0 for a full read, even of no bytes; 1 for a short or refused one.
        int status;
        Bytes_t bytes;  // After a read of 4 bytes at 10.
    } const cases[] = {
        {-1, 3, 0, {14, 15, 16}},
        {0, 2, 0, {0, 1}},
        {98, 2, 0, {98, 99}},
        {99, 3, 1, {99, 0, 0}},  // Short: the missing bytes are zeros, never what the buffer held.
        {100, 1, 1, {0}},
        {-2, 1, 1, {0xEE}},  // Only -1 means the current position.
        {std::int64_t{1} << 32, 1, 1, {0xEE}},
        {(std::int64_t{1} << 32) + 10, 1, 1, {0xEE}},  // Not read at a wrapped position.
        {50, 0, 0, {}},
    };
    for (Source_t const& source : Sources()) {
        for (auto const& c : cases) {
            SCOPED_TRACE(std::string(source.label) + " at " + std::to_string(c.offset));
            fil::FilePtr_t const file = Opened(source.handle({.bytes = Counting(100)}));
            std::uint8_t first[4];
            // Reads bytes 10 to 13 and leaves the position at 14, so the case with offset -1 must
            // give 14, 15, 16.
            ASSERT_EQ(mdb_fread(file, 10, first, 4, nullptr), 0);
            // 0xEE marks untouched bytes: a refused offset leaves it in place, while a short read
            // overwrites the whole buffer with data and zeros.
            Bytes_t buffer(c.length, 0xEE);
            EXPECT_EQ(mdb_fread(file, c.offset, buffer.data(), c.length, nullptr), c.status);
            EXPECT_EQ(buffer, c.bytes);
        }
    }
}

TEST(FileHooks, ConvertOnlyWithAFunction) {
    // Static, so that the lambda below can reach both without a capture.
    static int calls = 0;
    static std::uint32_t seen = 0;
    mdb_ltoh_type const convert{[](void* buffer, std::uint32_t argument) {
                                    ++calls;
                                    seen = argument;
                                    static_cast<std::uint8_t*>(buffer)[0] ^= 0xFF;
                                },
                                7};
    // A converter without a function counts as none: the read succeeds and the byte stays 3.
    mdb_ltoh_type const empty{};
    fil::FilePtr_t const file = Opened(Sources()[0].handle({.bytes = Counting(8)}));
    std::uint8_t byte = 0;
    EXPECT_EQ(mdb_fread(file, 3, &byte, 1, &empty), 0);
    EXPECT_EQ(byte, 3);
    EXPECT_EQ(mdb_fread(file, 3, &byte, 1, &convert), 0);
    // 3 ^ 0xFF is 0xFC, so the function ran exactly once on the byte just read.
    EXPECT_EQ(byte, 0xFC);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, 7u);
    // The file has 8 bytes, so offset 8 is its end.
    EXPECT_EQ(mdb_fread(file, 8, &byte, 1, &convert), 1);  // A failed read converts nothing.
    EXPECT_EQ(calls, 1);
}

TEST(FileHooks, SeekFromStartPositionOrBackFromTheEnd) {
    struct {
        std::int64_t offset;
        // 0 counts from the start, 1 from the current position, 2 back from the end; 3 and -1 are
        // refused.
        int origin;
        // The new position, or -1 for a refused seek, which must leave the position where it was.
        std::int64_t answer;
        std::uint32_t position;  // From 40.
    } const cases[] = {
        {10, 2, 90, 90},  // A positive offset counts back from the end.
        {-10, 2, -1, 40}, {101, 2, -1, 40}, {0, 2, 100, 100},
        {5, 0, 5, 5},     {-5, 0, -1, 40},  {std::int64_t{1} << 32, 0, -1, 40},
        {-15, 1, 25, 25}, {-41, 1, -1, 40}, {7, 1, 47, 47},
        {1, 3, -1, 40},   {1, -1, -1, 40},
    };
    for (Source_t const& source : Sources()) {
        for (auto const& c : cases) {
            SCOPED_TRACE(std::string(source.label) + " origin " + std::to_string(c.origin) + " offset " +
                         std::to_string(c.offset));
            fil::FilePtr_t const file = Opened(source.handle({.bytes = Counting(100)}));
            // From 40, an offset of -15 with origin 1 gives 25, while -41 would land below 0 and
            // is refused.
            ASSERT_EQ(mdb_fseek(file, 40, 0), 40);
            EXPECT_EQ(mdb_fseek(file, c.offset, c.origin), c.answer);
            EXPECT_EQ(mdb_ftell(file), c.position);
        }
    }
}

// The failure value differs by function: 1 for open, read and close, -1 for seek, 0 for the
// position and the buffer's count.
TEST(FileHooks, EmptyHandlesFailInTheirOwnTerms) {
    fil::FilePtr_t empty;
    std::uint8_t byte = 0;
    void const* data = &byte;
    EXPECT_EQ(mdb_fread(empty, 0, &byte, 1, nullptr), 1);
    EXPECT_EQ(mdb_fseek(empty, 0, 0), -1);
    EXPECT_EQ(mdb_ftell(empty), 0u);
    EXPECT_EQ(mdb_fclose(&empty), 1);
    EXPECT_EQ(mdb_fclose(nullptr), 1);
    EXPECT_EQ(mdb_get_fbuf(empty, &data, nullptr), 0u);
    EXPECT_FALSE(MDB_fopen_chk(empty));
    EXPECT_FALSE(mdb_is_vmp_file("MAP", MDB_user_hndl_type{}));
    EXPECT_EQ(mdb_fopen(MDB_user_hndl_type{}, &empty, "MAP.TRE"), 1);
}

TEST(FileHooks, OpenOnlyPlainNamesIntoEmptyHandles) {
    for (Source_t const& source : Sources()) {
        SCOPED_TRACE(source.label);
        MDB_user_hndl_type const handle = source.handle({.bytes = Counting(4)});
        // Shared by the failed opens on purpose: the good open further down works only if they
        // have left it empty.
        fil::FilePtr_t file;
        // A name with a path part is refused even where it leads to the file itself, as ./MAP.TRE
        // does.
        for (char const* name : {"MISSING.TRE", "./MAP.TRE", "../MAP.TRE", ".", "..", "", "MAP.TRE/"}) {
            EXPECT_EQ(mdb_fopen(handle, &file, name), 1) << name;
        }
        EXPECT_EQ(mdb_fopen(handle, &file, nullptr), 1);
        EXPECT_EQ(mdb_fopen(handle, nullptr, "MAP.TRE"), 1);
        ASSERT_EQ(mdb_fopen(handle, &file, "MAP.TRE"), 0);
        EXPECT_TRUE(MDB_fopen_chk(file));
        // Kept to prove that the refused second open did not replace the file.
        fil::FileIntf_t const* const first = file.Get();
        EXPECT_EQ(mdb_fopen(handle, &file, "MAP.TRE"), 1);  // It keeps the file it has.
        EXPECT_EQ(file.Get(), first);
        EXPECT_EQ(mdb_fclose(&file), 0);
        EXPECT_FALSE(file);
    }
}

TEST(FileHooks, ErrorsOfTheFileLayerBecomeFailures) {
    {
        // Index 0 is the memory source, so the order of the list in Sources matters here.
        Source_t const source = Sources()[0];
        std::uint8_t bytes[4];
        // Only the second read fails; the third succeeds, so one failure does not spoil the open
        // file.
        fil::FilePtr_t const second = Opened(source.handle({.bytes = Counting(600), .failAtRead = 2}));
        EXPECT_EQ(mdb_fread(second, 0, bytes, 4, nullptr), 0);
        EXPECT_EQ(mdb_fread(second, 4, bytes, 4, nullptr), 1);
        EXPECT_EQ(mdb_fread(second, 8, bytes, 4, nullptr), 0);

        // Bytes from 520 on cannot be read: 500 to 503 is fine, but 518 to 521 crosses the limit.
        fil::FilePtr_t const far = Opened(source.handle({.bytes = Counting(600), .failFrom = 520}));
        EXPECT_EQ(mdb_fread(far, 500, bytes, 4, nullptr), 0);
        EXPECT_EQ(mdb_fread(far, 518, bytes, 4, nullptr), 1);
        // Seeking past the limit still works; the failure shows only when the buffer is asked for.
        EXPECT_EQ(mdb_fseek(far, 530, 0), 530);
        void const* data = nullptr;
        EXPECT_EQ(mdb_get_fbuf(far, &data, nullptr), 0u);
    }
}

TEST(FileHooks, TheBufferIsTheAlignedWindowAroundThePosition) {
    struct {
        std::uint32_t size;
        std::uint32_t position;
        // Bytes from the position to the end of its 512-byte window or of the file. Position 600
        // lies in the window 512 to 1023, but the file ends at 1000, so 400 are left.
        std::uint32_t count;
        // Bytes from the window's start up to and including the position: 600 - 512 + 1 = 89.
        std::uint32_t upToPosition;
    } const cases[] = {
        {1000, 0, 512, 1},  {1000, 511, 1, 512}, {1000, 600, 400, 89}, {1000, 999, 1, 488},
        {1000, 1000, 0, 0}, {100, 0, 100, 1},    {100, 40, 60, 41},
    };
    for (Source_t const& source : Sources()) {
        for (auto const& c : cases) {
            SCOPED_TRACE(std::string(source.label) + " at " + std::to_string(c.position));
            Bytes_t const content = Counting(c.size);
            fil::FilePtr_t const file = Opened(source.handle({.bytes = content}));
            ASSERT_EQ(mdb_fseek(file, c.position, 0), c.position);
            void const* data = nullptr;
            std::uint32_t upTo = 0;
            EXPECT_EQ(mdb_get_fbuf(file, &data, &upTo), c.count);
            // Looking into the buffer must not move the position.
            EXPECT_EQ(mdb_ftell(file), c.position);
            // At the end of the file there are no bytes to compare.
            if (c.count == 0) continue;
            EXPECT_EQ(upTo, c.upToPosition);
            // The pointer leads to the byte at the position, not to the start of the window.
            EXPECT_EQ(std::memcmp(data, content.data() + c.position, c.count), 0);
        }
    }
}

TEST(FileHooks, CompressedMapsComeFromTheDatabase) {
    test::MemoryMapsDatabase_t database(true);
    // The answer follows the database, even for a null name.
    EXPECT_TRUE(mdb_is_vmp_file(nullptr, {.database = database}));
    EXPECT_FALSE(mdb_is_vmp_file("MAP", {.database = test::MemoryMapsDatabase_t()}));
}

TEST(FileHooks, PlainFilesLieBesideTheDatabase) {
    test::TempFolder_t const folder;
    folder.Write(L"Family.TRF", "TRAF");
    folder.Write(L"inner/x", "X");
    MDB_user_hndl_type const handle{.base_path = folder.Path() + L"/inner/"};
    fil::FilePtr_t file;
    // The file does exist one folder up, so it is the way out of base_path that is refused.
    EXPECT_EQ(standard_fopen(handle, &file, "../Family.TRF"), 1);
    EXPECT_EQ(standard_fopen(handle, &file, "missing"), 1);
    ASSERT_EQ(standard_fopen(handle, &file, "x"), 0);
    // The handle already holds a file, which is refused here just as by mdb_fopen.
    EXPECT_EQ(standard_fopen(handle, &file, "x"), 1);
    char byte = 0;
    EXPECT_EQ(mdb_fread(file, 0, &byte, 1, nullptr), 0);
    EXPECT_EQ(byte, 'X');
}

}  // namespace
