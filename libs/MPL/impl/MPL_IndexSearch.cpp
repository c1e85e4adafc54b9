/*
 * Carries a search of the map index from typed text to a displayable name. Criteria objects hold
 * the converted text and own the map and type lists; AcceptCriteria then fills the reader's state
 * with raw pointers into those lists, so the criteria must outlive the search that uses them. When
 * the reader stands on a match, ProduceResult copies record numbers out of the state into a
 * result, which no longer needs the search. Names are looked up later through the directory, so a
 * result has to be used with the directory that its record numbers belong to.
 */
#include "MPL_IndexSearch.h"

#include <algorithm>

#include "GLO_Assert.h"
#include "GLO_Encoding.h"
#include "GLO_Resource.h"
#include "GLO_Text.h"
#include "MPB_MdrFilter.h"
#include "MPL_MapDirectory.h"
#include "MPL_NameCompare.h"
#include "MPV_TitleCase.h"
#include "core/MDB_Collation.h"

namespace mpl {
namespace {

// Tested in the options given to a region's Name; cSecondForm below is instead passed on to
// GetLabel.
constexpr std::uint32_t cTitleCase = 0x800;
constexpr std::uint32_t cSecondForm = 0x80;

// A set has no contiguous storage, and the search states take a pointer and a count. The copy
// comes out ascending and free of duplicates, as the set iterates.
std::vector<std::uint32_t> Ordered(std::set<std::uint32_t> const& maps) {
    return {maps.begin(), maps.end()};
}

}  // namespace

std::string CityCriteria_t::Narrow(std::wstring const& name, std::uint32_t codePage) {
    return glo::string(name, codePage);
}

// The text is upper-cased while still wide and narrowed afterwards, so the case change does not
// depend on the code page. The unnamed number is accepted but has no effect.
CityCriteria_t::CityCriteria_t(std::wstring const& name, CscFilterInfo_t const& region, std::uint32_t,
                               std::uint32_t codePage, std::set<std::uint32_t> const& maps, SearchType_t type,
                               bool withStreets)
    : mName(Narrow(glo::toupperstr(name), codePage)),
      mCodePage(codePage),
      mRegion(region),
      mMaps(Ordered(maps)),
      mType(type),
      mWithStreets(withStreets) {}

// The filter's elements are copied into an array owned by the criteria, because FeatureSearch_t
// points the reader at that array and reports a hit's type from it.
FeatureCriteria_t::FeatureCriteria_t(std::wstring const& name, std::uint32_t, std::uint32_t codePage,
                                     MdrFilter_t const& types, CscFilterInfo_t const& region,
                                     std::set<std::uint32_t> const& maps, SearchType_t type)
    : mName(CityCriteria_t::Narrow(glo::toupperstr(name), codePage)),
      mCodePage(codePage),
      mRegion(region),
      mMaps(Ordered(maps)),
      mType(type) {
    // Each element is the reader's record.
    mTypes.assign(types.begin(), types.end());
}

EuroPostalCodeCriteria_t::EuroPostalCodeCriteria_t(std::wstring const& name, std::uint32_t, std::uint32_t codePage,
                                                   std::set<std::uint32_t> const& maps, SearchType_t type)
    : mName(CityCriteria_t::Narrow(glo::toupperstr(name), codePage)),
      mCodePage(codePage),
      mMaps(Ordered(maps)),
      mType(type) {}

// Unlike the criteria above, this keeps the text wide, so no code page is needed; it is still
// upper-cased.
RegionCriteria_t::RegionCriteria_t(std::wstring const& text, std::uint32_t, std::uint32_t selector, SearchType_t kind)
    : name(glo::toupperstr(text)), labelSelector(selector), type(kind) {}

// The house number is narrowed without upper-casing. Of the found street just the record number is
// kept, so the FoundStreet_t may go away afterwards.
AddressCriteria_t::AddressCriteria_t(std::wstring const& number, FoundStreet_t const& found, std::uint32_t cityRecord,
                                     std::uint32_t postcodeRecord, std::uint32_t codePage,
                                     std::set<std::uint32_t> const& mapSet)
    : text(glo::string(number, codePage)),
      street(found.record),
      city(cityRecord),
      postcode(postcodeRecord),
      maps(Ordered(mapSet)) {}

EuroAddressCriteria_t::EuroAddressCriteria_t(std::wstring const& number, std::uint32_t finderRecord,
                                             std::uint32_t codePage, std::set<std::uint32_t> const& mapSet)
    : text(glo::string(number, codePage)), finder(finderRecord), maps(Ordered(mapSet)) {}

IntersectionCriteria_t::IntersectionCriteria_t(FoundStreet_t const& firstStreet, FoundStreet_t const& secondStreet,
                                               std::uint32_t cityRecord, std::uint32_t postcodeRecord,
                                               std::set<std::uint32_t> const& mapSet)
    : first(firstStreet.record),
      second(secondStreet.record),
      city(cityRecord),
      postcode(postcodeRecord),
      maps(Ordered(mapSet)) {}

// Counts collation elements, which need not equal bytes or characters. The text is first cut on a
// character boundary to leave room for a terminator within gcIndexText. The clamp matters because
// the result is one byte: a count of 300 would wrap to 44, but is returned as 255.
std::uint8_t TypedElements(MDB_srt_wa_type const& sort, std::string const& text, std::uint32_t codePage) {
    std::string const held(glo::CutAtCharacter(text, codePage, gcIndexText - 1));
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(MDB_chr_coll_elem_cnt(&sort, held.c_str()), 0xFF));
}

// The state holds raw pointers into this object's own buffers, so they must be set again whenever
// the state is overwritten or the buffers move. Buffer order is fixed here: 0 is the city text, 1
// the state name, 2 the country name.
template <>
void TypeAheadSearch_t<MDB_mdr_city_sws_type, 3>::Point() {
    mState.text = mBuffers[0].data();
    mState.text_size = gcIndexText;
    mState.state_name = mBuffers[1].data();
    mState.state_name_size = gcIndexText;
    mState.country_name = mBuffers[2].data();
    mState.country_name_size = gcIndexText;
}

template <>
void TypeAheadSearch_t<MDB_mdr_feat_sws_type, 1>::Point() {
    mState.text = mBuffers[0].data();
    mState.text_size = gcIndexText;
}

template <>
void TypeAheadSearch_t<MDB_mdr_pcode_fndr_sws_type, 1>::Point() {
    mState.text = mBuffers[0].data();
    mState.text_size = gcIndexText;
}

// The map pointer is borrowed from the criteria, not copied. With an empty map list both map
// fields keep the values they had, so this relies on the state having been prepared beforehand.
void CitySearch_t::AcceptCriteria(CityCriteria_t const& criteria, MDB_srt_wa_type const& sort) {
    MDB_mdr_city_sws_type& state = Current();
    if (!criteria.Maps().empty()) {
        state.map_filter = criteria.Maps().data();
        state.map_count = static_cast<std::uint32_t>(criteria.Maps().size());
    }
    state.region = 0xFFFFFFFF;
    state.region_filter = criteria.Region();
    state.typed_length = TypedElements(sort, criteria.Name(), criteria.CodePage());
    state.flags = criteria.Type() | (criteria.WithStreets() ? MDB_MDR_CITY_WITH_STREETS : 0);
}

// A null pointer gets a new object that the caller then owns; otherwise the caller's object is
// overwritten, which lets one result serve for many hits.
void CitySearch_t::ProduceResult(FoundCity_t*& result) const {
    if (!result) result = new FoundCity_t;
    result->record = Current().current;
    result->region = Current().city.spelled_rnum;
}

void FeatureSearch_t::AcceptCriteria(FeatureCriteria_t const& criteria, MDB_srt_wa_type const& sort) {
    MDB_mdr_feat_sws_type& state = Current();
    if (!criteria.Maps().empty()) {
        state.map_filter = criteria.Maps().data();
        state.map_count = static_cast<std::uint32_t>(criteria.Maps().size());
    }
    // An empty type list is passed as null with a count of 0, and ProduceResult tests for that
    // null before it indexes the list.
    state.entries = criteria.Types().empty() ? nullptr : criteria.Types().data();
    state.entry_count = static_cast<std::uint32_t>(criteria.Types().size());
    state.region_filter = criteria.Region();
    state.typed_length = TypedElements(sort, criteria.Name(), criteria.CodePage());
    state.flags = criteria.Type();
}

void FeatureSearch_t::ProduceResult(FoundFeature_t*& result, MapDirectory_t const& directory) const {
    if (!result) result = new FoundFeature_t;
    MDB_mdr_feat_sws_type const& state = Current();
    result->record = state.current;
    result->type = 0;
    result->subtype = 0;
    // The type comes from the filter entry that matched, not from the record. Without a type list,
    // or with current_entry at or past the count, both values stay 0.
    if (state.entries != nullptr && state.current_entry < state.entry_count) {
        result->type = state.entries[state.current_entry].type;
        result->subtype = state.entries[state.current_entry].subtype;
    }
    // Cleared first because the result may be reused, so that nothing of the previous hit remains
    // in it.
    result->feature = {};
    directory.GetFeatureInfo(result->record, result->feature);
}

void EuroPostalCodeSearch_t::AcceptCriteria(EuroPostalCodeCriteria_t const& criteria, MDB_srt_wa_type const& sort) {
    MDB_mdr_pcode_fndr_sws_type& state = Current();
    if (!criteria.Maps().empty()) {
        state.maps = criteria.Maps().data();
        state.map_count = static_cast<std::uint32_t>(criteria.Maps().size());
    }
    state.typed_length = TypedElements(sort, criteria.Name(), sort.values.code_page);
    state.flags = criteria.Type();
}

void EuroPostalCodeSearch_t::ProduceResult(FoundEuroPostalCode_t*& result) const {
    if (!result) result = new FoundEuroPostalCode_t;
    // The match field is reduced to 1 or 0, so a value of 4 also gives 1.
    result->exact = Current().matches != 0 ? 1 : 0;
    result->record = Current().current;
    result->finder = Current().finder;
}

template <class Result>
Result const& ListSearch_t<Result>::Current() const {
    // The directory stops at the end of the list; reading past it is our own mistake.
    glo::Assert(mIndex < mResults.size());
    return mResults[mIndex];
}

// Current is defined in this source file, so a result type needs an instantiation here before
// other sources can link against it.
template class ListSearch_t<MDB_mdr_ainfo_type>;
template class ListSearch_t<MDB_mdr_iinfo_type>;

// Reads the city record again on each call, since the result keeps just its number. A city without
// a label gives an empty name.
std::wstring FoundCity_t::Name(MapDirectory_t const& directory, std::uint32_t options) const {
    MDB_mdr_ucity_type city{};
    directory.GetCityInfo(record, city);
    return city.lbl == gcNoRecord ? std::wstring() : directory.GetLabel(city.lbl, options);
}

// Uses the feature info stored by ProduceResult, so only the label is fetched here.
std::wstring FoundFeature_t::Name(MapDirectory_t const& directory, std::uint32_t options) const {
    return feature.lbl == gcNoRecord ? std::wstring() : directory.GetLabel(feature.lbl, options);
}

// The caller's options are ignored; the label is read with 0.
std::wstring FoundEuroPostalCode_t::Name(MapDirectory_t const& directory, std::uint32_t) const {
    return finder.lbl == gcNoRecord ? std::wstring() : directory.GetLabel(finder.lbl, 0);
}

template <>
std::wstring FoundCountry_t::Titled(MapDirectory_t const&, std::wstring const& text) {
    std::wstring titled = text;
    TitleCase(titled);
    return titled;
}

// In the directory's code page, which leaves text of other code pages than 1252 alone.
template <>
std::wstring FoundState_t::Titled(MapDirectory_t const& directory, std::wstring const& text) {
    std::string narrow = glo::string(text, directory.Encoding());
    TitleCase(narrow, directory.Encoding());
    return glo::wstring(narrow, directory.Encoding());
}

// Title case needs both a primary name and the 0x800 bit in the options. A secondary name is
// returned as stored, whatever the options say.
template <Region_t Kind>
std::wstring FoundRegion_t<Kind>::Name(MapDirectory_t const& directory, std::uint32_t options) const {
    return !mSecondary && (options & cTitleCase) != 0 ? Titled(directory, mName) : mName;
}

// Joins the region's name with its label's other form, as in "Bayern (Bavaria)". The comparison
// uses the stored mName, not the title-cased copy, and a missing or equal second form leaves the
// name alone. For a secondary name the roles swap: it is shown as stored, and the label, read
// without cSecondForm, is title-cased in the parentheses.
template <Region_t Kind>
std::wstring FoundRegion_t<Kind>::DisplayName(MapDirectory_t const& directory) const {
    WNameEqual_t const same(directory.SortWorkArea(), directory.Encoding());
    std::wstring const other =
        mLabel == gcNoRecord ? std::wstring() : directory.GetLabel(mLabel, mSecondary ? 0 : cSecondForm);
    std::wstring const name = mSecondary ? mName : Titled(directory, mName);
    if (other.empty() || same(other, mName)) return name;
    return win::Localized({L"%1$@ (%2$@)", L"MPL"}, {name, mSecondary ? Titled(directory, other) : other});
}

template class FoundRegion_t<Region_t::country>;
template class FoundRegion_t<Region_t::state>;

}  // namespace mpl
