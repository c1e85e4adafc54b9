/*
 * Runs the searches of a map directory against a small family index that is written and served
 * from memory. Opened_t writes the index model, puts it in a memory database beside a collation
 * table and opens the directory on it; the tests then gather what a Find call yields and compare
 * it with the model or with the reader's own functions. Criteria carry the typed text and search
 * type into the directory, and the results ask the same directory for their names. The country and
 * state tables are built on demand by the first search that needs them, so the order of calls
 * matters in those tests. The last test opens its directories by hand, because it alters the index
 * bytes first.
 */
#include <gtest/gtest.h>

#include "MPB_Exception.h"
#include "MPL_MapDirectory.h"
#include "Test_Allocations.h"
#include "Test_Expect.h"
#include "Test_IndexWriter.h"
#include "Test_MapsDatabase.h"
#include "Test_Srt.h"
#include "index/MDB_MdrPostcodeTypeAhead.h"

namespace mpl {
namespace {

// The model comes in by value, so a test can start from the default, change some sections and pass
// the result on.
test::IndexModel_t Collated(test::IndexModel_t model = test::FamilyIndex()) {
    model.sortId = 7;  // The western table's, which ignores case at the primary level.
    model.secondSortId = 2;
    return model;
}

// The family index of the reader's tests, served from memory as FAMILY.MDR with its collation table.
struct Opened_t {
    // The database is a local that ends with this constructor while the tests search later, so the
    // directory must work from what it was handed in Open, not from this variable.
    explicit Opened_t(test::IndexModel_t const& model = Collated()) : written(test::WriteIndex(model)) {
        test::MemoryMapsDatabase_t database;
        database.Add(L"FAMILY.MDR", written.bytes);
        test::SrtFile_t srt;
        srt.directory1 = {test::WesternTable()};
        database.Add(L"FAMILY.SRT", srt.Bytes());
        // Both files are found by the base name FAMILY, the index under .MDR and the collation
        // table under .SRT.
        directory.Open(7, MapsDatabase_t(database), L"FAMILY");
    }
    // Kept after opening because tests look up label offsets in it, such as that of "Borea".
    test::WrittenIndex_t written;
    MapDirectory_t directory;
};

// Walks a search range once and keeps a copy of each item in order. The decay strips const and
// reference from the iterator's result, so the vector owns its elements and outlives the range.
template <class Items>
auto Collect(Items const& items) {
    std::vector<std::decay_t<decltype(*items.begin())>> found;
    for (auto const& item : items) found.push_back(item);
    return found;
}

TEST(DirectorySearch, PostalCodesAreWhatTheReaderFinds) {
    Opened_t const opened;
    MapDirectory_t const& d = opened.directory;
    for (SearchType_t const type : {0u, 3u}) {
        // The text is in lower case here while the reader below gets "AB", so equal results also
        // show that the case typed makes no difference.
        PostalCodeCriteria_t const criteria(L"ab", 0, d.Encoding(), {}, type);
        std::vector<std::pair<std::uint32_t, std::wstring>> found;
        for (FoundPostalCode_t const& code : d.FindPostalCodes(criteria)) {
            found.emplace_back(code.record, code.DisplayName(d));
        }
        // The reader on its own, with the same state.
        PostalCodeSearch_t search;
        // This fills the reader's state from the criteria and has to come before the first reader
        // call, which continues from that state.
        search.AcceptCriteria(criteria, d.SortWorkArea());
        std::vector<std::pair<std::uint32_t, std::wstring>> expected;
        // The first call finds the nearest match and the second steps on from it; both return 0
        // while there is a record, and another status ends the walk.
        for (int status = MDB_mdr_splfnd_nrst_pcode(&d.WorkArea(), "AB", &search.Current()); status == 0;
             status = MDB_mdr_splfnd_nxt_pcode(&d.WorkArea(), &search.Current())) {
            expected.emplace_back(search.Current().current, d.GetLabel(search.Current().postcode.lbl, 0));
        }
        EXPECT_EQ(found, expected) << type;
        // Two empty lists would compare equal, and front() needs an element, so the test stops
        // here if nothing was found.
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found.front(), (std::pair<std::uint32_t, std::wstring>{1, L"AB1"}));
    }
    EXPECT_TRUE(Collect(d.FindPostalCodes(PostalCodeCriteria_t(L"QQ", 0, d.Encoding(), {}, 3))).empty());
}

TEST(DirectorySearch, StreetsNameThemselves) {
    Opened_t const opened;
    MapDirectory_t const& d = opened.directory;
    std::vector<std::wstring> streets;
    for (FoundStreet_t const& street : d.FindStreets(StreetCriteria_t(L"high", 0, d.Encoding(), {}, 3))) {
        // Selector 0x824 must give the same text as DisplayName, while 0 below asks for the plain
        // label.
        EXPECT_EQ(street.Name(d, 0x824), street.DisplayName(d));
        streets.push_back(street.Name(d, 0));
    }
    ASSERT_FALSE(streets.empty());
    EXPECT_EQ(streets.front(), L"High St");
}

TEST(DirectorySearch, AStreetInNoMapGivesNoAddressAndNoIntersection) {
    Opened_t const opened;
    MapDirectory_t const& d = opened.directory;
    FoundStreet_t nowhere;
    nowhere.record = 99;
    FoundStreet_t high;
    high.record = 1;
    // Street 99 must end in an empty range, not an exception. The two intersection searches below
    // put it first and then second, so that either street may be the one that is missing.
    EXPECT_TRUE(Collect(d.FindAddresses(AddressCriteria_t(L"12", nowhere, gcNoRecord, gcNoRecord, 1252, {}))).empty());
    EXPECT_TRUE(
        Collect(d.FindIntersections(IntersectionCriteria_t(nowhere, high, gcNoRecord, gcNoRecord, {}))).empty());
    EXPECT_TRUE(
        Collect(d.FindIntersections(IntersectionCriteria_t(high, nowhere, gcNoRecord, gcNoRecord, {}))).empty());
}

TEST(DirectorySearch, FindsTheGroupEntryOfACityFeature) {
    test::IndexModel_t model = Collated();
    model.featureHeaders.records = {{1, 1}};  // Every feature group record is of type 1.
    Opened_t const cities(model);
    EXPECT_EQ(cities.directory.CityGroupIndexForString(L"inn"), 1u);  // Group record 1 names feature 1, "Inn".
    Opened_t const none;                                              // No group of type 1.
    // Records count from 1, which leaves 0 free to say that there is no such group.
    EXPECT_EQ(none.directory.CityGroupIndexForString(L"inn"), 0u);
}

// A progress callback that returns false tells the search to stop.
bool Cancel(std::uint8_t, std::uint8_t, void*) {
    return false;
}

TEST(DirectorySearch, ACancelRaisesInTheFirstStep) {
    Opened_t const opened;
    MapDirectory_t const& d = opened.directory;
    PostalCodeCriteria_t const criteria(L"AB", 0, d.Encoding(), {}, 3);
    d.SetSearchProgressCallback(Cancel, nullptr);
    // The result is never iterated: the error has to come out of FindPostalCodes itself, which
    // already takes the first step.
    auto const error = test::Raised<SearchException_t>([&] { d.FindPostalCodes(criteria); });
    EXPECT_EQ(error.Status(), 4);
    EXPECT_EQ(error.Message(), L"Error code: 4\nString: AB\n");
    d.SetSearchProgressCallback(nullptr, nullptr);
}

std::vector<std::wstring> Texts(std::vector<FoundCountry_t> const& found) {
    std::vector<std::wstring> texts;
    for (FoundCountry_t const& country : found) texts.push_back(country.Text());
    return texts;
}

std::vector<std::wstring> Texts(std::vector<FoundState_t> const& found) {
    std::vector<std::wstring> texts;
    for (FoundState_t const& state : found) texts.push_back(state.Text());
    return texts;
}

using Texts_t = std::vector<std::wstring>;

TEST(DirectoryRegions, SearchTheSpelledTablesInWalkOrder) {
    Opened_t const opened;
    MapDirectory_t const& d = opened.directory;
    CountrySearch_t search;
    // This has to stay ahead of the first FindCountries, which builds the tables; after that a
    // null result would no longer show the unbuilt state.
    EXPECT_EQ(d.FindFirstCountry(search, CountryCriteria_t(L"alba", 0, 0, 1)), nullptr);  // Tables not built.
    // Type 1 accepts only the equal name, so "ALB" finds nothing although "Alba" begins with it.
    // Type 0 starts at the first entry not before the text and runs to the end of the table: "A"
    // gives both countries, "B" only Borea.
    struct {
        wchar_t const* text;
        SearchType_t type;
        Texts_t countries;
    } const cases[] = {
        {L"ALBA", 1, {L"Alba"}}, {L"A", 0, {L"Alba", L"Borea"}},  // Before the first: the whole table.
        {L"B", 0, {L"Borea"}},   {L"C", 0, {}},                   // Beyond the last.
        {L"ALB", 1, {}},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(Texts(d.FindCountries(CountryCriteria_t(c.text, 0, 0, c.type))), c.countries)
            << std::string(c.text, c.text + wcslen(c.text));
    }
    // North is the first state not before "n", and South follows it to the end of the table.
    EXPECT_EQ(Texts(d.FindStates(StateCriteria_t(L"n", 0, 0, 0))), (Texts_t{L"North", L"South"}));
    std::vector<FoundCountry_t> const borea = d.FindCountries(CountryCriteria_t(L"BOREA", 0, 16, 1));
    ASSERT_EQ(borea.size(), 1u);
    EXPECT_EQ(borea[0].Label(), opened.written.Label("Borea"));
    EXPECT_EQ(borea[0].Record(), 3u);
    EXPECT_EQ(borea[0].DisplayName(d), L"Borea");
}

TEST(DirectoryRegions, TheOlderTablesKeepOneEntryPerName) {
    // Without the two spelled sections the directory has to fall back on the older country and
    // state tables.
    test::IndexModel_t model = Collated();
    model.spelledCountries = {};
    model.spelledStates = {};
    Opened_t const opened(model);
    MapDirectory_t const& d = opened.directory;
    // Nothing sorts before an empty text, so a type 0 search returns the whole table.
    EXPECT_EQ(Texts(d.FindCountries(CountryCriteria_t(L"", 0, 0, 0))), (Texts_t{L"Alba", L"Borea"}));
    EXPECT_EQ(Texts(d.FindStates(StateCriteria_t(L"", 0, 16, 0))), (Texts_t{L"East", L"North", L"South"}));
    std::vector<FoundState_t> const north = d.FindStates(StateCriteria_t(L"north", 0, 0, 1));
    ASSERT_EQ(north.size(), 1u);
    // A state found through the older tables carries record 0 here, yet it can still name itself.
    EXPECT_EQ(north[0].Record(), 0u);
    EXPECT_EQ(north[0].DisplayName(d), L"North");
}

TEST(DirectoryRegions, ATableThatFailsHalfWayIsBuiltAgainNextTime) {
    test::IndexModel_t model = Collated();
    model.spelledCountries = {};
    model.spelledStates = {};
    test::WrittenIndex_t const written = test::WriteIndex(model);
    // The labels section (its size at 227) ends at the label of "Borea" or of "South", so that the table's first
    // records read and a later one fails.
    struct {
        char const* cut;
        void (*build)(MapDirectory_t const&);
    } const cases[] = {
        {"Borea", [](MapDirectory_t const& d) { d.FindCountries(CountryCriteria_t(L"", 0, 0, 0)); }},
        {"South", [](MapDirectory_t const& d) { d.FindStates(StateCriteria_t(L"", 0, 0, 0)); }},
    };
    for (auto const& c : cases) {
        // Each case cuts a fresh copy, so the first cut does not carry over into the second.
        test::Bytes_t bytes = written.bytes;
        std::uint32_t const size = written.Label(c.cut);
        // The size is stored low byte first: 0x0123 would be written as 23 01 00 00.
        for (int k = 0; k < 4; ++k) bytes.at(227 + k) = static_cast<std::uint8_t>(size >> (8 * k));
        test::MemoryMapsDatabase_t database;
        database.Add(L"FAMILY.MDR", bytes);
        test::SrtFile_t srt;
        srt.directory1 = {test::WesternTable()};
        database.Add(L"FAMILY.SRT", srt.Bytes());
        MapDirectory_t directory;
        // Opening still succeeds with the shortened section; the failure appears only when a
        // search builds its table.
        directory.Open(7, MapsDatabase_t(database), L"FAMILY");
        test::Raised<MdbException_t>([&] { c.build(directory); });
        test::Raised<MdbException_t>([&] { c.build(directory); });  // Never a partial table from the first call.
    }
}

}  // namespace
}  // namespace mpl
