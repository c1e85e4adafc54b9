// Building the image of a large map set against cat of the same files into one file. The families have no search
// index and no traffic file, whose trimmers have benchmarks of their own; the estimates and the list file count.
#include <filesystem>
#include <string>
#include <vector>

#include "MSB_MapImage.h"
#include "Platform_Process.h"
#include "Ratio.h"
#include "Test_Files.h"
#include "Test_Home.h"
#include "Test_MapWriter.h"
#include "Test_Products.h"

namespace {

constexpr std::uint32_t cProduct = 0x00090001;
constexpr std::uint32_t cMapCount = 200;
constexpr std::size_t cFillerSize = 2'000'000;  // The bulk of each map, in a file that is only copied.

// Fills both callback roles of CreateMapImage, which is why it is passed twice. Message boxes
// return 0 at once and phase changes do nothing, so no user interface is timed.
class Quiet_t final : public tui::MessageBoxIntf_t, public vdx::MapImagePhaseChangeIntf_t {
public:
    unsigned Show(std::wstring const&, unsigned, unsigned) override { return 0; }
    void BuildingMdr() override {}
    void BuildingTrf() override {}
    void BuildingImg() override {}
};

std::string Digits(std::uint32_t id) {
    std::string const digits = std::to_string(id);
    // Pads to eight digits: 42 becomes 00000042. The id may have at most eight digits, as the
    // unsigned subtraction would wrap for a longer one.
    return std::string(8 - digits.size(), '0') + digits;
}

void Put(std::wstring const& path, test::Bytes_t const& bytes) {
    // The map's own folder has to exist before a file can be written into it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    test::WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

// Installs the product and gives the folder of its tiles.
std::wstring Install() {
    test::Tdb_t tdb{.id = cProduct, .familyName = "Large"};
    test::Bytes_t const filler = test::RandomBytes(cFillerSize, 1);
    std::vector<std::pair<std::string, test::Bytes_t>> files;
    for (std::uint32_t id = 1; id <= cMapCount; ++id) {
        test::MapModel_t model;
        model.name = Digits(id);
        model.id = id;
        model.box = {0x1000, 0x1000, 0, 0};
        model.levels = {{0, 24, false}};
        test::MapSubdivision_t subdivision;
        subdivision.box = model.box;
        model.subdivisions = {subdivision};
        test::Tdb_t::Region_t region{.id = id};
        for (auto& [extension, bytes] : test::WriteMap(model).subfiles) {
            // The size is recorded here, before the next statement moves the bytes away.
            region.files.push_back({Digits(id) + extension, static_cast<std::uint32_t>(bytes.size())});
            // The files wait in memory because the folder they belong in is known only once the
            // bundle is written.
            files.emplace_back(Digits(id) + "/" + Digits(id) + extension, std::move(bytes));
        }
        // The filler is listed in the region like the real subfiles, with the size of the file
        // that is put on disk.
        region.files.push_back({Digits(id) + ".NOD", static_cast<std::uint32_t>(filler.size())});
        files.emplace_back(Digits(id) + "/" + Digits(id) + ".NOD", filler);
        tdb.regions.push_back(region);
    }
    std::wstring const bundle =
        test::WriteBundle(test::UserMapsFolder() + L"/Large.zmap",
                          {.name = "Large", .id = 9, .products = {{.id = 1, .content = Encode(tdb)}}});
    // The folder name carries the id 1 that the product was given in the bundle above.
    std::wstring const tiles = bundle + L"Product1/";
    for (auto const& [name, bytes] : files) Put(tiles + std::wstring(name.begin(), name.end()), bytes);
    return tiles;
}

void ImageAgainstCat(benchmark::State& state) {
    test::Home();
    std::wstring const tiles = Install();
    vdb::Database_t database(vdb::Name_t(L"WPT"), 32);
    for (std::uint32_t id = 1; id <= cMapCount; ++id) {
        // The ids and the product number repeat those that Install used, so the database selects
        // all 200 installed maps.
        database.map_insert(vdb::Map_t(id, L"Map", cProduct, L"Large", L""));
    }
    database.vol_update(vdb::Volume_t(L"LARGE"));
    test::TempFolder_t const folder;
    Quiet_t quiet;
    thr::Progress_t progress;
    // Nothing here sets this event, so the build is never cancelled.
    thr::Event_t const cancel;

    auto const timed = [&](auto const& fill) {
        std::wstring const target = folder / L"target";
        // The empty target is made before the clock starts, so both sides fill an existing file.
        test::WriteFile(target, "");
        double const seconds = bench::Seconds([&] { fill(target); });
        std::filesystem::remove(target);
        return seconds;
    };
    auto const build = [&](std::wstring const& target) {
        vdx::CreateMapImage(quiet, progress, cancel, quiet, target, database, L"Receiver", {}, false, false);
    };
    auto const cat = [&](std::wstring const& target) {
        // The pattern goes one folder down, as each map's files lie in a folder named after its
        // id.
        if (platform::Run({L"sh", L"-c", LR"(cat "$0"/*/* > "$1")", tiles, target}) != 0) {
            state.SkipWithError("cat failed");
        }
    };
    bench::Compare(
        state, 4, [&] { return timed(build); }, [&] { return timed(cat); });
}
BENCHMARK(ImageAgainstCat)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
