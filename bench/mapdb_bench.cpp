#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "MDB_BitReader.h"
#include "MDB_Collation.h"
#include "MPB_FileHooks.h"
#include "Platform_Unicode.h"
#include "Ratio.h"
#include "Test_MapsDatabase.h"
#include "Test_Srt.h"

namespace {

// A file of the maps database that the readers' tests use, opened.
struct File_t {
    explicit File_t(test::Bytes_t bytes) {
        database.Add(L"DATA.BIN", std::move(bytes));
        handle.database = database;
        mdb_fopen(handle, &file, "DATA.BIN");
    }
    test::MemoryMapsDatabase_t database;
    MDB_user_hndl_type handle;
    fil::FilePtr_t file;
};

// A 16 MB stream read in widths 1 to 32, against walking the same file's windows and copying them.
void BitsAgainstWindows(benchmark::State& state) {
    constexpr std::uint32_t cSize = 16 << 20;
    File_t stream(test::RandomBytes(cSize, 3));
    auto const bits = [&] {
        mdb_fbitbuf_tag_type reader;
        mdb_fbitbuf_init(stream.file, 0, 0, &reader);
        std::uint32_t sum = 0;
        double const seconds = bench::Seconds([&] {
            for (std::uint32_t width = 1, value = 0; mdb_fbitbuf_fetch(&reader, &value, width) == 0;
                 width = width % 32 + 1) {
                sum += value;
            }
        });
        benchmark::DoNotOptimize(sum);
        return seconds;
    };
    auto const windows = [&] {
        std::vector<std::uint8_t> copy(512);
        return bench::Seconds([&] {
            for (std::uint32_t position = 0; position < cSize;) {
                mdb_fseek(stream.file, position, 0);
                void const* bytes = nullptr;
                std::uint32_t const count = mdb_get_fbuf(stream.file, &bytes, nullptr);
                if (count == 0) break;
                std::memcpy(copy.data(), bytes, count);
                benchmark::DoNotOptimize(copy.data());
                position += count;
            }
        });
    };
    bench::Compare(state, 25, bits, windows);
}
BENCHMARK(BitsAgainstWindows)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

std::vector<std::string> Names(std::size_t count) {
    static char const* const words[] = {"Mill",
                                        "Oak",
                                        "Ford",
                                        "Quay",
                                        "H\xf4tel",
                                        "Park",
                                        "Caf\xe9",
                                        "Farm",
                                        "Well",
                                        "Gate",
                                        "Cove",
                                        "M\xfchle",
                                        "Stra\xdf"
                                        "e",
                                        "Elm",
                                        "Fort",
                                        "Lock"};
    std::mt19937 random(1);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        std::string name = words[random() % std::size(words)];
        name += ' ';
        name += words[random() % std::size(words)];
        name += ' ' + std::to_string(random() % 1000);
        names.push_back(name);
    }
    return names;
}

// 100,000 names sorted at secondary strength under a sort file, against the platform's collator.
void SortAgainstCollator(benchmark::State& state) {
    File_t sort(test::SrtFile_t{{test::WesternTable()}, {}}.Bytes());
    MDB_srt_wa_type table;
    table.file = sort.file;
    MDB_open_srt_work_area(&table, 7, 0);
    std::vector<std::string> const names = Names(100'000);
    auto const collated = [&] {
        std::vector<std::string> sorted = names;
        return bench::Seconds([&] {
            std::sort(sorted.begin(), sorted.end(), [&](std::string const& a, std::string const& b) {
                return mdb_chr_strncmp_lvls(&table, a.c_str(), b.c_str(), 0xFFFFFFFF, 1) < 0;
            });
        });
    };
    auto const platform = [&] {
        std::vector<std::wstring> sorted;
        for (std::string const& name : names) {
            sorted.emplace_back(name.begin(), name.end());  // Latin-1 and 1252 agree on these letters.
            for (wchar_t& c : sorted.back()) c = static_cast<wchar_t>(static_cast<unsigned char>(c));
        }
        return bench::Seconds([&] {
            std::sort(sorted.begin(), sorted.end(),
                      [](std::wstring const& a, std::wstring const& b) { return platform::Collate(a, b) < 0; });
        });
    };
    bench::Compare(state, 10, collated, platform);
}
BENCHMARK(SortAgainstCollator)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// Counting characters under a plain single-byte table is counting bytes.
void LengthAgainstStrlen(benchmark::State& state) {
    test::SrtTable_t plain;
    plain.sortId = 3;
    plain.characters['a'] = {{{1, 1, 1, 0, 0}}};
    File_t sort(test::SrtFile_t{{plain}, {}}.Bytes());
    MDB_srt_wa_type table;
    table.file = sort.file;
    MDB_open_srt_work_area(&table, 3, 0);
    std::vector<std::string> const names = Names(200'000);
    auto const counted = [&] {
        std::uint64_t total = 0;
        double const seconds = bench::Seconds([&] {
            for (std::string const& name : names) total += mdb_chr_strlen(&table, name.c_str(), nullptr);
        });
        benchmark::DoNotOptimize(total);
        return seconds;
    };
    auto const strlen = [&] {
        std::uint64_t total = 0;
        double const seconds = bench::Seconds([&] {
            for (std::string const& name : names) total += std::strlen(name.c_str());
        });
        benchmark::DoNotOptimize(total);
        return seconds;
    };
    bench::Compare(state, 2, counted, strlen);
}
BENCHMARK(LengthAgainstStrlen)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
