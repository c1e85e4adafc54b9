// Reading GPX as the program does: each file is first tested, and then validated and bound.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "GPX_Namespaces.h"
#include "Ratio.h"
#include "Test_Home.h"
#include "WIN_Application.h"
#include "XML_Document.h"
#include "XML_Parts.h"

namespace {

// The count is also the seed, so equal counts give identical text. With 135,000 points of some 90
// characters the file comes to about 12 MB.
std::string Waypoints(int count) {
    std::mt19937 random(count);
    std::uniform_real_distribution<double> degrees(-80, 80);
    std::string text = "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"bench\">\n";
    for (int i = 0; i < count; ++i) {
        text += "<wpt lat=\"" + std::to_string(degrees(random)) + "\" lon=\"" + std::to_string(degrees(random)) +
                "\"><name>Point " + std::to_string(i) + "</name><cmt>Comment " + std::to_string(i) + "</cmt></wpt>\n";
    }
    return text + "</gpx>\n";
}

double SecondsToRead(std::vector<std::wstring> const& paths) {
    return bench::Seconds([&] {
        for (std::wstring const& path : paths) {
            glo::Assert(xml::IsXmlFile(path));
            xml::IFileStream_t stream(path, gpx::AllNamespaces());
            // The document is a temporary, so it is destroyed within the loop and its teardown is
            // part of the measured time.
            xml::Document_t().Read(stream);
        }
    });
}

void LargeFileAgainstXmllint(benchmark::State& state) {
    test::TempFolder_t const& folder = test::Home();
    std::wstring const path = folder.Write(L"large.gpx", Waypoints(135'000));
    // The schema comes from the program's own resources and lies beside the data, so that xmllint
    // has to validate as well as parse.
    folder.Write(L"gpx.xsd", win::LoadResourceBytes(win::ResourceId_t(L"GPXv11.xsd")));
    // The cd happens in the shell that std::system starts and leaves this process's working
    // directory alone. Starting the shell and xmllint counts towards the yardstick.
    std::string const command = "cd '" + std::filesystem::path(folder.Path()).string() +
                                "' && xmllint --noout --schema gpx.xsd large.gpx 2>/dev/null";
    bench::Compare(
        state, 1.5, [&] { return SecondsToRead({path}); },
        [&] { return bench::Seconds([&] { glo::Assert(std::system(command.c_str()) == 0); }); });
}
BENCHMARK(LargeFileAgainstXmllint)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Counts every '<', closing tags included. A point from Waypoints has six and the gpx element two,
// so 135,000 points give 810,002.
std::size_t CountTags(std::wstring const& path) {
    std::size_t tags = 0;
    std::FILE* const file = std::fopen(std::filesystem::path(path).c_str(), "rb");
    std::vector<char> block(1 << 20);
    for (std::size_t size; (size = std::fread(block.data(), 1, block.size(), file)) > 0;) {
        char const* const end = block.data() + size;
        // The search resumes one past each hit. If the last byte of a block is a hit, the
        // remaining length is 0 and memchr returns null, which ends the loop. A single byte cannot
        // be split between two blocks, so nothing is carried over.
        for (char const* at = block.data(); (at = static_cast<char const*>(std::memchr(at, '<', end - at))); ++at) {
            ++tags;
        }
    }
    std::fclose(file);
    return tags;
}

// Finding where to cut a long file, which comes before its parts are read at once, against reading it and counting its
// tags: the cuts are found without reading the whole.
void CuttingAgainstCountingTags(benchmark::State& state) {
    test::TempFolder_t const& folder = test::Home();
    std::wstring const path = folder.Write(L"large.gpx", Waypoints(135'000));
    static xml::XercesView_t const cUris[] = {u"http://www.topografix.com/GPX/1/1"};
    std::size_t tags = 0;
    bench::Compare(
        state, 0.1,
        [&] {
            return bench::Seconds([&] {
                // The root, the namespace and the child name must match what Waypoints writes.
                xml::DocumentParts_t::Shape_t const shape{
                    .root = "gpx", .uris = cUris, .child = "wpt", .closing = "<wpt lat='0' lon='0'/>"};
                auto const parts = xml::DocumentParts_t::Cut(path, shape, 8, 1);
                glo::Assert(parts && parts->Count() == 8);
            });
        },
        [&] { return bench::Seconds([&] { tags += CountTags(path); }); });
    // The sum runs over all iterations and serves to keep the counting from being optimized away.
    benchmark::DoNotOptimize(tags);
}
BENCHMARK(CuttingAgainstCountingTags)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Both sides read 20,000 points, 2000 files of 10 against one file, so the ratio shows the cost of
// opening, testing and setting up per file.
void SmallFilesAgainstOne(benchmark::State& state) {
    constexpr int cFiles = 2000;
    constexpr int cEach = 10;
    test::TempFolder_t const& folder = test::Home();
    std::vector<std::wstring> paths;
    // The seed is the same for each small file, so they differ in name but not in content.
    for (int i = 0; i < cFiles; ++i) paths.push_back(folder.Write(std::to_wstring(i) + L".gpx", Waypoints(cEach)));
    std::wstring const whole = folder.Write(L"whole.gpx", Waypoints(cFiles * cEach));
    bench::Compare(
        state, 8, [&] { return SecondsToRead(paths); }, [&] { return SecondsToRead({whole}); });
}
BENCHMARK(SmallFilesAgainstOne)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
