/*
 * Feeds broken index images to the directory and map index readers and checks that they fail with
 * the library's own exceptions. The first two tests build a valid image, pass it to
 * test::ForEachDamagedWithin, and open and exercise each damaged copy in a callback. The last two
 * use fixed images whose map table size does not fit the file: one demands an error from
 * GetMapIds, the other bounds the largest allocation made while addresses are searched. Directory
 * images are served from an in-memory database as FAMILY.MDR, while the map index is written to a
 * temporary folder.
 */
#include <gtest/gtest.h>

#include "MPB_Exception.h"
#include "MPL_MapDirectory.h"
#include "MPL_MapIndex.h"
#include "TDB_Exception.h"
#include "Test_Allocations.h"
#include "Test_Bytes.h"
#include "Test_Expect.h"
#include "Test_Files.h"
#include "Test_IndexWriter.h"
#include "Test_MapIndexFile.h"
#include "Test_MapsDatabase.h"

namespace mpl {
namespace {

// Taken from the work area type itself, so that the figure handed to ForEachDamagedWithin follows
// the type when its size changes.
constexpr std::size_t cIndexBuffers = sizeof(MDB_work_area_tag_type);

// Every search and lookup of the directory once; any glo::Exception_t of the library may come back.
void UseEverything(MapDirectory_t const& d) {
    // Each group of calls below gets its own run through this wrapper, so an exception in one
    // search does not keep the later ones from running. An exception of another type passes
    // through to the caller.
    auto const tolerate = [](auto&& action) {
        try {
            action();
        } catch (glo::Exception_t const&) {
        }
    };
    // The count comes from the index, which may be damaged, so the conversions stop at record 4
    // even if it claims millions. Record numbers start at 1. If GetMapIds throws, the conversions
    // are skipped too, as both share one wrapper.
    tolerate([&] {
        std::set<std::uint32_t> ids;
        d.GetMapIds(ids);
        for (std::uint32_t n = 1; n <= std::min<std::uint32_t>(d.MapCount(), 4); ++n) d.ConvertMapRNumToId(n);
    });
    // The name is asked for inside the loop, so that the record behind each result is used as well
    // as the search that found it. The encoding is the one the opened index reports, not a fixed
    // code page.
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
    // Walks four levels, with the record number found at one level as the criterion of the next:
    // state, township, range, section. One wrapper spans the whole walk, so an exception at any
    // depth ends it for the remaining states too.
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
    // The numbers are fixed at 1 to 6 and not limited by a count from the index, so a number the
    // index lacks may be asked for. The first exception ends the loop.
    tolerate([&] {
        MDB_mdr_ucity_type city{};
        for (std::uint32_t n = 1; n <= 6; ++n) d.GetCityInfo(n, city);
    });
}

// There are two stages with different demands. Opening may fail only with MdbException_t; once a
// copy has opened, UseEverything accepts the broader glo::Exception_t from the searches.
TEST(DirectoryDamage, ADamagedIndexFailsAsAnErrorOfTheLibrary) {
    test::Bytes_t const bytes = test::WriteIndex(test::SurveyedIndex(true)).bytes;
    test::ForEachDamagedWithin(bytes, 150, cIndexBuffers, [&](test::Bytes_t const& damaged) {
        // Declared before the directory, so it is destroyed after it and the directory never
        // outlives the database it was opened on.
        test::MemoryMapsDatabase_t database;
        {
            // The inner braces end this object's life right after the copy is stored, so that
            // opening and searching below run without it.
            test::Unwatched_t const copying;
            database.Add(L"FAMILY.MDR", damaged);
        }
        MapDirectory_t directory;
        try {
            directory.Open(7, MapsDatabase_t(database), L"FAMILY");
        } catch (MdbException_t const&) {
            // Leaves only the callback for this copy: a refused index is a good outcome and there
            // is no open directory to search.
            return;
        }
        UseEverything(directory);
    });
}

// Here the only failure accepted from opening is tdb::BadProductInstallation_t, since the index is
// reached through a tdb::Family_t that names its path.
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
        // Looks up each key that the iteration yields. This stands outside the try block, so once
        // a damaged index has opened, neither iterating nor finding may throw.
        for (auto const& [map, where] : index) index.find(map);
    });
}

// A family index that fuzzing found, whose map table claims 0xFFFFFFF0 bytes of 4-byte records: the ids are read only
// once the table is known to lie within the file, and a table that does not is the reader's failure, not fewer maps.
TEST(DirectoryDamage, AMapTablePastTheFileIsAnError) {
    test::Bytes_t const found = test::Hex(
        "a8 02 'TALDEX MDR' 01 00*8 e4 04 01 00*5 a8 02 00 00 f0 ff ff ff 04 00*47 b4 02 00 00 37 00 00 00 0b 00"
        " 18 15 00 00 eb 02 00 00 12 00 00 00 06 00 05 00 00 00 fd 02 00 00 28 00 00 00 0a 00 a3 0a 00*16 25 03 00"
        " 00 06 00 00 00 02 00*5 2b 03 00 00 0a 00*7 35 03 00 00 50 00 00 00 10 00 03 4c 04 00*15 85 03 00 00 20"
        " 00 00 00 08 00*5 a5 03 00 00 12 00 00 00 06 00*5 b7 03 00 00 84 00*58 3b 04 00 00 05 00 00 00 01 00 00"
        " 88 00 00 40 04 00 00 24 00 00 00 09 00 cd 00 00 00 64 04 00 00 08 00 00 00 02 00 00 10 03 00 6c 04 00 00"
        " 20 00 00 00 08 00*5 8c 04 00 00 12 00 00 00 06 00*5 9e 04 00 00 05 00 00 00 01 00*5 a3 04 00 00 03 00 00"
        " 00 01 00*5 a6 04 00 00 05 00 00 00 01 00*5 ab 04 00 00 12 00 00 00 06 00 07 00 00 00 bd 04 00 00 18 00"
        " 00 00 08 00 8f 00*75 d5 04 00 00 04 00 00 00 04 00*5 d9 04 00 00 8c 00 00 00 23 00 03 00 00 00 eb 04 00"
        " 00 18 00 00 00 08 00 03 00 00 00 ee 04 00 00 0c 00 00 00 03 00*5 f0 04 00 00 14 00 00 00 05 00*53 a5 a5"
        " 00 00 f3 04 00 00 f7 04 00 00 10 00 00 00 08 00 00 00 03 00 00 00 04 00 00 00 07 05 00 00 04 00 00 00 02"
        " 00 00 00 03 00*24 01 00 00 00 02 00 00 00 03 00 00 01 01 11 00 80 13 00 00 01 02 80 02 01 11 00 00 13 00"
        " 00 01 02 00 02 02 12 00 80 13 00 00 03 03 80 03 01 13 00 80 21 00 00 04 01 80 01 02 14 00 80 27 00 00 05"
        " 02 80 01*4 00 00 02 02 01 05 00 00 03 ff 02 80 00 00 01 21 00 80 34 00 00 00 43 00 02 21 00 00 34 00 00"
        " 00 42 00 03 22 00 80 40 00 00 03 ff 1f 01 23 00 80 6c 00*5 2a 01 2b 04 2f 05 01 01 02 04 00 85 03 02 07"
        " 03 01 01 02 03 31 00 80 01 80 3c 00 00 c0 00 00 00 02 05 01 00 32 00 00 01 40 4b 00 00 85 00 00 00 03 0c"
        " 0b 0a 01 00 40 01 00 7a 00*4 34 12 01 01 00 00 34 00 00 05 80 64 00 00 00 05 00 00 01 02 00 00 35 00 00"
        " 05 80 56 00 00 41 00 00 00 01 01 00 01 00 5e 00 00 02 01 00 01 00 5e 00 00 02 02 00 01 00 74 00 00 03 01"
        " 00 01 00 2f 00 00 01 01 00 09 00 00 02 01 00 09 00 00 03 01 00 1b 00 00 00 41 42 31 00 41 42 32 00"
        " 'Alba' 00 'Albe' 00 'Ashford' 00 'Borea' 00 'Brook' 00 'Cley' 00 45 31 00 'East' 00 'High St' 00 49 6e"
        " 6e 00 'Le Mill Rd' 00 'Mill' 00 4e 31 00 4e 32 00 'New Inn' 00 'North' 00 'Old Inn' 00 'Quay' 00 53 31"
        " 00 'South' 00 'Tower' 00 5a 5a 39 00 03 04 09 06 02 03 22 00 80 40 00 00 03 00 01 21 00 80 34 00 00 00"
        " 15 02 21 00 00 34 00 00 00 2a 01 23 00 80 6c 00*4 05 00 0a 00 13 00 0c 00 03 01 00 01 00 30 00 00 01 01"
        " 00 01 00 40 00 00 02 01 00 01 00 40 00 00 02 02 00 01 00 50 00 00 01 01 00 10 00 00 02 01 00 10 00 00 03"
        " 01 00 20 00 00 01 02 03 05 04 02 03 01 04 01 02 05 03 01 2f 00 00 01 01 02 5e 00 00 02 02 04 74 00 00 00"
        " 04 01 09 00 00 01 01 01 c4 01 0e 00 00 01*4 03 1b 00 00 04 04 03 84 36 00 80 82 38 41 01 00 6c 2a 0e 00"
        " 80 45 2c 00 00 69 9a 02 00 00 95 e6 47 8c 06 81 88 01 20 2d 2f 00 11 00 00 00 12 00 00 00 21 00 00 00 22"
        " 00 00 00 07 01 07 03");
    // The fixture's own index with its map table moved to the file's end, three records of 4 bytes of which the last
    // is cut short by 2: an error, not two ids.
    test::Bytes_t cut = test::WriteIndex(test::FamilyIndex()).bytes;
    // Writes a 32-bit value with its low byte first, as the header stores it: 12 becomes 0C 00 00
    // 00. The four bytes from the given position must lie within the image.
    auto const put = [&](std::size_t at, std::uint32_t value) {
        for (std::size_t i = 0; i < 4; ++i) cut[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    // With an image of N bytes the table starts at N - 10 and, being 12 bytes long, ends at N + 2.
    // Records at table offsets 0 and 4 fit; the one at 8 has only two of its bytes in the file.
    put(29, static_cast<std::uint32_t>(cut.size() - 10));
    put(33, 12);
    // The record size takes two bytes, low byte first.
    cut[37] = 4, cut[38] = 0;
    for (test::Bytes_t const& bytes : {found, cut}) {
        test::MemoryMapsDatabase_t database;
        database.Add(L"FAMILY.MDR", bytes);
        // Not guarded by a try block: both images must still open, as the failure is expected only
        // when the map ids are read.
        MapDirectory_t const directory(7, MapsDatabase_t(database), L"FAMILY");
        // Starts with an id in the set, so that the check for emptiness below shows that GetMapIds
        // clears old content even when it fails. An empty set would pass that check untouched.
        std::set<std::uint32_t> ids{5};
        EXPECT_EQ(test::Raised<MdbException_t>([&] { directory.GetMapIds(ids); }).Status(), 1);
        EXPECT_TRUE(ids.empty());
    }
}

// A family index that fuzzing found, whose map table claims 0xFFFFFB0C bytes of 3-byte records: the maps in which a
// street occurs are listed in a list as long as the maps the file can hold, not the 1.4 billion that the header names.
TEST(DirectoryDamage, AStreetsMapListIsHeldToTheFile) {
    // The claimed size is 4,294,966,028 bytes, which at 3 bytes a record gives about 1,431,655,342
    // maps.
    test::Bytes_t const found = test::Hex(
        "a8 02 'TALDEX MDR' 01 00*8 e4 04 01 00*5 a8 02 00 00 0c fb ff ff 03 00*47 b4 02 00 00 37 00 00 00 0b 00"
        " 18 15 00 00 eb 02 00 00 12 00 00 00 06 00 05 00 00 00 fd 02 00 00 28 00 00 00 0a 00 a3 0a 00*16 25 03 00"
        " 00 06 00 00 00 02 00*5 2b 03 00 00 0a 00*7 35 03 00 00 50 00 00 00 10 00 03 4c 04 00*15 85 03 00 00 20"
        " 00 00 00 08 00*5 a5 03 00 00 12 00 00 00 06 00*5 b7 03 00 00 84 00*58 3b 84 00 00 05 00 00 00 01 00 00"
        " 88 00 00 40 04 00 00 24 00 00 00 09 00 cd 00 00 00 64 04 00 00 08 00 00 00 02 00 00 10 03 00 6c 04 00 00"
        " 20 00 00 00 08 00*5 8c 04 01 01 01 03 1b 00 00 04 04 03 84 36 00 00 00 12 00 00 00 06 00*5 9e 04 00 00"
        " 05 00 00 00 01 00*5 a3 04 00 00 03 00 00 00 01 00*5 a6 04 00 00 05 00 00 00 01 00*5 ab 04 00 00 12 00 00"
        " 00 06 00 07 00 00 00 bd 04 00 00 18 00 00 00 08 00 8f 00*75 d5 04 00 00 04 00 00 00 04 00*5 d9 04 00 00"
        " 8c 00 00 00 23 00 03 00 00 00 eb 04 00 00 18 00 00 00 08 00 03 00 00 00 ee 04 00 00 0c 00 00 00 03 00*5"
        " f0 04 00 00 14 00 00 00 05 00*53 a5 a5 00 00 f3 04 00 00 f7 04 00 00 10 00 00 00 08 00 00 00 03 00 00 00"
        " 04 00 00 00 07 05 00 00 04 00 00 00 02 00 00 00 03 00*24 01 00 00 00 02 00 00 00 03 00 00 01 01 11 00 80"
        " 13 00 00 01 02 80 02 01 11 00 00 13 00 00 01 02 00 02 02 12 00 80 13 00 00 03 03 80 03 01 13 00 80 21 00"
        " 00 04 01 80 01 02 14 00 80 27 00 00 05 02 80 01*4 00 00 02 02 01 05 00 00 03 ff 02 80 00 00 01 21 00 80"
        " 31 00 00 00 43 00 02 21 00 00 34 00 00 00 42 00 03 22 00 80 40 00 00 03 ff 1f 01 23 00 80 6c 00*5 2a 01"
        " 2b 04 2f 05 01 01 02 04 00 85 03 02 07 03 01 01 02 03 31 00 80 01 80 3c 00 00 c0 00 00 00 02 05 01 00 32"
        " 00 00 01 40 4b 00 00 85 00 00 00 03 0c 0b 0a 01 00 40 01 00 7a 00*4 34 12 01 01 db*15 00*48 3b 84 00 00"
        " 05 00 00 00 01 00 00 88 00 00 40 04 00 00 24 00 00 00 09 00 cd 00 00 00 64 04 00 00 08 00 00 00 02 00 00"
        " 10 03 00 6c 04 00 00 20 00 00 00 08 00*5 8c 04 00 00 12 00 00 00 06 00*5 9e 04 00 00 05 00 00 00 01 00*5"
        " a3 04 00 00 03 00 00 00 01 00*5 a6 04 00 00 05 00 00 00 01 00*5 ab 04 00 00 12 00 00 00 06 00 07 00 00"
        " 00 bd 04 00 00 18 00 00 00 08 00 8f 00*75 d5 04 00 00 04 00 00 00 04 00*5 d9 04 00 00 8c 00 00 00 23 00"
        " 03 00 00 00 eb 04 00 00 18 00 00 00 08 00 03 00 00 00 ee 04 00 00 0c 00 00 00 03 00*5 f0 04 00 00 14 00"
        " 00 db*4 41 db db db 00 'Alba' 00 'Albe' 00 'Ashford' 00 'Borea' 00 'Brook' 00 'Cley' 00 45 30 00 'East'"
        " 00 'High St' 00 49 6e 6e 00 'Le Mil' 00*21 a5 05 fa ff 03 00 00 00 04 00*5 a9 05 00 00 8c 00 00 00 23 00"
        " 03 00 00 00 bb 05 00 00 18 00 00 00 08 00 03 00 00 00 be 05 00 00 0c 00 00 00 03 00*5 c0 05 00 00 14 00"
        " 00 00 05 00 'l Rd' 00 'Mill' 00 4e 31 00 4e 32 00 'New Inn' 00 'North' 00 'Old Inn' 00 'Quay' 00 53 31"
        " 00 'South' 00 'Tower' 00 5a 5a 39 00 03 04 09 06 02 03 84*59 22 00 80 40 00 00 03 00 01 21 00 80 34 00"
        " 00 00 15 02 21 00 00 34 00 00 00 2a 01 23 00 80 6c 00*4 05 00 0a 00 13 00 0c 00 03 01 00 01 00 30 00 00"
        " 01 01 00 01 00 40 00 00 02 01 00 01 00 40 00 00 02 02 00 01 00 50 00 00 01 01 00 10 00 00 02 01 00 10 00"
        " 00 03 01 00 20 00 00 01 02 03 05 04 02 03 01 04 01 02 05 03 01 2f 00 00 01 01 02 5e 00 00 02 02 04 74 00"
        " 00 00 04 01 09 00 00 01 01 01 c4 01 0e 00 00 01*4 03 1b 00 00 04 04 03 84 36 00 80 82 38 41 01 00 6c 2a"
        " 0e 00 80 45 2c 00 00 69 9a 02 00 00 95 e6 47 8c 06 81 88 01 20 2d 2f 00 11 00 00 00 12 00 00 00 21 00 00"
        " 00 22 00 00 00 07 01 07 03");
    test::MemoryMapsDatabase_t database;
    database.Add(L"FAMILY.MDR", found);
    MapDirectory_t const directory(7, MapsDatabase_t(database), L"FAMILY");
    // The streets are gathered before any allocation watch exists, so the memory used to find them
    // is not measured. Those found before an exception stay in the list, and a street found by
    // more than one text is simply measured again.
    std::vector<FoundStreet_t> streets;
    for (wchar_t const* text : {L"", L"A", L"HIGH"}) {
        try {
            for (FoundStreet_t const& street : directory.FindStreets(StreetCriteria_t(text, 0, 1252, {}, 0))) {
                streets.push_back(street);
            }
        } catch (glo::Exception_t const&) {
        }
    }
    // Without a street the loop below would not run, and the test would pass without having
    // measured anything.
    ASSERT_FALSE(streets.empty());
    for (FoundStreet_t const& street : streets) {
        // A new watch for each street, declared outside the try block so that it can still be read
        // after the search has thrown.
        test::AllocationWatch_t const watch;
        try {
            // Results are walked to the end and dropped: what the search finds in this image does
            // not matter, only how much it allocates on the way.
            for (auto const& address :
                 directory.FindAddresses(AddressCriteria_t(L"1", street, gcNoRecord, gcNoRecord, 1252, {}))) {
                (void)address;
            }
        } catch (glo::Exception_t const&) {
        }
        // A record takes at least one byte, so the file cannot hold more maps than it has bytes.
        // One list element per byte is therefore a generous limit, yet far below a list sized by
        // the header. It is checked whether or not the search threw.
        EXPECT_LE(watch.Largest(), found.size() * sizeof(MDB_mdr_strt_mtch_type));
    }
}

}  // namespace
}  // namespace mpl
