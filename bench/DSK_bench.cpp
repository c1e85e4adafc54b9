/*
 * Times packing 500 files of 1,000,000 bytes into one disk image against a shell cat of the same
 * files. PackAgainstCat writes the files once, outside the clock, then gives bench::Compare two
 * runs that fill the same target path in turn. It is registered with the names in order and
 * shuffled; the yardstick does the same work in both, since the shell expands *.RGN in sorted
 * order.
 */
#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "DSK_Directory.h"
#include "DSK_FileMedia.h"
#include "Platform_Process.h"
#include "Ratio.h"
#include "Test_Files.h"

namespace {

constexpr std::uint32_t cFileCount = 500;
constexpr std::uint32_t cFileSize = 1'000'000;
constexpr std::uint32_t cCacheSize = 32;

void Pack(test::TempFolder_t const& folder, std::vector<std::wstring> const& names, std::wstring const& target) {
    auto const media = glo::MakeSmart<mpl::FileMedia_t>(target, false, thr::Event_t());
    dsk::Disk_t image(media, cCacheSize, dsk::LargestGeometryFittingIn(UINT32_MAX));
    // The sizes of all files must be known up front, because both the partition's parameters and
    // the Format call take their figures from this.
    dsk::UsedBlocks_t const used(std::vector(names.size(), cFileSize));
    dsk::Partition_t* const partition = image.CreatePartition(L"Maps", dsk::PartitionParams_t(used), true);
    partition->Format(used.rootDirBlocks);
    for (std::wstring const& name : names) {
        dsk::File_t file(name, partition->RootDirectory(), dsk::File_t::OpenMode_t::Write);
        dsk::CopyFile(folder / name, file);
        file.Close();
    }
    // Flushing inside Pack puts these last writes within the measured time.
    image.Flush();
}

// Names that come out of order move the directory's records about.
void PackAgainstCat(benchmark::State& state, bool isShuffled) {
    test::TempFolder_t const folder;
    test::Bytes_t const content = test::RandomBytes(cFileSize, 1);
    std::vector<std::wstring> names;
    while (names.size() < cFileCount) {
        // Eight digits in each name, 10000000 to 10000499, so text order equals number order until
        // the shuffle.
        names.push_back(std::to_wstring(10'000'000 + names.size()) + L".RGN");
        folder.Write(names.back(), content);
    }
    if (isShuffled) std::shuffle(names.begin(), names.end(), std::mt19937(1));

    auto const timed = [&](auto const& fill) {
        std::wstring const target = folder / L"target";
        double const seconds = bench::Seconds([&] { fill(target); });
        std::filesystem::remove(target);
        return seconds;
    };
    auto const pack = [&](std::wstring const& target) {
        test::WriteFile(target, "");
        Pack(folder, names, target);
    };
    auto const cat = [&](std::wstring const& target) {
        // sh takes the first argument after the script as $0, here the folder, and the next as $1.
        if (platform::Run({L"sh", L"-c", LR"(cat "$0"/*.RGN > "$1")", folder.Path(), target}) != 0) {
            state.SkipWithError("cat failed");
        }
    };
    bench::Compare(
        state, 3, [&] { return timed(pack); }, [&] { return timed(cat); });
}
BENCHMARK_CAPTURE(PackAgainstCat, Sorted, false)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PackAgainstCat, Shuffled, true)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
