// The directory's searches: name searches through the index reader, and countries and states through its own tables.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "GLO_Assert.h"
#include "GLO_Encoding.h"
#include "MPB_Exception.h"
#include "MPB_MdrFilter.h"
#include "MPL_MapDirectory.h"
#include "MPL_NameCompare.h"
#include "index/MDB_MdrRecords.h"
#include "index/MDB_MdrRegionWalks.h"

namespace mpl {
namespace {

// The table searches below return the reader's status values, so that both kinds of search can be
// tested in the same way.
constexpr int gcFound = 0;

// For lookups that are expected to succeed, unlike NextStep, where an end status is normal.
void Strict(int status) {
    MdbAssert(status, MdbReturnCodes_t::Strict, 0);
}

// Nothing found, or nothing more. This is a status and has nothing to do with the constant of the
// same name in the address searches, which is 0xFFFFFFFF.
constexpr int gcNone = 3;
constexpr std::uint32_t gcNames = 0;
constexpr std::uint32_t gcBoth = 16;
constexpr std::uint32_t gcSecondaries = 128;
// An argument of GetLabel that asks for the secondary name. It has the same number as
// gcSecondaries but is not a selector.
constexpr std::uint32_t gcSecondaryLabel = 0x80;
// Size of the buffers that the country and state walks write their texts into.
constexpr std::uint16_t gcTextBytes = 151;

// A new result made by `produce`; one whose making fails half-way is deleted, as no caller holds it yet.
template <class Result, class Produce>
Result* Produced(Produce&& produce) {
    // Starts from null, so `produce` has to make the object as well as fill it. The pointer is
    // passed by reference, which lets the handler delete an object that exists but is not
    // finished.
    Result* result = nullptr;
    try {
        produce(result);
    } catch (...) {
        delete result;  // NOLINT(cppcoreguidelines-owning-memory): never handed out.
        throw;
    }
    return result;
}

// Runs the reader's nearest search after the criteria are taken: a new result, or null when there is none.
template <class Result, class Search, class Criteria, class Nearest, class Produce>
Result* FirstStep(MapDirectory_t const& directory, Search& search, Criteria const& criteria, Nearest nearest,
                  Produce produce) {
    glo::Assert(directory.IsOpen());
    // Has to come before the reader's call, because that call works on the state of the search
    // that the criteria set up.
    search.AcceptCriteria(criteria, directory.SortWorkArea());
    int const status = nearest(criteria.Name().c_str());
    // No match is a normal outcome and gives null; any other nonzero status becomes an exception
    // that carries the searched name.
    if (status == gcNone) return nullptr;
    if (status != gcFound) throw SearchException_t(status, glo::wstring(criteria.Name(), directory.Encoding()));
    return Produced<Result>(produce);
}

template <class Result, class Next, class Produce>
void NextStep(MapDirectory_t const& directory, Result*& result, Next next, Produce produce) {
    glo::Assert(directory.IsOpen());
    int const status = next();
    if (status == gcFound) {
        // The same result object is filled again for each step, so a caller who wants to keep a
        // result has to copy it.
        produce(result);
        return;
    }
    // An end status passes here and goes on to the deletion; with any other status MdbAssert
    // decides.
    MdbAssert(status, MdbReturnCodes_t::EndAllowed, 0);
    delete result;  // NOLINT(cppcoreguidelines-owning-memory): the search's item ends with it.
    result = nullptr;
}

template <class Entry>
std::wstring const& TextOf(Entry const& entry) {
    return entry.Text();
}

// Whether the search accepts an entry: an exact one its name, a nearest one any name from the text on.
template <class Entry>
bool Accepts(MapDirectory_t const& directory, Entry const& entry, std::wstring const& text, SearchType_t type) {
    if (type != 0) return WNameEqual_t(directory.SortWorkArea(), directory.Encoding())(TextOf(entry), text);
    return !WNameLessThan_t(directory.SortWorkArea(), directory.Encoding())(TextOf(entry), text);
}

template <class Entry, class Search>
int Nearest(MapDirectory_t const& directory, std::vector<Entry> const& table, Search& search) {
    // Takes the first accepted entry in table order. With Austria, France, Germany, a nearest
    // search for "D" skips Austria and stops at France, index 1; an exact search for "D" accepts
    // none. The order of the table therefore decides what counts as nearest.
    for (std::size_t k = 0; k < table.size(); ++k) {
        if (!Accepts(directory, table[k], search.name, search.type)) continue;
        // Entry and index are both stored: the result is made from the first, and the next step
        // goes on from the second.
        search.current = table[k];
        search.index = static_cast<std::uint32_t>(k);
        return gcFound;
    }
    return gcNone;
}

template <class Entry, class Search>
int Next(MapDirectory_t const& directory, std::vector<Entry> const& table, Search& search) {
    // The index moves before the test, so the entry already delivered is not repeated. After
    // France at 1, a nearest search goes on to Germany at 2, and the step after that reaches 3 and
    // ends.
    if (++search.index >= table.size()) return gcNone;
    Entry const& entry = table[search.index];
    // An exact search ends at the first different name, which is enough only because equal names
    // stand next to each other in the table. A nearest search has no such end and runs to the last
    // entry.
    if (search.type != 0 && !WNameEqual_t(directory.SortWorkArea(), directory.Encoding())(TextOf(entry), search.name))
        return gcNone;
    search.current = entry;
    return gcFound;
}

// Sorts a table by name, stably, so that runs of equal names keep their order: the comparator is not a strict weak
// order under every collation, which std::sort would not survive.
template <class Entry>
void SortByName(MapDirectory_t const& directory, std::vector<Entry>& table) {
    WNameLessThan_t const less(directory.SortWorkArea(), directory.Encoding());
    std::stable_sort(table.begin(), table.end(),
                     [&](Entry const& a, Entry const& b) { return less(TextOf(a), TextOf(b)); });
}

// Keeps the first of each run of equal names.
template <class Entry>
void KeepFirstOfRuns(MapDirectory_t const& directory, std::vector<Entry>& table) {
    // Only neighbours are compared, so the table has to be sorted before. As that sort is stable,
    // the entry kept is the one that was added first.
    WNameEqual_t const equal(directory.SortWorkArea(), directory.Encoding());
    table.erase(std::unique(table.begin(), table.end(),
                            [&](Entry const& a, Entry const& b) { return equal(TextOf(a), TextOf(b)); }),
                table.end());
}

// Every match with the selector 0 (names), 128 (secondary names) or 16 (both, merged by name, names first).
template <class Entry, class Search, class Criteria, class First, class Step>
std::vector<Entry> AllMatches(MapDirectory_t const& directory, Criteria const& criteria,
                              std::uint32_t Criteria::*selectorOf, First first, Step next) {
    std::uint32_t const selector = criteria.*selectorOf;
    // Any other selector is a caller's error; the table searches themselves would quietly treat it
    // as names.
    glo::Assert(selector == gcNames || selector == gcBoth || selector == gcSecondaries);
    // Runs one search from start to end on a single table. The selector is replaced in a copy of
    // the criteria, because the table searches know only 128 and everything else: passed on
    // unchanged, 16 would find names alone.
    auto const collect = [&](std::uint32_t table) {
        Criteria one = criteria;
        one.*selectorOf = table;
        std::vector<Entry> found;
        for (Entry const& entry : MapDirectory_t::Items_t<Entry, Search, Criteria>(one, directory, first, next)) {
            found.push_back(entry);
        }
        return found;
    };
    // The names are not searched at all when only secondaries are wanted.
    std::vector<Entry> const names = selector == gcSecondaries ? std::vector<Entry>() : collect(gcNames);
    if (selector == gcNames) return names;
    std::vector<Entry> const secondaries = collect(gcSecondaries);
    if (selector == gcSecondaries) return secondaries;
    std::vector<Entry> merged;
    WNameLessThan_t const less(directory.SortWorkArea(), directory.Encoding());
    // Both lists have to be in the order of this comparison already. On a tie std::merge takes
    // from the first list: names A, C and secondaries B, C give A, B, C the name, then C the
    // secondary.
    std::merge(names.begin(), names.end(), secondaries.begin(), secondaries.end(), std::back_inserter(merged),
               [&](Entry const& a, Entry const& b) { return less(TextOf(a), TextOf(b)); });
    return merged;
}

using ChildRange_t = int (*)(MDB_mdr_work_area_type*, std::uint32_t, std::uint32_t*, std::uint32_t*);

// The first child of the search's parent. The index gives an empty range as last = first − 1: no result.
template <class Result, class Search, class Criteria>
Result* FirstChild(MapDirectory_t const& directory, Search& search, Criteria const& criteria, ChildRange_t range) {
    glo::Assert(directory.IsOpen());
    // Sets the parent, which the next lines depend on, so the order matters.
    search.AcceptCriteria(criteria);
    // Record numbers count from 1, so 0 means no parent and is not passed to the reader.
    if (search.parent == 0) return nullptr;
    // Writes the first and the last child straight into the search, where the next steps find
    // them.
    int const status = range(&directory.WorkArea(), search.parent, &search.current, &search.last);
    if (status == gcNone) return nullptr;
    // There is no searched name here, so the exception carries the parent's record number.
    if (status != gcFound) throw SearchException_t(status, std::to_wstring(search.parent));
    // A range of first 5 and last 4 is empty, while 5 and 5 is a single child.
    if (search.current > search.last) return nullptr;
    return Produced<Result>([&](Result*& result) { search.ProduceResult(result, directory); });
}

// Goes on within the bounds that the first step stored, and ends in the same way as NextStep: the
// object is deleted and the pointer set to null.
template <class Result, class Search>
void NextRecord(MapDirectory_t const& directory, Result*& result, Search& search) {
    if (search.FindNext()) {
        search.ProduceResult(result, directory);
        return;
    }
    delete result;  // NOLINT(cppcoreguidelines-owning-memory): the search's item ends with it.
    result = nullptr;
}

// A secondary name worth an entry: one that the label has, and that is not the name itself.
bool IsSecondary(MapDirectory_t const& directory, std::wstring const& secondary, std::wstring const& name) {
    // The comparison follows the index's own collation, so a secondary name that counts as equal
    // there gets no entry of its own, even if it is spelled differently.
    return !secondary.empty() && !WNameEqual_t(directory.SortWorkArea(), directory.Encoding())(secondary, name);
}

}  // namespace

// Name searches.

MapDirectory_t::Items_t<FoundCity_t, CitySearch_t, CityCriteria_t> MapDirectory_t::FindCities(
    CityCriteria_t const& criteria) const {
    return {criteria, *this, &MapDirectory_t::FindFirstCity, &MapDirectory_t::FindNextCity};
}

// The reader keeps its place in search.Current(). FindNextCity passes the same record again, so
// both steps need the same search object, and nothing may change that record in between. The other
// name searches work alike.
FoundCity_t* MapDirectory_t::FindFirstCity(CitySearch_t& search, CityCriteria_t const& criteria) const {
    return FirstStep<FoundCity_t>(
        *this, search, criteria,
        [&](char const* text) { return MDB_mdr_splfnd_nrst_city(&mWorkArea, text, &search.Current(), 0); },
        [&](FoundCity_t*& result) { search.ProduceResult(result); });
}

void MapDirectory_t::FindNextCity(FoundCity_t*& result, CitySearch_t& search) const {
    // The lambda makes the reader's step and NextStep judges its status, so the end and the errors
    // are handled in one place for all name searches.
    NextStep(
        *this, result, [&] { return MDB_mdr_splfnd_nxt_city(&mWorkArea, &search.Current(), 0); },
        [&](FoundCity_t*& item) { search.ProduceResult(item); });
}

MapDirectory_t::Items_t<FoundStreet_t, StreetSearch_t, StreetCriteria_t> MapDirectory_t::FindStreets(
    StreetCriteria_t const& criteria) const {
    return {criteria, *this, &MapDirectory_t::FindFirstStreet, &MapDirectory_t::FindNextStreet};
}

FoundStreet_t* MapDirectory_t::FindFirstStreet(StreetSearch_t& search, StreetCriteria_t const& criteria) const {
    return FirstStep<FoundStreet_t>(
        *this, search, criteria,
        [&](char const* text) {
            // The shield option is given only here; the next step takes no options and goes on
            // from the search record.
            return MDB_mdr_splfnd_nrst_street(&mWorkArea, text, &search.Current(), MDB_MDR_STREET_SHIELD_SPACE);
        },
        [&](FoundStreet_t*& result) { search.ProduceResult(result, *this); });
}

void MapDirectory_t::FindNextStreet(FoundStreet_t*& result, StreetSearch_t& search) const {
    NextStep(
        *this, result, [&] { return MDB_mdr_splfnd_nxt_street(&mWorkArea, &search.Current()); },
        [&](FoundStreet_t*& item) { search.ProduceResult(item, *this); });
}

MapDirectory_t::Items_t<FoundPostalCode_t, PostalCodeSearch_t, PostalCodeCriteria_t> MapDirectory_t::FindPostalCodes(
    PostalCodeCriteria_t const& criteria) const {
    return {criteria, *this, &MapDirectory_t::FindFirstPostalCode, &MapDirectory_t::FindNextPostalCode};
}

FoundPostalCode_t* MapDirectory_t::FindFirstPostalCode(PostalCodeSearch_t& search,
                                                       PostalCodeCriteria_t const& criteria) const {
    return FirstStep<FoundPostalCode_t>(
        *this, search, criteria,
        [&](char const* text) { return MDB_mdr_splfnd_nrst_pcode(&mWorkArea, text, &search.Current()); },
        [&](FoundPostalCode_t*& result) { search.ProduceResult(result); });
}

void MapDirectory_t::FindNextPostalCode(FoundPostalCode_t*& result, PostalCodeSearch_t& search) const {
    NextStep(
        *this, result, [&] { return MDB_mdr_splfnd_nxt_pcode(&mWorkArea, &search.Current()); },
        [&](FoundPostalCode_t*& item) { search.ProduceResult(item); });
}

MapDirectory_t::Items_t<FoundEuroPostalCode_t, EuroPostalCodeSearch_t, EuroPostalCodeCriteria_t>
MapDirectory_t::FindEuroPostalCodes(EuroPostalCodeCriteria_t const& criteria) const {
    return {criteria, *this, &MapDirectory_t::FindFirstEuroPostalCode, &MapDirectory_t::FindNextEuroPostalCode};
}

FoundEuroPostalCode_t* MapDirectory_t::FindFirstEuroPostalCode(EuroPostalCodeSearch_t& search,
                                                               EuroPostalCodeCriteria_t const& criteria) const {
    // Differs from the plain postal codes only in the reader's calls, which walk the postcode
    // finders. The record found can serve FindEuroPostalCodePosition as its finder only if it is a
    // finder's number, so the two searches are not interchangeable.
    return FirstStep<FoundEuroPostalCode_t>(
        *this, search, criteria,
        [&](char const* text) { return MDB_mdr_splfnd_nrst_pcode_fndr(&mWorkArea, text, &search.Current()); },
        [&](FoundEuroPostalCode_t*& result) { search.ProduceResult(result); });
}

void MapDirectory_t::FindNextEuroPostalCode(FoundEuroPostalCode_t*& result, EuroPostalCodeSearch_t& search) const {
    NextStep(
        *this, result, [&] { return MDB_mdr_splfnd_nxt_pcode_fndr(&mWorkArea, &search.Current()); },
        [&](FoundEuroPostalCode_t*& item) { search.ProduceResult(item); });
}

MapDirectory_t::Items_t<FoundFeature_t, FeatureSearch_t, FeatureCriteria_t> MapDirectory_t::FindFeatures(
    FeatureCriteria_t const& criteria) const {
    return {criteria, *this, &MapDirectory_t::FindFirstFeature, &MapDirectory_t::FindNextFeature};
}

FoundFeature_t* MapDirectory_t::FindFirstFeature(FeatureSearch_t& search, FeatureCriteria_t const& criteria) const {
    // Results are made with the directory at hand, as for streets, while cities and postal codes
    // are made from the search alone.
    return FirstStep<FoundFeature_t>(
        *this, search, criteria,
        [&](char const* text) { return MDB_mdr_splfnd_nrst_feat(&mWorkArea, text, &search.Current(), 0); },
        [&](FoundFeature_t*& result) { search.ProduceResult(result, *this); });
}

void MapDirectory_t::FindNextFeature(FoundFeature_t*& result, FeatureSearch_t& search) const {
    NextStep(
        *this, result, [&] { return MDB_mdr_splfnd_next_feat(&mWorkArea, &search.Current()); },
        [&](FoundFeature_t*& item) { search.ProduceResult(item, *this); });
}

// Finds the first feature of group 1 for the name and returns its entry number within the group,
// or 0 when nothing is found.
std::uint32_t MapDirectory_t::CityGroupIndexForString(std::wstring const& name) const {
    constexpr std::uint8_t cCityGroup = 1;
    // The mask has all 32 bits set, so the filter restricts the group but none of the types that
    // the mask covers.
    MdrFilter_t const cities(MdrFilterElement_t(cCityGroup, std::uint32_t{0xFFFFFFFF}));
    FeatureCriteria_t const criteria(name, Encoding(), Encoding(), cities, CscFilterInfo_t{}, {}, 0);
    auto const found = FindFeatures(criteria);
    // Has to be tested before the record is read, as there is no first element in an empty result.
    if (found.begin() == found.end()) return 0;
    std::uint8_t type = 0, subtype = 0;
    std::uint32_t entry = 0;
    // The call also delivers a type and a subtype; only the entry number is used.
    Strict(MDB_mdr_get_grp_stype_for_feat_id(&mWorkArea, found.begin()->record, &type, &subtype, &entry));
    return entry;
}

// Countries and states. A build fills local tables and keeps them only when it completes.

void MapDirectory_t::BuildCountryTables() const {
    std::vector<FoundCountry_t> names, secondaries;
    // Adds one main entry per country and, where the label has a different secondary name, a
    // second entry with the same label and record. The last argument tells the two kinds apart.
    auto const add = [&](std::wstring const& name, std::uint32_t label, std::uint32_t record) {
        names.emplace_back(name, label, record, false);
        std::wstring const secondary = GetLabel(label, gcSecondaryLabel);
        if (IsSecondary(*this, secondary, name)) secondaries.emplace_back(secondary, label, record, true);
    };
    // With a spelling table the names come from the reader's walk; without one they are read from
    // the older records and put in order here.
    if (CountrySpellCount() != 0) {
        char text[gcTextBytes] = {};
        MDB_mdr_cntry_spell_sws_type walk{};
        // The walk writes into this buffer at every step, so each text is copied into a string
        // before the next call overwrites it.
        walk.text = text;
        walk.length = gcTextBytes;
        for (int status = MDB_mdr_get_first_cntry(&mWorkArea, &walk); status == 0;
             status = MDB_mdr_get_next_cntry(&mWorkArea, &walk)) {
            MDB_mdr_ucntry_alpha_spl_type spelled{};
            // The record stored is the one named by the spelling entry if there is one, otherwise
            // the entry's own number: a value of 12 gives 12, and 0 at entry 3 gives 3.
            GetCountrySpellInfo(walk.current, spelled);
            std::uint32_t const record =
                spelled.sec_first_cntry_lloc != 0 ? spelled.sec_first_cntry_lloc : walk.current;
            // The length is bounded by the buffer, so a text that fills it without a terminator is
            // still read correctly.
            add(glo::wstring(std::string_view(text, strnlen(text, gcTextBytes)), Encoding()), spelled.lbl, record);
        }
        // Only the secondaries are sorted: they were added in the order of their main names. The
        // main names keep the order of the walk, and the searches and the merge rely on it.
        SortByName(*this, secondaries);
    } else {
        // Records count from 1, and the last one is included.
        for (std::uint32_t n = 1; n <= CountryOldCount(); ++n) {
            MDB_mdr_ucountry_type country{};
            GetCountryOldInfo(n, country);
            // These entries get record 0, so a search by record number, such as the one for a
            // postal code's region, cannot tell them apart.
            add(GetLabel(country.lbl, 0), country.lbl, 0);
        }
        for (auto* table : {&names, &secondaries}) {
            // Sorting has to come first, because KeepFirstOfRuns removes only equal names that are
            // neighbours.
            SortByName(*this, *table);
            KeepFirstOfRuns(*this, *table);
        }
    }
    // Both tables are replaced together at the end, so an exception above leaves the earlier pair
    // in place.
    mCountryNames = std::move(names);
    mCountrySecondaries = std::move(secondaries);
}

// Works like BuildCountryTables, step by step; a change to the rules for records, sorting or
// duplicates has to be made in both.
void MapDirectory_t::BuildStateTables() const {
    std::vector<FoundState_t> names, secondaries;
    auto const add = [&](std::wstring const& name, std::uint32_t label, std::uint32_t record) {
        names.emplace_back(name, label, record, false);
        std::wstring const secondary = GetLabel(label, gcSecondaryLabel);
        if (IsSecondary(*this, secondary, name)) secondaries.emplace_back(secondary, label, record, true);
    };
    if (StateSpellCount() != 0) {
        // The state walk needs a second buffer for the country's text. It is written at each step
        // but not read here.
        char text[gcTextBytes] = {}, country[gcTextBytes] = {};
        MDB_mdr_state_spell_sws_type walk{};
        walk.text = text;
        walk.length = gcTextBytes;
        walk.cntry_text = country;
        walk.cntry_length = gcTextBytes;
        walk.spelled_cntry = 0xFFFFFFFF;
        for (int status = MDB_mdr_get_first_state(&mWorkArea, &walk); status == 0;
             status = MDB_mdr_get_next_state(&mWorkArea, &walk)) {
            MDB_mdr_ustate_alpha_spl_type spelled{};
            GetStateSpellInfo(walk.current, spelled);
            std::uint32_t const record =
                spelled.sec_first_state_lloc != 0 ? spelled.sec_first_state_lloc : walk.current;
            add(glo::wstring(std::string_view(text, strnlen(text, gcTextBytes)), Encoding()), spelled.lbl, record);
        }
        // As with the countries, the main names stay in the order of the walk and only the
        // secondaries are sorted.
        SortByName(*this, secondaries);
    } else {
        for (std::uint32_t n = 1; n <= StateOldCount(); ++n) {
            MDB_mdr_ustate_type state{};
            GetStateOldInfo(n, state);
            add(GetLabel(state.lbl, 0), state.lbl, 0);
        }
        // Both tables are treated alike, since neither has any order of its own after reading the
        // older records.
        for (auto* table : {&names, &secondaries}) {
            SortByName(*this, *table);
            KeepFirstOfRuns(*this, *table);
        }
    }
    mStateNames = std::move(names);
    mStateSecondaries = std::move(secondaries);
}

int MapDirectory_t::SplfndNearestCountry(MDB_mdr_country_sws_type& search) const {
    // Every selector other than 128 means the names, including 16, which is why AllMatches splits
    // that one into two searches.
    return Nearest(*this, search.labelSelector == gcSecondaries ? mCountrySecondaries : mCountryNames, search);
}

int MapDirectory_t::SplfndNextCountry(MDB_mdr_country_sws_type& search) const {
    return Next(*this, search.labelSelector == gcSecondaries ? mCountrySecondaries : mCountryNames, search);
}

int MapDirectory_t::SplfndNearestState(MDB_mdr_state_sws_type& search) const {
    // The same choice as for countries: 128 reads the secondaries, anything else the names.
    return Nearest(*this, search.labelSelector == gcSecondaries ? mStateSecondaries : mStateNames, search);
}

int MapDirectory_t::SplfndNextState(MDB_mdr_state_sws_type& search) const {
    return Next(*this, search.labelSelector == gcSecondaries ? mStateSecondaries : mStateNames, search);
}

// Searches the tables as they are and does not build them. Before the first build they are empty
// and the result is null, so FindCountries builds them first.
FoundCountry_t* MapDirectory_t::FindFirstCountry(CountrySearch_t& search, CountryCriteria_t const& criteria) const {
    glo::Assert(IsOpen());
    search.AcceptCriteria(criteria);
    // The table search returns only found or none, so there is no error to tell apart from an
    // empty result.
    if (SplfndNearestCountry(search) != gcFound) return nullptr;
    FoundCountry_t* result = nullptr;
    search.ProduceResult(result);
    return result;
}

void MapDirectory_t::FindNextCountry(FoundCountry_t*& result, CountrySearch_t& search) const {
    glo::Assert(IsOpen());
    // The search object holds an index into the table, not a pointer, and a copy of the entry; it
    // still depends on the table staying the same between two steps.
    if (SplfndNextCountry(search) == gcFound) {
        search.ProduceResult(result);
        return;
    }
    delete result;  // NOLINT(cppcoreguidelines-owning-memory): the search's item ends with it.
    result = nullptr;
}

FoundState_t* MapDirectory_t::FindFirstState(StateSearch_t& search, StateCriteria_t const& criteria) const {
    glo::Assert(IsOpen());
    search.AcceptCriteria(criteria);
    // As with countries, the tables have to be built before; FindStates sees to that.
    if (SplfndNearestState(search) != gcFound) return nullptr;
    FoundState_t* result = nullptr;
    search.ProduceResult(result);
    return result;
}

void MapDirectory_t::FindNextState(FoundState_t*& result, StateSearch_t& search) const {
    glo::Assert(IsOpen());
    // Ends like the other searches: after the last match the object is deleted and the pointer is
    // null.
    if (SplfndNextState(search) == gcFound) {
        search.ProduceResult(result);
        return;
    }
    delete result;  // NOLINT(cppcoreguidelines-owning-memory): the search's item ends with it.
    result = nullptr;
}

MapDirectory_t::Items_t<FoundPlsState_t, PlsStateSearch_t, PlsStateCriteria_t> MapDirectory_t::FindPlsStates(
    PlsStateCriteria_t const& criteria) const {
    return {criteria, *this, &MapDirectory_t::FindFirstPlsState, &MapDirectory_t::FindNextPlsState};
}

// States have no parent, so the walk covers all records from 1 to the count: with 3 states it
// visits 1, 2 and 3. A count of 0 gives null before any record is read.
FoundPlsState_t* MapDirectory_t::FindFirstPlsState(PlsStateSearch_t& search, PlsStateCriteria_t const& criteria) const {
    glo::Assert(IsOpen());
    search.AcceptCriteria(criteria);
    search.current = 1;
    search.last = PlsStateCount();
    if (search.last == 0) return nullptr;
    return Produced<FoundPlsState_t>([&](FoundPlsState_t*& result) { search.ProduceResult(result, *this); });
}

void MapDirectory_t::FindNextPlsState(FoundPlsState_t*& result, PlsStateSearch_t& search) const {
    NextRecord(*this, result, search);
}

MapDirectory_t::Items_t<FoundPlsTownship_t, PlsTownshipSearch_t, PlsTownshipCriteria_t>
MapDirectory_t::FindPlsTownships(PlsTownshipCriteria_t const& criteria) const {
    return {criteria, *this, &MapDirectory_t::FindFirstPlsTownship, &MapDirectory_t::FindNextPlsTownship};
}

FoundPlsTownship_t* MapDirectory_t::FindFirstPlsTownship(PlsTownshipSearch_t& search,
                                                         PlsTownshipCriteria_t const& criteria) const {
    // A township's parent is a state record. The levels below follow the same pattern, each taking
    // the record of the level above: state, township, range, section, area.
    return FirstChild<FoundPlsTownship_t>(*this, search, criteria, MDB_mdr_get_pls_state_range);
}

void MapDirectory_t::FindNextPlsTownship(FoundPlsTownship_t*& result, PlsTownshipSearch_t& search) const {
    NextRecord(*this, result, search);
}

MapDirectory_t::Items_t<FoundPlsRange_t, PlsRangeSearch_t, PlsRangeCriteria_t> MapDirectory_t::FindPlsRanges(
    PlsRangeCriteria_t const& criteria) const {
    return {criteria, *this, &MapDirectory_t::FindFirstPlsRange, &MapDirectory_t::FindNextPlsRange};
}

FoundPlsRange_t* MapDirectory_t::FindFirstPlsRange(PlsRangeSearch_t& search, PlsRangeCriteria_t const& criteria) const {
    // The function delivers the span of records below a township, and these records are the
    // ranges.
    return FirstChild<FoundPlsRange_t>(*this, search, criteria, MDB_mdr_get_pls_township_range);
}

void MapDirectory_t::FindNextPlsRange(FoundPlsRange_t*& result, PlsRangeSearch_t& search) const {
    NextRecord(*this, result, search);
}

MapDirectory_t::Items_t<FoundPlsSection_t, PlsSectionSearch_t, PlsSectionCriteria_t> MapDirectory_t::FindPlsSections(
    PlsSectionCriteria_t const& criteria) const {
    return {criteria, *this, &MapDirectory_t::FindFirstPlsSection, &MapDirectory_t::FindNextPlsSection};
}

FoundPlsSection_t* MapDirectory_t::FindFirstPlsSection(PlsSectionSearch_t& search,
                                                       PlsSectionCriteria_t const& criteria) const {
    // The first "range" in the function's name is the parent's level, the second means the first
    // and last record numbers of its sections.
    return FirstChild<FoundPlsSection_t>(*this, search, criteria, MDB_mdr_get_pls_range_range);
}

void MapDirectory_t::FindNextPlsSection(FoundPlsSection_t*& result, PlsSectionSearch_t& search) const {
    NextRecord(*this, result, search);
}

MapDirectory_t::Items_t<FoundPlsArea_t, PlsAreaSearch_t, PlsAreaCriteria_t> MapDirectory_t::FindPlsAreas(
    PlsAreaCriteria_t const& criteria) const {
    return {criteria, *this, &MapDirectory_t::FindFirstPlsArea, &MapDirectory_t::FindNextPlsArea};
}

FoundPlsArea_t* MapDirectory_t::FindFirstPlsArea(PlsAreaSearch_t& search, PlsAreaCriteria_t const& criteria) const {
    // The lowest level; the parent here is a section record.
    return FirstChild<FoundPlsArea_t>(*this, search, criteria, MDB_mdr_get_pls_section_range);
}

void MapDirectory_t::FindNextPlsArea(FoundPlsArea_t*& result, PlsAreaSearch_t& search) const {
    NextRecord(*this, result, search);
}

// Builds the tables on first use and returns all matches as copies, so the result does not depend
// on the directory's tables afterwards. The tables are members filled in a const method, and
// nothing here locks them.
std::vector<FoundCountry_t> MapDirectory_t::FindCountries(CountryCriteria_t const& criteria) const {
    if (mCountryNames.empty()) BuildCountryTables();
    // The selector's member is passed as a pointer, so AllMatches can replace it in its copy
    // without knowing the type of the criteria.
    return AllMatches<FoundCountry_t, CountrySearch_t>(*this, criteria, &CountryCriteria_t::labelSelector,
                                                       &MapDirectory_t::FindFirstCountry,
                                                       &MapDirectory_t::FindNextCountry);
}

std::vector<FoundState_t> MapDirectory_t::FindStates(StateCriteria_t const& criteria) const {
    // Has to run before the search, which would otherwise find nothing in the empty tables. If a
    // build yields no states, the table stays empty and the next call builds again.
    if (mStateNames.empty()) BuildStateTables();
    return AllMatches<FoundState_t, StateSearch_t>(*this, criteria, &StateCriteria_t::labelSelector,
                                                   &MapDirectory_t::FindFirstState, &MapDirectory_t::FindNextState);
}

}  // namespace mpl
