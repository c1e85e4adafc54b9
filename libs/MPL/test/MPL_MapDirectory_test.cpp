/*
 * Tests a map directory from opening to closing: its counts, record and label reads, map id
 * conversions and refusal of damaged input, and then the cache that hands out directories by
 * family. Most of this runs on an index that Served_t writes and holds in a memory database. The
 * cache test instead installs bundles on disk and runs in a fresh process, where directories are
 * looked up by family or product id. Failed reads are expected as exceptions whose status or
 * message is compared, while absent tables are reported by counts and Has calls.
 */
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "MPB_Exception.h"
#include "MPL_MapDirectory.h"
#include "TDB_Exception.h"
#include "Test_Allocations.h"
#include "Test_Expect.h"
#include "Test_Files.h"
#include "Test_IndexWriter.h"
#include "Test_MapIndexFile.h"
#include "Test_MapsDatabase.h"
#include "Test_Products.h"
#include "Test_Srt.h"

namespace mpl {
namespace {

using test::IndexModel_t;

// The family index of the reader's tests, with a label in capitals for title-casing.
IndexModel_t Model() {
    IndexModel_t model = test::FamilyIndex();
    model.extraLabels = {"HIGH ST OF NW"};
    return model;
}

// An index served from memory under the name FAMILY, with SORT.SRT beside it when given.
struct Served_t {
    explicit Served_t(IndexModel_t const& model, test::Bytes_t const& sort = {}) : written(test::WriteIndex(model)) {
        test::Unwatched_t const copying;
        database.Add(L"FAMILY.MDR", written.bytes);
        // Empty bytes add no file at all, so the directory sees a missing sort file and not an
        // empty one.
        if (!sort.empty()) database.Add(L"FAMILY.SRT", sort);
    }
    test::MemoryMapsDatabase_t database;
    test::WrittenIndex_t written;
};

TEST(MapDirectory, OpensWithTheSortFileOfItsNameOnly) {
    IndexModel_t model = Model();
    model.codePage = 1250;  // Without a sort file the locale is 1252 whatever the header says.
    model.sortId = 7;       // The western table's.
    model.secondSortId = 2;
    test::SrtTable_t table = test::WesternTable();
    table.codePage = 1250;
    test::SrtFile_t srt;
    srt.directory1 = {table};

    // The Served_t is a temporary that ends with this statement, so the directory must keep hold
    // of what it needs from the database.
    MapDirectory_t plain(7, MapsDatabase_t(Served_t(model).database), L"FAMILY");
    EXPECT_TRUE(plain.IsOpen());
    EXPECT_EQ(plain.Locale().Value(), 1252u);
    EXPECT_EQ(plain.FamilyId(), 7);
    EXPECT_FALSE(plain.SortWorkArea().file);

    MapDirectory_t const collated(7, MapsDatabase_t(Served_t(model, srt.Bytes()).database), L"FAMILY");
    // The locale now follows the sort file, whose table was set to 1250 above.
    EXPECT_EQ(collated.Locale().Value(), 1250u);
    EXPECT_TRUE(collated.SortWorkArea().file);

    plain.Close();
    EXPECT_FALSE(plain.IsOpen());
    EXPECT_FALSE(MapDirectory_t().IsOpen());
    // A database without FAMILY.MDR makes the constructor raise, so no half-open directory is left
    // behind.
    auto const error = test::Raised<MdbException_t>(
        [] { MapDirectory_t(7, MapsDatabase_t(test::MemoryMapsDatabase_t()), L"FAMILY"); });
    EXPECT_EQ(error.Status(), 1);
}

TEST(MapDirectory, CountsTheModelsSections) {
    Served_t const served(Model());
    MapDirectory_t const d(7, MapsDatabase_t(served.database), L"FAMILY");
    IndexModel_t const m = Model();
    EXPECT_EQ(d.MapCount(), 3u);
    EXPECT_EQ(d.CountryOldCount(), m.countries.records.size());
    EXPECT_EQ(d.StateOldCount(), m.states.records.size());
    EXPECT_EQ(d.CountryAlphaCount(), m.countriesByName.records.size());
    EXPECT_EQ(d.StateAlphaCount(), m.statesByName.records.size());
    EXPECT_EQ(d.CountrySpellCount(), m.spelledCountries.records.size());
    EXPECT_EQ(d.StateSpellCount(), m.spelledStates.records.size());
    EXPECT_TRUE(d.HasAddressCityTable() && d.HasPostalCodeTable() && d.HasStreetTable() && d.HasFeatureTable());
    EXPECT_TRUE(d.HasStateTable() && d.HasCountryTable() && d.HasEuroPostalCodeTable());
    EXPECT_FALSE(d.HasPlsTable());

    // An index with nothing but a map list must still open and answer that its tables are absent.
    IndexModel_t bare;
    bare.maps = {0x100};
    MapDirectory_t const empty(7, MapsDatabase_t(Served_t(bare).database), L"FAMILY");
    EXPECT_FALSE(empty.HasStateTable() || empty.HasCountryTable() || empty.HasStreetTable());
    EXPECT_TRUE(empty.WorkArea().huffman_buffer.empty());  // No Huffman table section.
}

TEST(MapDirectory, ReadsRecordsAndRaisesForThoseItLacks) {
    Served_t const served(Model());
    MapDirectory_t const d(7, MapsDatabase_t(served.database), L"FAMILY");
    MDB_mdr_ucity_type city{};
    // Record numbers count from 1. City 3 is "Ashford", which lies in the map with record number
    // 2; that is a position in the index's map list, not a map id.
    d.GetCityInfo(3, city);
    EXPECT_EQ(city.map_rnum, 2u);
    EXPECT_EQ(city.city_ndx, 2u);
    EXPECT_EQ(city.lbl, served.written.Label("Ashford"));
    MDB_mdr_ucountry_type country{};
    d.GetCountryOldInfo(3, country);
    EXPECT_EQ(country.lbl, served.written.Label("Borea"));
    MDB_mdr_ustreet_type street{};
    d.GetStreetInfo(3, street);
    EXPECT_EQ(street.map_rnum, 3u);
    MDB_mdr_upcode_type postcode{};
    d.GetPostalCodeInfo(2, postcode);
    EXPECT_EQ(postcode.pcode_id, 0x102u);
    MDB_mdr_ufeat_type feature{};
    d.GetFeatureInfo(2, feature);
    EXPECT_EQ(feature.lbl, served.written.Label("Mill"));

    // City 6 lies past the end of its table and country 0 before the first record; both raise with
    // status 1. The last read has no table behind it at all and ends in the same status.
    EXPECT_EQ(test::Raised<MdbException_t>([&] { d.GetCityInfo(6, city); }).Status(), 1);
    EXPECT_EQ(test::Raised<MdbException_t>([&] { d.GetCountryOldInfo(0, country); }).Status(), 1);
    MDB_mdr_pls_ustate_type survey{};
    EXPECT_EQ(test::Raised<MdbException_t>([&] { d.GetPlsStateInfo(1, survey); }).Status(), 1);
}

TEST(MapDirectory, FetchesLabelsInTitleCaseAndBothStreetForms) {
    Served_t const served(Model());
    MapDirectory_t const d(7, MapsDatabase_t(served.database), L"FAMILY");
    std::uint32_t const capitals = served.written.Label("HIGH ST OF NW");
    EXPECT_EQ(d.GetLabel(capitals, 0), L"HIGH ST OF NW");
    // Title case is more than one capital a word: "OF" goes to lower case, while "NW" keeps its
    // capitals.
    EXPECT_EQ(d.GetLabel(capitals, 0x800), L"High St of NW");
    EXPECT_EQ(d.GetLabel(served.written.Label("Borea"), 0), L"Borea");
    // An offset beyond the labels raises instead of returning an empty text.
    EXPECT_EQ(test::Raised<MdbException_t>([&] { d.GetLabel(0xFFFFFF, 0); }).Status(), 1);

    MDB_mdr_ustreet_type street{};
    d.GetStreetInfo(3, street);  // "Le Mill Rd", whose prefix "Le " is 3 bytes.
    EXPECT_EQ(d.GetLabel(street, 0), L"Le Mill Rd");
    // Selector bit 0x2 leaves out the prefix: skipping the 3 bytes of "Le " in "Le Mill Rd" gives
    // "Mill Rd".
    EXPECT_EQ(d.GetLabel(street, 0x2), L"Mill Rd");
}

TEST(MapDirectory, ConvertsMapIdsAndRecordNumbers) {
    Served_t const served(Model());
    MapDirectory_t const d(7, MapsDatabase_t(served.database), L"FAMILY");
    // The 5 put in beforehand must be gone afterwards, which shows that GetMapIds replaces the set
    // and does not add to it.
    std::set<std::uint32_t> ids{5};
    d.GetMapIds(ids);
    EXPECT_EQ(ids, (std::set<std::uint32_t>{0x100, 0x200, 0x300}));
    // The record number is the map's place in the list, counted from 1: 0x200 is second of three,
    // so 2, and record 3 leads back to 0x300.
    EXPECT_EQ(d.ConvertMapIdToRNum(0x200), 2u);
    EXPECT_EQ(d.ConvertMapRNumToId(3), 0x300u);
    // 0x250 is 592 in decimal, as the message prints it. It lies between two existing ids, so a
    // search that settled for the nearest one would be noticed.
    auto const unknown = test::Raised<MdbException_t>([&] { d.ConvertMapIdToRNum(0x250); });
    EXPECT_EQ(unknown.Message(), L"MapId: 592\nBad map id\nError code: 3\n");
    EXPECT_EQ(test::Raised<MdbException_t>([&] { d.ConvertMapRNumToId(4); }).Message(),
              L"RecNum: 4\nBad record num\nError code: 1\n");

    // Here the record exists and reads well, but a map id of 0 is not accepted as a result. The
    // error therefore has no line with an error code.
    IndexModel_t zero = Model();
    zero.maps = {0, 0x200, 0x300};
    MapDirectory_t const z(7, MapsDatabase_t(Served_t(zero).database), L"FAMILY");
    EXPECT_EQ(test::Raised<Exception_t>([&] { z.ConvertMapRNumToId(1); }).Message(), L"RecNum: 1\nBad map id result\n");
}

// A header holds a type and the first record of that type, and a type's records run up to the next
// header's first. With {1, 1} and {2, 4} the city features are records 1 to 3, so 4 - 1 = 3. With
// no next header they run to the end of the five features.
TEST(MapDirectory, CountsCityFeaturesFromTheFeatureTypeHeaders) {
    struct {
        std::vector<test::IxFeatureHeader_t> headers;
        bool cityTable;
        std::uint32_t count;
    } const cases[] = {
        {{{0x2A, 1}, {0x2B, 4}}, false, 0},  // The first header is not of type 1.
        {{{1, 1}}, true, 5},                 // One header: every feature.
        {{{1, 1}, {2, 4}}, true, 3},
        {{}, false, 0},
    };
    for (auto const& c : cases) {
        IndexModel_t model = Model();
        model.featureHeaders.records = c.headers;
        MapDirectory_t const d(7, MapsDatabase_t(Served_t(model).database), L"FAMILY");
        EXPECT_EQ(d.HasFeatureCityTable(), c.cityTable);
        EXPECT_EQ(d.CityFeatureCount(), c.count);
    }
}

TEST(MapDirectory, AnswersWithoutACountryWhenTheReaderHasNone) {
    Served_t const served(Model());
    MapDirectory_t const d(7, MapsDatabase_t(served.database), L"FAMILY");
    // The index has three maps, so 9 names none. The first call answers with the no-label value
    // and the second with a nonzero status; neither raises.
    EXPECT_EQ(d.GetCountryLabelId(9, 9), 0xFFFFFFFFu);
    std::uint32_t city = 0, state = 0, country = 0;
    EXPECT_NE(d.GetContainerLabelIds(9, 9, city, state, country), 0);
}

TEST(MapDirectory, RefusesAHuffmanTableBeyondTheFileBeforeAllocating) {
    IndexModel_t model = Model();
    model.labels = test::IndexLabels_t::huffman;
    test::Bytes_t bytes = test::WriteIndex(model).bytes;
    // The untouched index is opened first, to show that the Huffman labels work and that the error
    // below comes from the altered descriptor alone.
    MapDirectory_t const fine(7, MapsDatabase_t(Served_t(model).database), L"FAMILY");
    EXPECT_FALSE(fine.WorkArea().huffman_buffer.empty());
    EXPECT_EQ(fine.GetLabel(Served_t(model).written.Label("Borea"), 0), L"Borea");

    // The Huffman descriptor sits at header byte 232: offset, size, record size. Records of 1 byte, 0xFFFFFFF0 of them.
    for (int k = 0; k < 4; ++k) bytes[232 + 4 + k] = k == 0 ? 0xF0 : 0xFF;
    // The record size takes two bytes, low byte first. At 1 byte a record the descriptor now
    // claims a table of nearly 4 GiB.
    bytes[232 + 8] = 1;
    bytes[232 + 9] = 0;
    test::MemoryMapsDatabase_t database;
    database.Add(L"FAMILY.MDR", bytes);
    // The watch starts after the database has its copy of the file, so that only allocations made
    // while opening count.
    test::AllocationWatch_t const watch;
    auto const error = test::Raised<MdbException_t>([&] { MapDirectory_t(7, MapsDatabase_t(database), L"FAMILY"); });
    EXPECT_EQ(error.Status(), 1);
    // The largest single allocation may exceed the file by at most 64 KiB. Code that made room for
    // the claimed table before comparing it with the file size would go far beyond that.
    EXPECT_LT(watch.Largest(), bytes.size() + 65536);
}

// Family 7 with an index folder that holds FAMILY.MDR, family 8 without an index, family 9 whose index folder holds
// no index file.
void InstallIndexes() {
    // Creates the parent folders first, since the Index folder may not exist yet when the file is
    // written.
    auto const put = [](std::wstring const& path, test::Bytes_t const& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        test::WriteFile(path, std::string(bytes.begin(), bytes.end()));
    };
    std::wstring const coast = test::WriteBundle(test::UserMapsFolder() + L"/Coast.zmap",
                                                 {.name = "Coast", .id = 7, .idx = "Coast.idx", .mdr = "Index"});
    put(coast + L"Index/FAMILY.MDR", test::WriteIndex(Model()).bytes);
    test::WriteBundle(test::UserMapsFolder() + L"/Plain.zmap", {.name = "Plain", .id = 8});
    std::wstring const empty = test::WriteBundle(test::UserMapsFolder() + L"/Empty.zmap",
                                                 {.name = "Empty", .id = 9, .idx = "Empty.idx", .mdr = "Index"});
    put(empty + L"Index/README", test::Bytes("none"));
}

TEST(MapDirectoryCache, GivesEachThreadItsOwnDirectoryOfAFamily) {
    test::InFreshProcess([] {
        InstallIndexes();
        MapDirectory_t& mine = MapDirectory(std::uint16_t{7});
        EXPECT_TRUE(mine.IsOpen());
        // A product id carries its family in the upper 16 bits, so 0x00070001 leads to family 7
        // and to the same directory object.
        EXPECT_EQ(&MapDirectory(std::uint32_t{0x00070001}), &mine);
        // Family 0 gets a closed directory, the same one on each call, and family 8, installed
        // without an index, also gets a closed one. Neither is an error, so callers have to check
        // IsOpen.
        EXPECT_FALSE(MapDirectory(std::uint16_t{0}).IsOpen());
        EXPECT_EQ(&MapDirectory(std::uint16_t{0}), &MapDirectory(std::uint16_t{0}));
        EXPECT_FALSE(MapDirectory(std::uint16_t{8}).IsOpen());

        MapDirectory_t* theirs = nullptr;
        std::set<std::uint32_t> theirIds;
        std::thread([&] {
            // The directory is used only inside its own thread. After the join its address is
            // compared but never followed, because the object may have ended with the thread.
            theirs = &MapDirectory(std::uint16_t{7});
            theirs->GetMapIds(theirIds);
        }).join();
        EXPECT_NE(theirs, &mine);
        std::set<std::uint32_t> ids;
        mine.GetMapIds(ids);
        EXPECT_EQ(ids, theirIds);
        EXPECT_EQ(ids.size(), 3u);

        // Searches run at once on two threads, each in its own directory, give the same results.
        auto const search = [] {
            // The directory is fetched inside the function, so each thread gets its own; a
            // reference captured from outside would make both threads share one search state.
            MapDirectory_t const& d = MapDirectory(std::uint16_t{7});
            std::vector<std::uint32_t> found;
            // Repeating the search gives the two threads time to overlap.
            for (int round = 0; round < 50; ++round) {
                for (FoundPostalCode_t const& code :
                     d.FindPostalCodes(PostalCodeCriteria_t(L"A", 0, d.Encoding(), {}, 0))) {
                    found.push_back(code.record);
                }
            }
            return found;
        };
        std::vector<std::uint32_t> first, second;
        std::thread a([&] { first = search(); });
        std::thread b([&] { second = search(); });
        a.join();
        b.join();
        EXPECT_EQ(first, second);
        // Each round finds three postal codes, so 50 rounds give 150. This also rules out that
        // both threads agree only because both found nothing.
        EXPECT_EQ(first.size(), 50u * 3u);

        for (int k = 0; k < 2; ++k) {  // Not remembered: the next call tries again.
            std::wstring const message = test::Raised<MapException_t>([] { MapDirectory(std::uint16_t{9}); }).Message();
            // Only the beginning is compared; the text after the file name label is left open.
            EXPECT_TRUE(message.starts_with(L"No map directory files found.\nFamily: 9\nMdr file name: "));
        }
        // Family 10 is not installed at all, so the error comes from the product lookup and has
        // another type than that of a family whose index files are missing.
        EXPECT_EQ(test::Raised<tdb::Exception_t>([] { MapDirectory(std::uint16_t{10}); }).Message(),
                  L"Looking for Family ID: 10");
    });
}

}  // namespace
}  // namespace mpl
