// Reading GPX as the program does: each file is first tested, and then validated and bound.
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "GPX_Namespaces.h"
#include "Ratio.h"
#include "Test_Home.h"
#include "WIN_Application.h"
#include "XML_Document.h"

namespace {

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
            xml::Document_t().Read(stream);
        }
    });
}

void LargeFileAgainstXmllint(benchmark::State& state) {
    test::TempFolder_t const& folder = test::Home();
    std::wstring const path = folder.Write(L"large.gpx", Waypoints(135'000));
    folder.Write(L"gpx.xsd", win::LoadResourceBytes(win::ResourceId_t(L"GPXv11.xsd")));
    std::string const command = "cd '" + std::filesystem::path(folder.Path()).string() +
                                "' && xmllint --noout --schema gpx.xsd large.gpx 2>/dev/null";
    bench::Compare(
        state, 1.5, [&] { return SecondsToRead({path}); },
        [&] { return bench::Seconds([&] { glo::Assert(std::system(command.c_str()) == 0); }); });
}
BENCHMARK(LargeFileAgainstXmllint)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void SmallFilesAgainstOne(benchmark::State& state) {
    constexpr int cFiles = 2000;
    constexpr int cEach = 10;
    test::TempFolder_t const& folder = test::Home();
    std::vector<std::wstring> paths;
    for (int i = 0; i < cFiles; ++i) paths.push_back(folder.Write(std::to_wstring(i) + L".gpx", Waypoints(cEach)));
    std::wstring const whole = folder.Write(L"whole.gpx", Waypoints(cFiles * cEach));
    bench::Compare(
        state, 8, [&] { return SecondsToRead(paths); }, [&] { return SecondsToRead({whole}); });
}
BENCHMARK(SmallFilesAgainstOne)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
