/*
 * Times a million sequential reads of 4 bytes through the file hooks against the same reads on a
 * file object. Both sides open the same 4,000,000-byte file before the clock starts and check each
 * read, so the ratio shows what the hooks add per call.
 */
#include <cstdint>
#include <string>

#include "FIL_File.h"
#include "MPB_FileHooks.h"
#include "MPB_MapsDatabaseBundle.h"
#include "Ratio.h"
#include "Test_Files.h"

namespace {

constexpr std::uint32_t cReads = 1'000'000;
constexpr std::uint32_t cReadSize = 4;

// Every read of every map reader goes through the hooks: they may add no allocation, conversion or exception.
void ReadThroughTheHooks(benchmark::State& state) {
    test::TempFolder_t const folder;
    std::wstring const path = folder.Write(L"00000100.RGN", test::RandomBytes(cReads * cReadSize, 1));
    MDB_user_hndl_type const handle{.database = mpl::MapsDatabaseBundle_t(folder.Path())};
    fil::FilePtr_t hooked;
    if (mdb_fopen(handle, &hooked, "00000100.RGN") != 0) state.SkipWithError("the hooks cannot open the file");
    fil::File_t direct(path, fil::FileIntf_t::OpenFor_t::Read);
    // Both loops add to this sum, which keeps the reads in use; being unsigned, it may wrap
    // without harm.
    std::uint32_t sum = 0;

    auto const throughHooks = [&] {
        return bench::Seconds([&] {
            std::uint8_t bytes[cReadSize];
            for (std::uint32_t i = 0; i < cReads; ++i) {
                // The hook takes the offset with each call, while the direct loop must seek first.
                // The largest offset is 3,999,996.
                if (mdb_fread(hooked, std::int64_t{i} * cReadSize, bytes, cReadSize, nullptr) != 0) {
                    state.SkipWithError("a read failed");
                }
                sum += bytes[0];
            }
        });
    };
    auto const onTheFile = [&] {
        return bench::Seconds([&] {
            std::uint8_t bytes[cReadSize];
            for (std::uint32_t i = 0; i < cReads; ++i) {
                direct.AbsoluteSeek(i * cReadSize);
                if (direct.Read(bytes, cReadSize) != cReadSize) state.SkipWithError("a read failed");
                sum += bytes[0];
            }
        });
    };
    bench::Compare(state, 1.5, throughHooks, onTheFile);
    benchmark::DoNotOptimize(sum);
}
// No iteration count is set, so the library chooses one.
BENCHMARK(ReadThroughTheHooks)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
