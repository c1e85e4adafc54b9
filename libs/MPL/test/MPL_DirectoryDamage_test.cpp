#include <gtest/gtest.h>

#include "MPB_Exception.h"
#include "MPL_MapDirectory.h"
#include "MPL_MapIndex.h"
#include "TDB_Exception.h"
#include "Test_Allocations.h"
#include "Test_Files.h"
#include "Test_IndexWriter.h"
#include "Test_MapIndexFile.h"
#include "Test_MapsDatabase.h"

namespace mpl {
namespace {

constexpr std::size_t cIndexBuffers = sizeof(MDB_work_area_tag_type);

// Every search and lookup of the directory once; any glo::Exception_t of the library may come back.
void UseEverything(MapDirectory_t const& d) {
    auto const tolerate = [](auto&& action) {
        try {
            action();
        } catch (glo::Exception_t const&) {
        }
    };
    tolerate([&] {
        std::set<std::uint32_t> ids;
        d.GetMapIds(ids);
        for (std::uint32_t n = 1; n <= std::min<std::uint32_t>(d.MapCount(), 4); ++n) d.ConvertMapRNumToId(n);
    });
    tolerate([&] {
        for (auto const& code : d.FindPostalCodes(PostalCodeCriteria_t(L"A", 0, d.Encoding(), {}, 0))) {
            code.DisplayName(d);
        }
    });
    tolerate([&] {
        for (auto const& street : d.FindStreets(StreetCriteria_t(L"H", 0, d.Encoding(), {}, 0))) street.DisplayName(d);
    });
    tolerate([&] {
        for (FoundCountry_t const& country : d.FindCountries(CountryCriteria_t(L"", 0, 16, 0))) country.DisplayName(d);
    });
    tolerate([&] {
        for (FoundState_t const& state : d.FindStates(StateCriteria_t(L"", 0, 16, 0))) state.DisplayName(d);
    });
    tolerate([&] {
        for (FoundPlsState_t const& state : d.FindPlsStates({})) {
            (void)state.DisplayName(d);
            for (FoundPlsTownship_t const& township : d.FindPlsTownships({state.record})) {
                for (FoundPlsRange_t const& range : d.FindPlsRanges({township.record})) {
                    for (FoundPlsSection_t const& section : d.FindPlsSections({range.record})) {
                        (void)section.DisplayName(d);
                    }
                }
            }
        }
    });
    tolerate([&] { d.CityFeatureCount(); });
    tolerate([&] {
        MDB_mdr_ucity_type city{};
        for (std::uint32_t n = 1; n <= 6; ++n) d.GetCityInfo(n, city);
    });
}

TEST(DirectoryDamage, ADamagedIndexFailsAsAnErrorOfTheLibrary) {
    test::Bytes_t const bytes = test::WriteIndex(test::SurveyedIndex(true)).bytes;
    test::ForEachDamagedWithin(bytes, 150, cIndexBuffers, [&](test::Bytes_t const& damaged) {
        test::MemoryMapsDatabase_t database;
        {
            test::Unwatched_t const copying;
            database.Add(L"FAMILY.MDR", damaged);
        }
        MapDirectory_t directory;
        try {
            directory.Open(7, MapsDatabase_t(database), L"FAMILY");
        } catch (MdbException_t const&) {
            return;
        }
        UseEverything(directory);
    });
}

TEST(DirectoryDamage, ADamagedMapIndexFailsAsABadInstallation) {
    test::TempFolder_t const folder;
    test::Bytes_t const bytes =
        test::Encode(test::MapIndexFile_t{.entries = {{1, 0x00070001, 1}, {2, 0x00070001, 2}, {3, 0x002C0000, 3}}});
    test::ForEachDamagedWithin(bytes, 150, 65536, [&](test::Bytes_t const& damaged) {
        std::wstring const path = folder.Write(L"Coast.idx", damaged);
        MapIndex_t index;
        try {
            index.Open(tdb::Family_t(7, L"Coast", tdb::InstallType_t::Bundle, {}, path, {}, {}));
        } catch (tdb::BadProductInstallation_t const&) {
            return;
        }
        for (auto const& [map, where] : index) index.find(map);
    });
}

}  // namespace
}  // namespace mpl
