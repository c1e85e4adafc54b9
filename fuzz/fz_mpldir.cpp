// The map facade's directory of a family over a damaged search index: mpl::MapDirectory_t open, every record
// getter and label, the city, street, postcode, feature, European postcode, country and state searches with their
// display names, the nearest-country and nearest-state steps, addresses and intersections of the streets found,
// the land survey walk and the European postcode positions. The index's three maps lie beside it, intact.
// Input: byte 0 bit 0 adds a western sort file FAMILY.SRT; bit 1 makes the rest that sort file beside the intact
// family index; otherwise the rest is FAMILY.MDR. FZ_MPLDIR_SEEDS=DIR writes the fixture indexes as seeds.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "GLO_Exception.h"
#include "MDR_TestSupport.h"
#include "MPB_MdrFilter.h"
#include "MPL_MapDirectory.h"
#include "Test_IndexWriter.h"
#include "Test_MapsDatabase.h"
#include "Test_Srt.h"
#include "fz_fix.h"

namespace {

using fz::Attempt;
constexpr std::uint32_t cMost = 48;  // Items taken of each search and records read of each table.

// Built once. It serves as the companion of a damaged index and, in WriteSeeds, as a seed of its
// own.
fz::Bytes const& WesternSort() {
    static fz::Bytes const bytes = [] {
        test::SrtFile_t srt;
        srt.directory1 = {test::WesternTable()};
        return srt.Bytes();
    }();
    return bytes;
}

// The intact index that stands in when the input is the sort file, and the source of two seeds.
fz::Bytes const& FamilyBytes() {
    static fz::Bytes const bytes = test::WriteIndex(test::FamilyIndex()).bytes;
    return bytes;
}

// Visits at most cMost items and does not advance the iterator after the last of them, so a
// damaged index cannot stretch a search without end. Whatever the iteration raises passes through
// to the caller's Attempt.
template <class Items, class Each>
void Take(Items const& items, Each&& each) {
    std::uint32_t n = 0;
    for (auto const& item : items) {
        each(item);
        if (++n >= cMost) break;
    }
}

// Reads the tables by record number. Every table has an Attempt of its own, so that one which
// raises does not keep the next from being read. Inside a table, an inner Attempt marks the calls
// whose failure should not end the loop.
void Records(mpl::MapDirectory_t const& d) {
    // The counts come from the damaged index and may be huge. Capping them before the + 1 in the
    // loops also keeps that sum from wrapping.
    auto const upTo = [](std::uint32_t count) { return std::min(count, cMost); };
    Attempt([&] {
        std::set<std::uint32_t> ids;
        d.GetMapIds(ids);
        for (std::uint32_t id : ids) d.ConvertMapIdToRNum(id);
        // Runs from 0 to one past the count, so 3 maps give the numbers 0 to 4. Records here start
        // at 1, so both ends are out of range, and the inner Attempt lets the loop go on after the
        // refusal of 0.
        for (std::uint32_t n = 0; n <= upTo(d.MapCount()) + 1; ++n) Attempt([&] { d.ConvertMapRNumToId(n); });
    });
    // No count is consulted here, so the loop simply tries numbers up to cMost. A feature that
    // raises ends it, while a label that raises costs only that label.
    Attempt([&] {
        for (std::uint32_t n = 1; n <= cMost; ++n) {
            MDB_mdr_ufeat_type feature{};
            d.GetFeatureInfo(n, feature);
            Attempt([&] { d.GetLabel(feature.lbl, 0); });
            Attempt([&] { d.GetLabel(feature.lbl, 0x800); });
        }
    });
    Attempt([&] {
        for (std::uint32_t n = 1; n <= cMost; ++n) {
            MDB_mdr_ucity_type city{};
            d.GetCityInfo(n, city);
            Attempt([&] { d.GetCityNumMatches(n); });
        }
    });
    // Reads one record past the count, as do the other loops with upTo: 3 states give the numbers
    // 1 to 4. The bad number comes last, so raising there loses nothing.
    Attempt([&] {
        MDB_mdr_ustate_type r{};
        for (std::uint32_t n = 1; n <= upTo(d.StateOldCount()) + 1; ++n) d.GetStateOldInfo(n, r);
    });
    Attempt([&] {
        MDB_mdr_ustate_alpha_type r{};
        for (std::uint32_t n = 1; n <= upTo(d.StateAlphaCount()) + 1; ++n) d.GetStateAlphaInfo(n, r);
    });
    Attempt([&] {
        MDB_mdr_ustate_alpha_spl_type r{};
        for (std::uint32_t n = 1; n <= upTo(d.StateSpellCount()) + 1; ++n) d.GetStateSpellInfo(n, r);
    });
    Attempt([&] {
        MDB_mdr_upcode_type r{};
        for (std::uint32_t n = 1; n <= cMost; ++n) d.GetPostalCodeInfo(n, r);
    });
    Attempt([&] {
        MDB_mdr_ucountry_type r{};
        for (std::uint32_t n = 1; n <= upTo(d.CountryOldCount()) + 1; ++n) d.GetCountryOldInfo(n, r);
    });
    Attempt([&] {
        MDB_mdr_ucntry_alpha_type r{};
        for (std::uint32_t n = 1; n <= upTo(d.CountryAlphaCount()) + 1; ++n) d.GetCountryAlphaInfo(n, r);
    });
    Attempt([&] {
        MDB_mdr_ucntry_alpha_spl_type r{};
        for (std::uint32_t n = 1; n <= upTo(d.CountrySpellCount()) + 1; ++n) d.GetCountrySpellInfo(n, r);
    });
    Attempt([&] {
        for (std::uint32_t map = 1; map <= 3; ++map)
            for (std::uint32_t country = 0; country <= 3; ++country) d.GetCountryLabelId(map, country);
    });
    Attempt([&] {
        // Leaves only this lambda when the index has no such table; the reads below still run.
        if (!d.HasFeatureCityTable()) return;
        std::uint32_t const count = std::min(d.CityFeatureCount(), cMost);
        for (std::uint32_t group = 1; group <= count; ++group) d.CityFeatureIndex(group);
    });
    Attempt([&] {
        for (wchar_t const* name : {L"inn", L"A", L""}) d.CityGroupIndexForString(name);
    });
    Attempt([&] {
        // The state count sets the range for all five land survey tables, whatever their own
        // sizes. Each getter has its own Attempt, since a number past the end of one table may be
        // good in another.
        std::uint32_t const states = std::min(d.PlsStateCount(), cMost);
        MDB_mdr_pls_ustate_type s{};
        MDB_mdr_pls_utownship_type t{};
        MDB_mdr_pls_urange_type r{};
        MDB_mdr_pls_usection_type c{};
        MDB_mdr_pls_uobj_type o{};
        for (std::uint32_t n = 1; n <= states + 1; ++n) {
            Attempt([&] { d.GetPlsStateInfo(n, s); });
            Attempt([&] { d.GetPlsTownshipInfo(n, t); });
            Attempt([&] { d.GetPlsRangeInfo(n, r); });
            Attempt([&] { d.GetPlsSectionInfo(n, c); });
            Attempt([&] { d.GetPlsObjectInfo(n, o); });
        }
    });
}

// The first step and up to eight more of a search run by hand; `between` sees the state after the first step.
// The item is the caller's, also when a step raises.
template <class Item, class Search, class Criteria, class Between = void (*)(Search&)>
void Steps(
    mpl::MapDirectory_t const& d, Item* (mpl::MapDirectory_t::*first)(Search&, Criteria const&) const,
    void (mpl::MapDirectory_t::*next)(Item*&, Search&) const, Criteria const& criteria,
    Between between = [](Search&) {}) {
    // The item is declared outside the try block so that the delete at the end reaches it on every
    // path. The next step takes the pointer by reference and may change it, and a null ends the
    // loop; deleting null does nothing.
    Search search;
    Item* item = nullptr;
    try {
        item = (d.*first)(search, criteria);
        if (item) between(search);
        for (int n = 0; item && n < 8; ++n) (d.*next)(item, search);
    } catch (glo::Exception_t const&) {
    }
    delete item;
}

// No region, then each kind of city, state or country filter: city numbers, names of a city, state and country, the
// labels of a state and country or of a country, a state and country by name, a country by name, a list of countries.
std::vector<mpl::CscFilterInfo_t> const& Regions() {
    // Ends with a null pointer. It is static so that it lasts as long as the regions that are
    // given it.
    static char const* const countries[] = {"BOREA", "Borea", nullptr};
    static std::vector<mpl::CscFilterInfo_t> const regions = [] {
        // Entry 0 keeps its default values and stands for no region. The loop starts at 1, so the
        // kind of every other entry equals its index.
        std::vector<mpl::CscFilterInfo_t> all(9);
        for (std::uint8_t kind = 1; kind < all.size(); ++kind) {
            mpl::CscFilterInfo_t& f = all[kind];
            f.kind = kind;
            f.word(2) = {1, "HIGH", countries};
            // The words are the same for all kinds apart from two numbers: this one is 3 for kind
            // 7 and 1 otherwise, and the one in word 6 is 30 for kind 2 and 0 otherwise.
            f.word(3) = {kind == 7 ? 3u : 1u, "North", nullptr};
            f.word(4) = {40, "Borea", nullptr};
            f.word(5) = {1, nullptr, nullptr};
            f.word(6) = {kind == 2 ? 30u : 0u, nullptr, nullptr};
        }
        return all;
    }();
    return regions;
}

// Runs the searches from text first, because the streets they find are the input of the address
// and intersection searches further down. If no street is found, that later loop does nothing.
void Searches(mpl::MapDirectory_t const& d) {
    std::uint32_t const cp = d.Encoding();
    std::vector<mpl::FoundStreet_t> streets;
    // Three types with three texts make nine rounds. The feature search also runs once per region,
    // which makes 9 x 9 = 81 searches.
    for (mpl::SearchType_t const type : {0u, 1u, 3u}) {
        for (wchar_t const* text : {L"", L"A", L"HIGH"}) {
            Attempt([&] {
                Take(d.FindCities(mpl::CityCriteria_t(text, {}, 0, cp, {}, type, type == 1)),
                     [&](mpl::FoundCity_t const& city) { (void)city.DisplayName(d); });
            });
            Attempt([&] {
                Take(d.FindStreets(mpl::StreetCriteria_t(text, 0, cp, {}, type)), [&](mpl::FoundStreet_t const& s) {
                    (void)s.DisplayName(d);
                    // Keeps copies of the first four streets over all rounds. The same street may
                    // appear twice when more than one text finds it.
                    if (streets.size() < 4) streets.push_back(s);
                });
            });
            Attempt([&] {
                Take(d.FindPostalCodes(mpl::PostalCodeCriteria_t(text, 0, cp, {}, type)),
                     [&](mpl::FoundPostalCode_t const& code) { (void)code.DisplayName(d); });
            });
            for (mpl::CscFilterInfo_t const& region : Regions()) {
                Attempt([&] {
                    Take(d.FindFeatures(mpl::FeatureCriteria_t(
                             text, 0, cp, mpl::MdrFilter_t(std::uint8_t{0}, std::uint8_t{0xFF}), region, {}, type)),
                         [&](mpl::FoundFeature_t const& feature) { (void)feature.DisplayName(d); });
                });
            }
            Attempt([&] {
                Take(d.FindEuroPostalCodes(mpl::EuroPostalCodeCriteria_t(text, 0, cp, {}, type)),
                     [&](mpl::FoundEuroPostalCode_t const& code) { (void)code.DisplayName(d); });
            });
        }
    }
    for (std::uint32_t const selector : {0u, 16u, 128u}) {
        for (mpl::SearchType_t const type : {0u, 1u}) {
            Attempt([&] {
                for (mpl::FoundCountry_t const& c : d.FindCountries(mpl::CountryCriteria_t(L"B", 0, selector, type)))
                    (void)c.DisplayName(d);
            });
            Attempt([&] {
                for (mpl::FoundState_t const& s : d.FindStates(mpl::StateCriteria_t(L"", 0, selector, type)))
                    (void)s.DisplayName(d);
            });
        }
    }
    // The raw first/next interface, which hands over an item that Steps has to delete, unlike the
    // ranges used above.
    Steps(d, &mpl::MapDirectory_t::FindFirstCountry, &mpl::MapDirectory_t::FindNextCountry,
          mpl::CountryCriteria_t(L"A", 0, 0, 0));
    Steps(d, &mpl::MapDirectory_t::FindFirstState, &mpl::MapDirectory_t::FindNextState,
          mpl::StateCriteria_t(L"", 0, 128, 0));
    Attempt([&] {
        mpl::MDB_mdr_country_sws_type search;
        search.name = L"B", search.type = 0, search.labelSelector = 0;
        // Every round looks up the nearest country afresh and then takes one step on from it. The
        // first non-zero status of either call ends the loop.
        for (int n = 0; n < 8 && d.SplfndNearestCountry(search) == 0 && d.SplfndNextCountry(search) == 0; ++n) {
        }
    });
    Attempt([&] {
        mpl::MDB_mdr_state_sws_type search;
        search.type = 0, search.labelSelector = 128;
        for (int n = 0; n < 8 && d.SplfndNearestState(search) == 0 && d.SplfndNextState(search) == 0; ++n) {
        }
    });
    // A default street that stands in as the partner of the last street found.
    mpl::FoundStreet_t const nowhere;
    for (std::size_t a = 0; a < streets.size(); ++a) {
        for (wchar_t const* number : {L"1", L"12", L"7"}) {
            Attempt([&] {
                auto items = d.FindAddresses(
                    mpl::AddressCriteria_t(number, streets[a], mpl::gcNoRecord, mpl::gcNoRecord, cp, {}));
                Take(items, [](MDB_mdr_ainfo_type const&) {});
            });
        }
        // The results are processed between the first and the second step, when the search state
        // is filled but the walk is not over.
        Steps(d, &mpl::MapDirectory_t::FindFirstAddress, &mpl::MapDirectory_t::FindNextAddress,
              mpl::AddressCriteria_t(L"1", streets[a], 1, 1, cp, {}),
              [&](mpl::AddressSearch_t& search) { d.ProcessAddressResults(search); });
        // Pairs each street with the one after it: three streets give 0 with 1, 1 with 2, and 2
        // with the default street.
        mpl::FoundStreet_t const& other = a + 1 < streets.size() ? streets[a + 1] : nowhere;
        Attempt([&] {
            Take(d.FindIntersections(
                     mpl::IntersectionCriteria_t(streets[a], other, mpl::gcNoRecord, mpl::gcNoRecord, {})),
                 [](MDB_mdr_iinfo_type const&) {});
        });
    }
    // Fixed numbers from 0 to 4, used both as the finder of an address search and as the record of
    // a position lookup. They do not depend on the postcodes found above.
    for (std::uint32_t finder = 0; finder <= 4; ++finder) {
        Attempt([&] {
            Take(d.FindEuroAddresses(mpl::EuroAddressCriteria_t(L"1", finder, cp, {})),
                 [](MDB_mdr_ainfo_type const&) {});
        });
        Attempt([&] {
            mpl::EuroPostalCodePosition_t position;
            d.FindEuroPostalCodePosition(finder, position);
        });
    }
    // Walks down from state to township, range and section, each level searching with the record
    // of the one above. An Attempt at each level confines a damaged branch to itself. The cap
    // holds per level and so multiplies: 48 states with 48 townships each already make 2304.
    Attempt([&] {
        Take(d.FindPlsStates({}), [&](mpl::FoundPlsState_t const& state) {
            (void)state.DisplayName(d);
            Attempt([&] {
                Take(d.FindPlsTownships({state.record}), [&](mpl::FoundPlsTownship_t const& township) {
                    Attempt([&] {
                        Take(d.FindPlsRanges({township.record}), [&](mpl::FoundPlsRange_t const& range) {
                            Attempt([&] {
                                Take(d.FindPlsSections({range.record}),
                                     [&](mpl::FoundPlsSection_t const& section) { (void)section.DisplayName(d); });
                            });
                        });
                    });
                });
            });
        });
    });
}

void WriteSeeds(char const* dir) {
    auto const save = [&](std::string const& name, std::uint8_t first, fz::Bytes const& bytes) {
        // Starts with the option byte that the harness strips off again, so a seed file is a
        // complete input. The braces make a sequence holding that one byte, not one of that
        // length.
        fz::Bytes input{first};
        input.insert(input.end(), bytes.begin(), bytes.end());
        fz::WriteAll(std::string(dir) + "/" + name, reinterpret_cast<char const*>(input.data()), input.size());
    };
    save("family", 1, FamilyBytes());
    save("family-nosort", 0, FamilyBytes());
    save("full", 1, test::WriteIndex(mdrtest::FullIndex()).bytes);
    save("surveyed", 1, test::WriteIndex(test::SurveyedIndex(true)).bytes);
    save("v2", 1, test::WriteIndex(test::Version2Index()).bytes);
    save("damage-huffman", 0, test::WriteIndex(mdrdamage::IndexModel(true)).bytes);
    // Option 2, because here the bytes are the sort file and not the index.
    save("sort", 2, WesternSort());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    // Runs once, on the first input, and before the size check, so even an empty first input
    // writes the seeds.
    static bool const seeded = [] {
        if (char const* dir = std::getenv("FZ_MPLDIR_SEEDS")) WriteSeeds(dir);
        return true;
    }();
    (void)seeded;
    if (size < 1) return 0;
    fz::Bytes const rest(data + 1, data + size);
    test::MemoryMapsDatabase_t database = fz::IndexMapsDatabase();
    // Bit 1 wins over bit 0, so a first byte of 3 acts like 2. With 0 the index has no sort file,
    // and with 1 it gets the intact western one.
    bool const sortInput = data[0] & 2;
    database.Add(L"FAMILY.MDR", sortInput ? FamilyBytes() : rest);
    if (sortInput) {
        database.Add(L"FAMILY.SRT", rest);
    } else if (data[0] & 1) {
        database.Add(L"FAMILY.SRT", WesternSort());
    }
    mpl::MapDirectory_t directory;
    try {
        directory.Open(7, mpl::MapsDatabase_t(database), L"FAMILY");
    } catch (glo::Exception_t const&) {
        // A damaged index that is refused with an exception is an ordinary outcome, so the input
        // simply ends here.
        return 0;
    }
    if (!directory.IsOpen()) return 0;
    Records(directory);
    Searches(directory);
    return 0;
}
