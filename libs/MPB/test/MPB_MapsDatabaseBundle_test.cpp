/*
 * Checks the database that serves the files of a folder, on real temporary folders. The tests go
 * from the constructor through listing and name lookup to reading a file, extracting it to disk
 * and copying it into a disk image. Names are found whatever their case, but they may only mean a
 * file directly in the folder.
 */
#include "DSK_Directory.h"
#include "DSK_FileMedia.h"
#include "DSK_Partition.h"
#include "DSK_Sizing.h"
#include "MPB_Exception.h"
#include "MPB_MapsDatabaseBundle.h"
#include "THR_Event.h"
#include "Test_Expect.h"
#include "Test_Files.h"
#include "WIN_Exception.h"

namespace {

using mpl::MapsDatabaseBundle_t;
using Names_t = std::vector<std::wstring>;

TEST(MapsDatabaseBundle, TheFolderMustExistAndItsPathEndsWithASlash) {
    test::TempFolder_t const folder;
    folder.Write(L"Maps/x", "");
    folder.Write(L"plain", "");
    EXPECT_EQ(MapsDatabaseBundle_t(folder / L"Maps").Path(), folder / L"Maps/");
    EXPECT_EQ(MapsDatabaseBundle_t(folder / L"Maps/").Path(), folder / L"Maps/");
    EXPECT_EQ(MapsDatabaseBundle_t(folder / L"maps").Path(), folder / L"Maps/");  // As the disk spells it.
    EXPECT_THROW(MapsDatabaseBundle_t(folder / L"missing"), win::FileNotFound_t);
    // A plain file in place of the folder raises the same error as a missing one.
    EXPECT_THROW(MapsDatabaseBundle_t(folder / L"plain"), win::FileNotFound_t);
    EXPECT_TRUE(MapsDatabaseBundle_t(folder.Path()).IsOpen());
}

TEST(MapsDatabaseBundle, ListsMapsIndexesAndSortsWithoutExtensions) {
    test::TempFolder_t const folder;
    // sub.TRE/x makes a folder that is named like a map: it is listed as the map sub, but not
    // among the files.
    for (wchar_t const* name : {L"10.TRE", L"10.RGN", L"20.vmp", L"30.Tre", L"Family.MDR", L"Family.srt", L"Other.SRT",
                                L"sub.TRE/x", L"README"}) {
        folder.Write(name, "");
    }
    MapsDatabaseBundle_t const bundle(folder.Path());
    EXPECT_EQ(bundle.FindAllMaps(), (Names_t{L"10", L"20", L"30", L"sub"}));
    EXPECT_FALSE(bundle.CompressedMaps());  // The last entry decides.
    EXPECT_EQ(bundle.FindAllDirectories(), (Names_t{L"Family"}));
    EXPECT_EQ(bundle.FindAllSort(), (Names_t{L"Family", L"Other"}));
    EXPECT_EQ(bundle.FindAllFiles(),
              (Names_t{L"10.RGN", L"10.TRE", L"20.vmp", L"30.Tre", L"Family.MDR", L"Family.srt", L"Other.SRT"}));

    test::TempFolder_t const vmp;
    vmp.Write(L"A.TRE", "");
    vmp.Write(L"B.VMP", "");
    MapsDatabaseBundle_t const compressed(vmp.Path());
    EXPECT_TRUE(compressed.CompressedMaps());  // Asked before any listing.
    EXPECT_EQ(compressed.FindAllMaps(), (Names_t{L"A", L"B"}));
    // A clone gives the same answer as its source.
    EXPECT_TRUE(compressed.Clone()->CompressedMaps());
}

TEST(MapsDatabaseBundle, AFolderWithoutMapsRaises) {
    test::TempFolder_t const folder;
    // An index file alone does not count as a map.
    folder.Write(L"Family.MDR", "");
    MapsDatabaseBundle_t const bundle(folder.Path());
    auto const error = test::Raised<mpl::MapException_t>([&] { bundle.FindAllMaps(); });
    EXPECT_EQ(error.Message(), L"No maps found in image.\nImage: " + folder.Path() + L"/\n");
    EXPECT_FALSE(bundle.CompressedMaps());
}

TEST(MapsDatabaseBundle, NamesResolveToTheFolderEntryAndNoFurther) {
    test::TempFolder_t const folder;
    folder.Write(L"Maps/00000100.TRE", "TRE!");
    // Lies beside Maps, so ../secret names a file that really exists and must still be refused.
    folder.Write(L"secret", "");
    folder.Write(L"Maps/sub/inner", "");
    MapsDatabaseBundle_t const bundle(folder / L"Maps");
    EXPECT_TRUE(bundle.FileExists(L"00000100.tre"));
    fil::FilePtr_t const file = bundle.OpenFile(L"00000100.tre");
    char bytes[4];
    EXPECT_EQ(file->Read(bytes, 4), 4u);
    EXPECT_EQ(std::string(bytes, 4), "TRE!");
    // The wildcards matter because a directory search would match them: 0000010?.TRE fits
    // 00000100.TRE.
    for (wchar_t const* name : {L"../secret", L"..", L".", L"sub/inner", L"sub", L"0000010?.TRE", L"*.TRE", L""}) {
        EXPECT_FALSE(bundle.FileExists(name)) << name;
        EXPECT_THROW(bundle.OpenFile(name), fil::FileNotFound_t);
    }
}

TEST(MapsDatabaseBundle, ExtractsWithoutOverwriting) {
    test::TempFolder_t const folder;
    folder.Write(L"Maps/Family.mdr", "index");
    std::wstring const existing = folder.Write(L"existing", "mine");
    MapsDatabaseBundle_t const bundle(folder / L"Maps");
    bundle.ExtractFile(L"FAMILY.MDR", folder / L"copy");
    EXPECT_EQ(test::ReadText(folder / L"copy"), "index");
    // The target exists, so the call must fail, and the text read afterwards shows that it was not
    // overwritten.
    EXPECT_THROW(bundle.ExtractFile(L"Family.mdr", existing), win::Error_t);
    EXPECT_EQ(test::ReadText(existing), "mine");
    // A missing source raises win::Error_t here, while OpenFile and CopyFile raise
    // fil::FileNotFound_t.
    EXPECT_THROW(bundle.ExtractFile(L"missing", folder / L"other"), win::Error_t);
}

TEST(MapsDatabaseBundle, CopiesIntoADiskImage) {
    test::TempFolder_t const folder;
    test::Bytes_t const content = test::RandomBytes(3000, 5);
    folder.Write(L"Maps/00000100.rgn", content);
    MapsDatabaseBundle_t const bundle(folder / L"Maps");
    std::wstring const image = folder.Write(L"image", "");
    {
        // The inner block ends this disk's life before the image is opened again, so the second
        // disk has to read what reached the image file.
        dsk::Disk_t disk(glo::MakeSmart<mpl::FileMedia_t>(image, false, thr::Event_t()), 4, dsk::Geometry_t(4, 16, 32));
        // The partition is sized for the one file of 3000 bytes that it will hold.
        dsk::UsedBlocks_t const used({3000});
        dsk::Partition_t* const partition = disk.CreatePartition(L"Maps", dsk::PartitionParams_t(used), true);
        // The root directory is used only after the partition is formatted.
        partition->Format(used.rootDirBlocks);
        bundle.CopyFile(L"00000100.RGN", partition->RootDirectory());
        EXPECT_THROW(bundle.CopyFile(L"missing", partition->RootDirectory()), fil::FileNotFound_t);
        disk.Flush();
    }
    // No geometry is passed this time, and the partition is taken by its index.
    dsk::Disk_t disk(glo::MakeSmart<mpl::FileMedia_t>(image, true, thr::Event_t()), 4);
    dsk::File_t file(L"00000100.RGN", disk.GetPartition(0)->RootDirectory(), dsk::File_t::OpenMode_t::Read);
    // Sized from the stored file, so a wrong size there also fails the comparison with the
    // content.
    test::Bytes_t copied(file.Size());
    EXPECT_EQ(file.Read(copied.data(), file.Size()), 3000u);
    EXPECT_EQ(copied, content);
}

}  // namespace
