/*
 * Tests whole images, on media in memory. The earlier tests change an image, reopen it and compare
 * its files, byte sum and used space with what is expected, or let writes to the medium fail by a
 * hook. The later ones mostly start from the image that SmallImage builds, patch chosen bytes in a
 * copy and expect it to be refused with BadStream_t or to read as before. Their offsets depend on
 * the exact layout of that image, so a change to SmallImage moves the constants as well.
 */
#include <random>

#include "DSK_Testing.h"

namespace dsk {
namespace {

using test::RandomBytes;

// One random change to a file, made to the model too.
void ChangeAtRandom(DirectoryPtr_t root, Content_t& model, std::mt19937& random, std::uint32_t blockSize) {
    std::wstring const name = std::to_wstring(random() % 6) + L".BIN";
    bool const isBelow = random() % 2 == 0;
    if (isBelow && !root->SubDirectoryExists(L"SUB")) root->CreateDirectory(L"SUB");
    DirectoryPtr_t const directory = isBelow ? root->SubDirectory(L"SUB") : root;
    std::wstring const path = isBelow ? L"SUB/" + name : name;

    auto const action = random() % 5;
    if (action == 0) {
        directory->RemoveFile(name);
        model.erase(path);
        return;
    }
    // Creates an empty entry if there is none, just as opening the file creates the file.
    Bytes_t& bytes = model[path];
    File_t file(name, directory, Mode_t::Append);
    // The added 1 makes the end itself a possible position and keeps the divisor above zero for an
    // empty file.
    if (action <= 2) file.AbsoluteSeek(static_cast<std::uint32_t>(random() % (bytes.size() + 1)));
    std::uint32_t const position = file.CurrentPosition();
    if (action == 1) {
        file.Truncate();
        bytes.resize(position);
    } else {
        // Now and then enough for a further record, which moves those after it.
        std::uint32_t const most = blockSize == 512 && random() % 12 == 0 ? 150'000 : random() % 2 ? 40 : 3 * blockSize;
        // At 512 bytes a block, more than 240 * 512 = 122'880 bytes need a second record, which
        // the limit of 150'000 allows for.
        Bytes_t const data = RandomBytes(random() % most, static_cast<std::uint32_t>(random()));
        file.Write(data.data(), static_cast<std::uint32_t>(data.size()));
        // A write inside the file leaves the bytes behind it alone, so the model may grow here but
        // not shrink.
        bytes.resize(std::max(bytes.size(), position + data.size()));
        std::copy(data.begin(), data.end(), bytes.begin() + position);
    }
    file.Close();
}

TEST(Disk, RandomChangesAgreeWithAModelAfterReopening) {
    struct {
        std::uint32_t cacheSize;
        std::uint8_t exponent;
        std::uint8_t key;
    } const cases[] = {{1, 0, 0}, {32, 0, 0x5A}, {2, 1, 0xFF}, {8, 3, 0}, {1, 4, 0x44}, {32, 4, 0}};
    std::mt19937 random(1);
    for (auto const& [cacheSize, exponent, key] : cases) {
        SCOPED_TRACE(testing::Message() << "cache " << cacheSize << ", exponent " << int{exponent});
        std::uint32_t const blockSize = 512 << exponent;
        // Both counts are shifted by the exponent, so the partition keeps 2048 sectors and the
        // root 32. Exponent 3, for example, gives 256 blocks of 4096 bytes, 4 of them for the
        // root.
        Image_t image({static_cast<std::uint16_t>(2048 >> exponent), exponent}, 32 >> exponent, cacheSize);
        image.Reopen(key);
        Content_t model;
        for (int round = 0; round < 8; ++round) {
            for (int step = 0; step < 25; ++step) ChangeAtRandom(image.Root(), model, random, blockSize);
            // Taken before the reopening, to compare the space counted during the changes with
            // that found when the image is read anew.
            std::uint32_t const used = image.Partition()->UsedSpace();
            // The scramble is taken off before adding up, because the sum that must come to zero
            // is that of the plain bytes.
            ASSERT_EQ(SumOf(Scrambled(image.Reopen(), key)), 0);
            // Empty files are gone after reopening, so the model has to drop them too.
            std::erase_if(model, [](auto const& file) { return file.second.empty(); });
            ASSERT_TRUE(ContentOf(image.Root()) == model) << "round " << round;
            ASSERT_EQ(image.Partition()->UsedSpace(), used);
        }
    }
}

TEST(Disk, FilesFitExactlyTheSpaceThatWasWorkedOutForThem) {
    std::vector<std::uint32_t> const sizes = {0, 1, 512, 513, 130'000, 7000};
    UsedBlocks_t const used(sizes);
    Image_t image(PartitionParams_t{used}, used.rootDirBlocks);
    image.Partition()->Format(sizes);
    for (std::uint32_t const size : sizes) Put(image.Root(), std::to_wstring(size), Bytes_t(size));
    EXPECT_EQ(image.Partition()->AvailableSpace(), 0u);
    // The empty file 0 exists already. It is the first byte of content that asks for a block, and
    // none is left.
    EXPECT_THROW(Put(image.Root(), L"0", {1}), DiskFull_t);
    EXPECT_THROW(image.disk->PartitionMagic(), DiskFull_t);
    EXPECT_EQ(image.Reopen().size(), used.Sectors() * 512);
}

TEST(Disk, FormattingGivesTheRootItsRoom) {
    // The sizes agree with a tenth of the partition, at most 240 sectors, rounded up to whole
    // blocks: 100 blocks of 32 sectors would give 320, cut to 240, which takes 8 blocks or 256
    // sectors. A row that leaves out rootBytes has 0 there and marks a partition too small for
    // FormatForUserData.
    struct {
        PartitionParams_t params;
        std::uint32_t rootBytes;
    } const cases[] = {{{1000, 0}, 100 * 512}, {{10'000, 0}, 240 * 512}, {{100, 5}, 256 * 512}, {{89, 0}}, {{9, 5}}};
    for (auto const& [params, rootBytes] : cases) {
        Disk_t disk(glo::MakeSmart<MemoryMedia_t>(), 4, Geometry_t(32, 16, 32));
        Partition_t* const partition = disk.CreatePartition(L"", params, true);
        EXPECT_THROW(partition->Format(params.blockCount + 1), DiskFull_t);
        if (rootBytes == 0) {
            EXPECT_THROW(partition->FormatForUserData(), glo::OutOfRange_t);
            continue;
        }
        partition->FormatForUserData();
        EXPECT_EQ(partition->UsedSpace(), rootBytes);
        EXPECT_FALSE(partition->RootDirectory()->begin()->IsReadOnly());
    }
}

TEST(Disk, TheFirstSectorEndsUpCurrent) {
    for (std::uint8_t const key : Hex("00 5a")) {
        Image_t image({20, 4}, 1, 32);  // The root's records keep block 0 dirty and in the cache.
        image.Reopen(key);
        Put(image.Root(), L"A", {1});
        image.disk->Flush();
        // Block 0 has 16 sectors and holds both the first sector and the root's records. The
        // version and part number change while that block is cached, and the next Put writes to it
        // again, so an outdated first sector in the cache would undo them.
        image.disk->Version(1230);
        image.disk->PartNumber(L"006-D_ 12-34");
        Put(image.Root(), L"B", {2});
        image.disk->CreatePartition(L"Second", {30, 0}, true)->Format(12);
        // The geometry has 4 * 16 * 32 = 2048 sectors. After 20 * 16 = 320 and 30 there are 1698
        // left, one fewer than asked for here.
        EXPECT_THROW(image.disk->CreatePartition(L"", {1699, 0}, false), DiskFull_t);
        EXPECT_THROW(image.disk->PartNumber(L"abc"), glo::OutOfRange_t);
        EXPECT_THROW(image.disk->PartNumber(L"0123456789012"), glo::OutOfRange_t);

        EXPECT_EQ(SumOf(Scrambled(image.Reopen(), key)), 0);
        // The number 1230 reads back as 12.30, and the part number without its last three
        // characters.
        EXPECT_EQ(image.disk->Version() + L'|' + image.disk->PartNumber(), L"12.30|006-D_ 12");
        EXPECT_EQ(image.disk->UnpartitionedSectors(), 1698u);
        EXPECT_EQ(image.Partition(1)->Label(), L"Second");
        EXPECT_EQ(ContentOf(image.Root()), (Content_t{{L"A", {1}}, {L"B", {2}}}));
    }
}

TEST(Disk, ShrinkingCutsOnlyTheFreeBlocksAtTheEnd) {
    Image_t image({2048, 0}, 16, 32);
    Content_t const kept = {{L"KEPT", RandomBytes(1000, 1)}};
    for (std::uint32_t index = 0; index < 3; ++index) {
        Put(image.Root(index), L"HOLE", Bytes_t(512));
        Put(image.Root(index), L"KEPT", kept.at(L"KEPT"));
        Put(image.Root(index), L"TAIL", Bytes_t(5000));
        image.Root(index)->RemoveFile(L"HOLE");
        image.Root(index)->RemoveFile(L"TAIL");
        image.disk->PartitionMagic();
        // What stays is the root's 16 blocks, the one of HOLE and the two of KEPT, 19 in all.
        // HOLE's block is free but lies before KEPT, so only TAIL's blocks and those after them
        // are cut.
        EXPECT_EQ(image.disk->UnpartitionedSectors(), 2048 - 19 * (index + 1));
        EXPECT_THROW(image.disk->PartitionMagic(), DiskFull_t);

        image.disk->CreatePartition(L"", PartitionParams_t(image.disk->UnpartitionedSectors()), true)->Format(16);
        // 513 bytes need two blocks, and HOLE's is the only one free. Removing MORE afterwards
        // gives back whatever the failed write had taken.
        EXPECT_THROW(Put(image.Root(index), L"MORE", Bytes_t(513)), DiskFull_t);
        image.Root(index)->RemoveFile(L"MORE");
        EXPECT_EQ(image.Partition(index)->AvailableSpace(), 512u);
    }
    EXPECT_EQ(SumOf(image.Reopen()), 0);
    for (std::uint32_t index = 0; index < 3; ++index) {
        EXPECT_EQ(ContentOf(image.Root(index)), kept);
        EXPECT_EQ(image.Partition(index)->AvailableSpace(), 512u);
    }
}

TEST(Disk, AFailureOfAnyOneWriteIsReported) {
    auto const build = [](MediaPtr_t const& media) {
        Disk_t disk(media, 2, Geometry_t(4, 16, 32));
        for (std::uint32_t index = 0; index < 2; ++index) {
            disk.CreatePartition(L"", {40, 0}, true)->Format(12);
            DirectoryPtr_t const root = disk.GetPartition(index)->RootDirectory();
            Put(root, L"GONE", Bytes_t(1500));
            Put(root->CreateDirectory(L"SUB"), L"KEPT", Bytes_t(1500));
            root->RemoveFile(L"GONE");
        }
        disk.PartitionMagic();
        disk.Version(1);
        // A failure inside the destructor of Disk_t would not reach the caller, so the last writes
        // need this call to report theirs.
        disk.Flush();
    };
    auto const sound = glo::MakeSmart<MemoryMedia_t>();
    build(sound);
    // Guards the loop below, which would pass without testing anything if build wrote nothing.
    ASSERT_GT(sound->writes, 40);
    // The steps of build are the same each time, so the count of writes picks one of them. Only
    // that write fails and later ones succeed, so the error has to be passed on when it occurs or
    // remembered until a later call.
    for (int failing = 1; failing <= sound->writes; ++failing) {
        auto const media = glo::MakeSmart<MemoryMedia_t>();
        media->beforeWrite = [&] {
            if (media->writes == failing) throw fil::FileError_t(L"");
        };
        EXPECT_THROW(build(media), fil::FileError_t) << failing;
    }
}

TEST(Disk, FlushingMakesUpForAFailureThatADestructorHid) {
    Image_t image({100, 0}, 16, 1);
    Bytes_t const bytes = RandomBytes(700, 1);
    {
        File_t file(L"A", image.Root()->CreateDirectory(L"SUB"), Mode_t::Write);
        file.Write(bytes.data(), 700);
        // Set while the file is still open: the end of this scope closes it in its destructor,
        // where the failure cannot be thrown. The data must stay pending, so that Flush first
        // reports the error and then, with the hook gone, writes everything.
        image.media->beforeWrite = [] { throw fil::FileError_t(L""); };
    }
    EXPECT_THROW(image.disk->Flush(), fil::FileError_t);
    image.media->beforeWrite = nullptr;
    image.disk->Flush();

    // Opens a copy of the bytes with a disk of its own, so nothing that the first disk holds in
    // memory can hide a missing write.
    Disk_t copy(glo::MakeSmart<MemoryMedia_t>(image.media->bytes), 4);
    EXPECT_EQ(ContentOf(copy.GetPartition(0)->RootDirectory()), (Content_t{{L"SUB/A", bytes}}));
    EXPECT_EQ(SumOf(image.media->bytes), 0);
}

TEST(Disk, AReadOnlyMediumRefusesEveryChange) {
    Image_t image;
    Put(image.Root(), L"A", {1});
    image.Reopen();
    image.media->isReadOnly = true;
    EXPECT_THROW(Put(image.Root(), L"A", Bytes_t(600)), fil::BadFile_t);
    EXPECT_THROW(Put(image.Root(), L"B", {2}), fil::BadFile_t);
    EXPECT_THROW(image.Root()->RemoveFile(L"A"), fil::BadFile_t);
    EXPECT_THROW(image.Partition()->Format(12), fil::BadFile_t);
    EXPECT_THROW(image.disk->PartitionMagic(), fil::BadFile_t);
    EXPECT_THROW(image.disk->CreatePartition(L"", {20, 0}, true), fil::BadFile_t);
    // Passes only if the refused calls left nothing waiting to be written.
    image.disk->Flush();
    EXPECT_EQ(image.disk->PartitionCount(), 1u);
    EXPECT_EQ(ContentOf(image.Root()), (Content_t{{L"A", {1}}}));
}

// The records of the root, A (blocks 12 and 13), SUB (block 14) and an empty one; then in SUB that of B (block 15).
constexpr std::size_t cRoot = 8 * 512, cA = 9 * 512, cSub = 10 * 512, cSpare = 11 * 512, cB = 14 * 512;
// Offsets within a record of 512 bytes: 11 bytes of name, 4 of size, a byte of flags, the number
// of the continuation and, from 32 on, block numbers of two bytes, low byte first. In the flags,
// 01 marks a directory.
constexpr std::size_t cName = 1, cSize = 12, cFlags = 16, cExtension = 17, cBlocks = 32;

// The 12 blocks of the root are its 8 leading sectors and room for four records, of which the last
// stays unused for tests to patch. Blocks are single sectors and the partition starts at sector 0,
// so block n lies at byte n * 512.
Bytes_t SmallImage() {
    Image_t image({40, 0}, 12);
    Put(image.Root(), L"A", Bytes_t(600, 'a'));
    Put(image.Root()->CreateDirectory(L"SUB"), L"B", Bytes_t(512, 'b'));
    return image.Reopen();
}

Content_t Unpacked(Bytes_t const& bytes) {
    Disk_t disk(glo::MakeSmart<MemoryMedia_t>(bytes), 2);
    return ContentOf(disk.GetPartition(0)->RootDirectory());
}

TEST(Disk, DamagedDirectoriesAreRefused) {
    // The patches sit just past a limit where there is one: 0x29 is 41 blocks in a partition of
    // 40, 0x28 is block 40 where 39 is the last, and 0x0401 is 1025 bytes in A's two blocks of
    // 1024. Others point at blocks in use: 0x0c is A's, 0x0e is SUB's own and 0x0a is one of the
    // root's.
    std::pair<char const*, std::map<std::size_t, char const*>> const cases[] = {
        {"no root", {{cRoot, "00"}}},
        {"the root starts with a continuation", {{cRoot + cExtension, "01"}}},
        {"the root is in pieces", {{cRoot + cBlocks + 22, "14"}}},
        {"the root ends before its record", {{cRoot + cSize, "00 10"}}},
        {"more blocks than the partition has", {{99, "29"}}},
        {"a block beyond the partition", {{cA + cBlocks, "28"}}},
        {"a size beyond the blocks", {{cA + cSize, "01 04"}}},
        {"a block of two files", {{cB + cBlocks, "0c"}}},
        {"a directory inside itself", {{cB + cFlags, "01"}, {cB + cBlocks, "0e"}}},
        {"the root inside a directory", {{cB + cFlags, "01"}, {cB + cBlocks, "0a"}}},
        {"a directory beyond the medium", {{cSub + cBlocks, "20"}}},
        {"a directory of half a record", {{cSub + cSize, "00 01"}}},
        {"a continuation alone", {{cB + cExtension, "01"}}},
        {"a continuation of another file", {{cSpare, "01 'AA         ' 00*5 01 ff*14 10 00"}}},
        {"a continuation missing", {{cSpare, "01 'A          ' 00*5 02 ff*14 10 00"}}},
        {"a name too long", {{cA + cName, "'A.BCDE'"}}},
    };
    Bytes_t const sound = SmallImage();
    for (auto const& [name, patches] : cases) EXPECT_THROW(Unpacked(Patched(sound, patches)), BadStream_t) << name;

    // One block of 2 GiB, by a first sector that agrees with itself.
    auto const media = glo::MakeSmart<MemoryMedia_t>();
    Disk_t(media, 1, Geometry_t(32, 256, 1023)).CreatePartition(L"", {65'472, 7}, true);
    // Byte 98 holds the block exponent and the next two the block count. The exponent 0x16 = 22
    // gives 512 << 22 bytes, which is 2 GiB, and the count becomes 1.
    Disk_t huge(glo::MakeSmart<MemoryMedia_t>(Patched(media->bytes, {{98, "16 01 00"}})), 1);
    std::size_t reads = 0;
    static_cast<MemoryMedia_t&>(*huge.Media()).beforeRead = [&] { ++reads; };
    EXPECT_THROW(huge.GetPartition(0), BadStream_t);
    // One read before the refusal means that the huge block is not walked through.
    EXPECT_EQ(reads, 1u);
}

TEST(Disk, RecordsMayComeInAnyOrderAndTwice) {
    Bytes_t const sound = SmallImage();
    Content_t const content = {{L"A", Bytes_t(600, 'a')}, {L"SUB/B", Bytes_t(512, 'b')}};
    // A's old record turns into continuation 1 with block 13, and the spare record behind it
    // becomes the first, with 0x0258 = 600 bytes and block 12. The name ends at its first space,
    // so the x after it does not count.
    EXPECT_EQ(Unpacked(Patched(sound, {{cA + cExtension, "01 ff*14 0d 00 ff ff"},
                                       {cSpare, "01 'A x        ' 58 02 00*4 ff*14 0c 00"}})),
              content);
    // A second first record for A, of one byte in B's block 15. The earlier record wins, and the
    // later one's claim to that block is not held against B.
    EXPECT_EQ(Unpacked(Patched(sound, {{cSpare, "01 'A          ' 01 00*5 ff*14 0f 00"}})), content);
}

TEST(Disk, DirectoriesNestOnlySoDeep) {
    Image_t image({300, 0}, 10);
    DirectoryPtr_t directory = image.Root();
    for (int depth = 0; depth < Directory_t::mcMaxDepth; ++depth) directory = directory->CreateDirectory(L"D");
    EXPECT_THROW(directory->CreateDirectory(L"D"), fil::BadFile_t);
    Put(directory, L"F", Bytes_t(512));
    Bytes_t const& bytes = image.Reopen();
    EXPECT_EQ(Unpacked(bytes).size(), 1u);
    // The last two sectors are the deepest directory's only record and the content of F. Setting
    // the flag in that record turns F into a directory one level too deep.
    EXPECT_THROW(Unpacked(Patched(bytes, {{bytes.size() - 1024 + cFlags, "01"}})), BadStream_t);
}

TEST(Disk, AnImageDamagedAtRandomIsRefusedOrUsable) {
    // The damage goes where it matters: to the first sector, and to the start of each record.
    Bytes_t const sound = SmallImage();
    std::vector<std::size_t> offsets;
    using Range_t = std::pair<std::size_t, std::size_t>;
    for (auto const& [start, count] : {Range_t{8, 94}, {446, 32}, {cRoot, 58}, {cA, 38}, {cSub, 36}, {cB, 36}}) {
        for (std::size_t index = 0; index < count; ++index) offsets.push_back(start + index);
    }
    // The vital bytes are joined into one short array, so that the damage hits nothing else, and
    // are put back at their offsets afterwards.
    Bytes_t vital;
    for (std::size_t const offset : offsets) vital.push_back(sound[offset]);

    int usable = 0, refused = 0;
    test::ForEachDamaged(vital, 2000, [&](Bytes_t const& damaged) {
        Bytes_t bytes = sound;
        for (std::size_t index = 0; index < damaged.size(); ++index) bytes[offsets[index]] = damaged[index];
        // The offsets ascend, so a shortened array becomes an image that ends at the first byte
        // lost.
        if (damaged.size() < vital.size()) bytes.resize(offsets[damaged.size()]);
        try {
            Disk_t disk(glo::MakeSmart<MemoryMedia_t>(bytes), 2);
            // Without a partition there is nothing to try, and the case counts as neither usable
            // nor refused.
            if (disk.PartitionCount() == 0) return;
            DirectoryPtr_t const root = disk.GetPartition(0)->RootDirectory();
            ContentOf(root);
            if (root->FileExists(L"A")) root->RemoveFile(L"A");
            root->Flush();
            disk.Flush();
            ++usable;
        } catch (BadStream_t const&) {
            ++refused;
        }
    });
    EXPECT_GT(usable, 100);
    EXPECT_GT(refused, 100);
}

}  // namespace
}  // namespace dsk
