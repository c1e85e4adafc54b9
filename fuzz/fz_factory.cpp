// The map factory over the products that the maps library's tests install, with one file of that tree replaced:
// products changed, maps opened by region and id, by image and position, the base map and the detail maps it leads to
// by position, each opened map walked for its points. Input: byte 0 picks the file (modulo the count, in path order;
// FZ_FACTORY_LIST=1 prints them); the rest takes its place. FZ_FACTORY_SEEDS=DIR writes the intact files as seeds.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GLO_Exception.h"
#include "MPL_Installed.h"
#include "MPL_MapFactory.h"
#include "Test_Home.h"
#include "fz_fix.h"

namespace {

using fz::Attempt;

struct Tree_t {
    std::vector<std::filesystem::path> files;
    std::vector<std::string> originals;
};

Tree_t& Tree() {
    static Tree_t tree = [] {
        test::Home();
        test::Install();
        Tree_t t;
        for (auto const& entry : std::filesystem::recursive_directory_iterator(test::UserMapsFolder())) {
            if (entry.is_regular_file()) t.files.push_back(entry.path());
        }
        std::sort(t.files.begin(), t.files.end());
        for (auto const& file : t.files) t.originals.push_back(fz::ReadAll(file));
        if (char const* dir = std::getenv("FZ_FACTORY_SEEDS")) {  // Each file as it was installed, as a seed.
            for (std::size_t k = 0; k < t.files.size() && k < 256; ++k) {
                std::ofstream out(std::string(dir) + "/file" + std::to_string(k), std::ios::binary);
                out.put(static_cast<char>(k));
                out << t.originals[k];
            }
        }
        if (std::getenv("FZ_FACTORY_LIST")) {
            for (std::size_t k = 0; k < t.files.size(); ++k) std::printf("%zu %s\n", k, t.files[k].c_str());
        }
        return t;
    }();
    return tree;
}

void Walk(mpl::Map_t const& map) {
    std::size_t n = 0;
    for (mpl::Point_t const& point : map.FindPoints(map.PointCriteria())) {
        (void)map.GetLabel(point.point, 0);
        if (++n > 1000) break;
    }
}

geo::Position_t At(std::int32_t lat, std::int32_t lon) {
    return {lat * test::cUnit, lon * test::cUnit};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    Tree_t& tree = Tree();
    if (size < 1 || tree.files.empty()) return 0;
    std::size_t const which = data[0] % tree.files.size();
    fz::WriteAll(tree.files[which], reinterpret_cast<char const*>(data + 1), size - 1);
    geo::Position_t const west = At(test::cSplit / 2, test::cSplit / 2);
    geo::Position_t const east = At(test::cSplit / 2, test::cSplit + test::cSplit / 2);
    {
        mpl::MapFactory_t factory = mpl::UniqueMapFactory();
        for (std::uint32_t const product : {test::cInstalledA, test::cInstalledB}) {
            try {
                factory.ChangeProduct(product);
            } catch (glo::Exception_t const&) {
                continue;
            }
            Attempt([&] { Walk(factory.OpenMap(100, {}, L"")); });
            Attempt([&] { Walk(factory.OpenMap(200, 200u, L"")); });
            Attempt([&] { Walk(factory.OpenMap(300, 300u, L"")); });
            Attempt([&] { Walk(factory.OpenMapAt(L"00000200", east, L"", 24)); });
            for (std::uint8_t const resolution : {std::uint8_t{24}, std::uint8_t{16}}) {
                Attempt([&] {
                    factory.OpenBaseMap(east, resolution, L"");
                    Walk(factory.BaseMap());
                    factory.VerifyBaseMap(west, resolution);
                });
                Attempt([&] { Walk(factory.OpenMapAt(east, L"", resolution)); });
                Attempt([&] { Walk(factory.OpenMapAt(west, L"", resolution)); });
            }
            Attempt([&] { factory.ChangeProduct(0); });
        }
    }
    fz::WriteAll(tree.files[which], tree.originals[which].data(), tree.originals[which].size());
    return 0;
}
