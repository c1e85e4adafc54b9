/*
 * Pins the sizes that MapBuilder_t predicts and the checks that refuse a map set before the first
 * phase. BlockBytes and MapFileSizes work out the expected sizes from the installed files, apart
 * from the builder's own sums. The last test then uses the two estimates as free space and as
 * receiver capacity, so that its rows sit exactly on a limit or one byte beside it.
 */
#include "DSK_Sizing.h"
#include "MDB_MdrTestIndex.h"
#include "MDR_Trimmer.h"
#include "MSB_MapBuilder.h"
#include "MSB_Testing.h"
#include "Platform_FileSystem.h"
#include "TRF_TrafficMessaging.h"
#include "TRF_Trimmer.h"
#include "Test_Expect.h"
#include "Test_Qtx.h"
#include "WIN_AppMetaData.h"

namespace vdx {
namespace {

using msbtest::MapImage;

// The block count comes back in sectors, and the shift by 9 multiplies by 512: 3 sectors give 1536
// bytes. The result is cut to 32 bits, so it suits sets below 4 GB only.
std::uint32_t BlockBytes(std::vector<std::uint32_t> const& sizes) {
    return static_cast<std::uint32_t>(dsk::UsedBlocks_t(sizes).Sectors() << 9);
}

// The declared sizes of the map files of the default choice without elevation files, and the TYP file's.
std::vector<std::uint32_t> MapFileSizes(msbtest::Installed_t const& installed) {
    std::vector<std::uint32_t> sizes;
    for (std::uint32_t const tile : {0x100U, 0x200U}) {
        for (auto const& [name, bytes] : installed.tiles.at(tile)) {
            if (name.find(".DEM") == name.npos) sizes.push_back(static_cast<std::uint32_t>(bytes.size()));
        }
    }
    // Plain leaves routing out and declares five files, so its last one is not counted.
    for (auto const& [name, bytes] : installed.tiles.at(0x400)) {
        if (name.find(".NOD") == name.npos) sizes.push_back(static_cast<std::uint32_t>(bytes.size()));
    }
    sizes.push_back(700);
    sizes.push_back(static_cast<std::uint32_t>(installed.typ.size()));
    return sizes;
}

TEST_F(MapImage, EstimatesCountDeclaredMapSizesTheListAndTheTrimmedFiles) {
    vdb::Database_t const database = msbtest::ChosenMaps();
    win::SmartTempFile_t const scratch(L"list");
    std::uint32_t const mapsSize = MapBuilder_t::GetMapsSize(database, scratch.Path().c_str(), false);

    // The list-file estimate: every entry with its own ids, products with zeros.
    test::Bytes_t const estimate = test::ReadBytes(scratch.Path());
    test::QtxFile_t const list = test::DecodeQtx(estimate);
    EXPECT_EQ(list.order, "LLLPPVFF");
    // The estimate keeps the submap id of the map itself, here 0x401, where the list in a built
    // image names 0x100. Both are single ids, so the record has the same length either way.
    EXPECT_EQ(list.maps.at(0).subMaps, (std::vector<std::uint32_t>{0x401}));
    EXPECT_EQ(list.products, (std::vector<test::QtxProduct_t>{{msbtest::cPlain, 0, 0}, {msbtest::cCoast, 0, 0}}));

    std::vector<std::uint32_t> sizes = MapFileSizes(mInstalled);
    // The list is a file of the image like the others, so it takes up blocks of its own in the
    // sum.
    sizes.push_back(static_cast<std::uint32_t>(estimate.size()));
    EXPECT_EQ(mapsSize, BlockBytes(sizes));

    test::OpenedIndex_t index(mInstalled.index);
    // The vector is extended, not rebuilt: the image estimate is the maps' sizes and the list,
    // plus what each trimmer expects to write for the Coast maps.
    sizes.push_back(mdr::Trimmer_t(*index.wa).EstimateSize({0x100, 0x200}));
    mpl::TrafficMessaging_t const traffic(mInstalled.coast + L"Coast.trf");
    sizes.push_back(static_cast<std::uint32_t>(trf::Trimmer_t(traffic.WorkArea()).EstimateSize({0x100, 0x200})));
    EXPECT_EQ(MapBuilder_t::GetImageSizeEstimate(database, scratch.Path().c_str(), mMessages, false),
              BlockBytes(sizes));
    EXPECT_TRUE(mMessages.shown.empty());

    EXPECT_EQ(MapBuilder_t::GetMapsSize(msbtest::ChosenMaps({}), scratch.Path().c_str(), false),
              BlockBytes({9}));  // 'V', its length, "TRIP", its end and the flag.
}

TEST_F(MapImage, AListFileThatDoesNotReachTheDiskFailsTheEstimate) {
    win::SmartTempFile_t const scratch(L"list");
    glo::Exception_t const error = test::Raised<glo::Exception_t>([&] {
        // The limit holds only inside the lambda, so it is lifted again before the message is
        // compared.
        test::FullDisk_t const full(20);  // Less than the estimate's first record.
        MapBuilder_t::GetMapsSize(msbtest::ChosenMaps(), scratch.Path().c_str(), false);
    });
    // A disk past its limit refuses the write with "File too large".
    EXPECT_EQ(error.Message(), L"Path: " + scratch.Path() + L"\nFile too large");
}

TEST_F(MapImage, ChecksTheSetAgainstTheLimitTheVolumeAndTheReceiver) {
    std::uint32_t estimate = 0, mapsSize = 0;
    {
        // The scratch list lives in this block only, because the loop below expects to find no
        // temporary file after a build.
        win::SmartTempFile_t const scratch(L"list");
        vdb::Database_t const database = msbtest::ChosenMaps();
        estimate = MapBuilder_t::GetImageSizeEstimate(database, scratch.Path().c_str(), mMessages, false);
        mapsSize = MapBuilder_t::GetMapsSize(database, scratch.Path().c_str(), false);
    }
    std::wstring const volume = platform::MountPoint(mTarget).value();
    std::wstring const noSpace =
        L"There is not enough free disk space on " + volume + L".\nPlease free up some space and try again.";
    std::wstring const tooLarge =
        L"The map set is larger than 4 GB.  " + win::AppMetaData().ProductName() +
        L" only supports sending map sets less than 4 GB in size. \nPlease select fewer maps and try again.";
    struct {
        std::vector<std::uint32_t> tiles;
        // Exactly the estimate is enough room; one byte less is refused before any phase is
        // entered.
        std::uint64_t freeSpace;
        // Unset means that the receiver names no limit. A capacity of 0x100000000 would be 0 in 32
        // bits and refuse everything, so that row passes only if the value is compared in its full
        // width.
        glo::Optional_t<unsigned long long> capacity;
        std::string phases;
        std::wstring message;  // Empty: the image is built.
    } const cases[] = {
        {{0x100, 0x200, 0x400}, estimate, {}, "MTI", L""},
        {{0x100, 0x200, 0x400}, estimate - 1, {}, "", noSpace},
        // The maps fit, so the check passes; the image, which holds the family files too, does not.
        {{0x100, 0x200, 0x400}, estimate, mapsSize, "MTI", ExcessText(estimate, mapsSize)},
        {{0x100, 0x200, 0x400}, estimate, mapsSize - 1, "", ExcessText(estimate, mapsSize - 1)},
        {{0x100, 0x200, 0x400}, estimate, 0x100000000ULL, "MTI", L""},
        {{0x100, 0x200, 0x400}, estimate, 0xFFFFFFFFFFFFULL, "MTI", L""},
        {{0x500}, 0xFFFFFFFFFFFFULL, {}, "", tooLarge},
        {{0x600}, 0xFFFFFFFFFFFFULL, {}, "", tooLarge},  // Exactly 2^32 bytes.
    };
    for (auto const& c : cases) {
        test::FreeSpace_t const space(c.freeSpace);
        test::WriteFile(mTarget, "");
        // Messages and phases pile up in the fixture, so they are cleared to let each row see its
        // own alone.
        mMessages.shown.clear();
        mPhases.order.clear();
        bool exited = false;
        try {
            Build(msbtest::ChosenMaps(c.tiles), false, c.capacity);
        } catch (glo::ExitThread_t const&) {
            exited = true;
        } catch (glo::Exception_t const& error) {
            // Any other exception is recorded with its origin and the loop goes on, so one failing
            // row does not hide the rest.
            ADD_FAILURE() << error.File() << ":" << error.Line();
        }
        // A refusal is a shown message followed by the end of the thread. The two go together: a
        // row with a message must exit, and a row without one must not.
        EXPECT_EQ(exited, !c.message.empty()) << c.freeSpace;
        EXPECT_EQ(mMessages.shown,
                  c.message.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.message});
        EXPECT_EQ(mPhases.order, c.phases);
        if (c.message.empty()) {
            // Only rows with the default choice come here. Five of the files are the list, the
            // index, the sort file, the traffic file and the TYP file; the other ten belong to the
            // maps.
            EXPECT_EQ(msbtest::ReadImage(mTarget).files.size(), 15U);
        }
        EXPECT_TRUE(msbtest::TemporaryFiles().empty());
    }
}

}  // namespace
}  // namespace vdx
