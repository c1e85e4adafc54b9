#include "DSK_Testing.h"
#include "impl/DSK_FirstSector.h"

namespace dsk {
namespace {

// Made on 7 March 2008 at 13:14:15, with partitions of 1,000,000 and 8,000 sectors.
Bytes_t const cFirstSector =
    Hex("00*8 01 05 03 6c 00 00 01 00 'DSKIMG' 00 02 20 00 00 01 ff 03 00*18 10 d4 40 10 04 41 0d 04 41"
        " d8 07 03 07 0d 0e 0f"
        " 08 'TALDEX' 00 00 'Roads and trails of ' 00 01 20 00 09 04 24 f4 'the ?le' 20*23"
        " 00*315"
        " 00 00 01 00 00 11 20 7a 00 00 00 00 40 42 0f 00"
        " 00 12 01 7a 00 0b 20 7b 40 42 0f 00 40 1f 00 00"
        " 00*32 55 aa");

FirstImageSector_t Parsed(Bytes_t const& bytes) {
    MemoryMedia_t media(bytes);
    return FirstImageSector_t(media);
}

TEST(Layout, TheFirstSectorIsWrittenAsDocumented) {
    FirstImageSector_t sector(Geometry_t(32, 256, 1023));
    sector.header.Version(105);
    sector.header.date = glo::Time_t(2008, 3, 7, 13, 14, 15);
    sector.bootRecord = {8, L"Roads and trails of the \u00CEle", 256, 32, 4, 62'500};
    sector.AppendPartition(1'000'000, false);
    sector.AppendPartition(8'000, true);
    EXPECT_THAT(sector.Bytes(), testing::ElementsAreArray(cFirstSector));

    sector.AppendPartition(sector.UnpartitionedSectors(), false);
    Sector_t const bytes = sector.Bytes();
    EXPECT_EQ(bytes[14], 0);
    EXPECT_EQ(Bytes_t(&bytes[483], &bytes[486]), Hex("ff e0 fe"));  // Cylinder 1022 needs its high bits.
    EXPECT_THROW(sector.AppendPartition(1, true), DiskFull_t);
}

TEST(Layout, TheFirstSectorIsReadPlainOrScrambled) {
    for (std::uint8_t const key : Hex("00 44 a7")) {
        auto const media = glo::MakeSmart<MemoryMedia_t>(Scrambled(cFirstSector, key));
        {
            Disk_t const disk(media, 8);
            EXPECT_EQ(disk.Version() + L'|' + disk.PartNumber() + L'|' + disk.Date(), L"1.05|000-00000|3/8");
            EXPECT_EQ(disk.Size(), 8'380'416u);
            EXPECT_EQ(disk.PartitionCount(), 2u);
            EXPECT_EQ(disk.UnpartitionedSectors(), 7'372'416u);
            EXPECT_FALSE(disk.IsPreprogrammed());
        }
        EXPECT_EQ(media->writes, 0);
        EXPECT_EQ(Parsed(media->bytes).bootRecord.label, L"Roads and trails of the ?le");
    }
    auto const inThirdSlot = Patched(cFirstSector, {{446, "00*32 00 00 01 00 00 11 20 7a 00*4 40 42 0f 00"}});
    EXPECT_EQ(Parsed(inThirdSlot).partitions.Count(), 1u);
}

TEST(Layout, AFirstSectorThatBreaksARuleIsRefused) {
    std::pair<char const*, std::map<std::size_t, char const*>> const cases[] = {
        {"signature", {{21, "'H'"}}},
        {"sector size", {{22, "00 04"}}},
        {"long tracks", {{24, "20 01"}}},
        {"no heads", {{26, "00 00"}}},
        {"no date", {{57, "00*7"}}},
        {"boot signature", {{65, "'t'"}}},
        {"heads differ", {{93, "80 00"}}},
        {"tracks differ", {{95, "10"}}},
        {"sector exponent", {{97, "0a"}}},
        {"block exponent 23", {{98, "17 00 00"}}},
        {"block exponent 32", {{98, "20 00 00"}}},
        {"blocks beyond the geometry", {{98, "08"}}},
        {"bootable", {{446, "80"}}},
        {"type of an empty slot", {{498, "01"}}},
        {"first address", {{463, "13"}}},
        {"last address", {{467, "0c"}}},
        {"gap at the start", {{448, "02"}, {454, "01 00 00 00 3f"}}},
        {"partition beyond the geometry", {{28, "7b 00"}}},
        {"partition beyond 4 GiB", {{26, "00 02"}, {93, "00 02"}, {451, "00 81 00"}, {458, "01 00 80 00 00*16"}}},
        {"end mark", {{511, "ab"}}},
    };
    for (auto const& [name, patches] : cases) EXPECT_THROW(Parsed(Patched(cFirstSector, patches)), BadStream_t) << name;
    EXPECT_THROW(Parsed({}), BadStream_t);
}

TEST(Layout, AFormattedPartitionStartsWithItsRootDirectory) {
    Image_t image({300, 0}, 13);
    Put(image.Root(), L"README", Bytes_t(241 * 512, 'r'));
    image.Root()->SetReadOnly(L"README");
    Put(image.Root(), L"MAP.IMG", Bytes_t(1000, 'm'));

    Bytes_t firstList;
    for (std::uint8_t block = 13; block < 253; ++block) firstList = firstList + Bytes_t{block, 0};
    Bytes_t const& bytes = image.Reopen();
    EXPECT_EQ(Slice(bytes, 512, 12 * 512),
              Hex("00*3584"
                  " 01 20*11 00 1a 00 00 03 00 ff*14 00 00 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 00 09 00"
                  " 0a 00 0b 00 0c 00 ff*454"
                  " 01 'MAP     IMG' e8 03 00 00 00 00 ff*14 fe 00 ff 00 ff*476"
                  " 01 'README     ' 00 e2 01 00 02 00 ff*14") +
                  firstList + Hex("01 'README     ' 00 00 00 00 00 01 ff*14 fd 00 ff*478  00 ff*511"));
    EXPECT_EQ(Bytes_t(bytes.begin() + 254 * 512, bytes.end()), Hex("'m'*1000 ff*24"));
    EXPECT_EQ(SumOf(bytes), 0);
    EXPECT_TRUE(image.Root()->GetFileBuffer(L"README")->IsReadOnly());
}

TEST(Layout, AFurtherPartitionStartsWithItsBootRecord) {
    Image_t image;
    image.disk->CreatePartition(std::wstring(60, L'x'), {20, 1}, false)->Format(5);
    Bytes_t const& bytes = image.Reopen();
    EXPECT_EQ(Slice(bytes, 16 * 512, 85 * 512),
              Hex("ff*43008  00*64 08 'TALDEX' 00 00 'x'*20 10 00 04 00 09 01 14 00 'x'*30 00*381"));
    EXPECT_EQ(image.Partition(1)->Label(), std::wstring(50, L'x'));
    EXPECT_TRUE(image.disk->IsPreprogrammed());
}

}  // namespace
}  // namespace dsk
