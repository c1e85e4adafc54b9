/*
 * Prepares type-ahead searches for postal codes and streets and turns the current search state
 * into found records. The criteria hold the name upper-cased and narrowed to a code page.
 * AcceptCriteria puts maps, typed length and flags into the state, and ProduceResult later reads
 * its matches from that state. A street search can also be tied to a locality, which decides how
 * the street's details are fetched.
 */
#include "MPL_StreetSearch.h"

#include "GLO_Encoding.h"
#include "GLO_Text.h"
#include "MPL_MapDirectory.h"

namespace mpl {
namespace {

constexpr std::uint32_t gcNoLocality = 0xFFFFFFFF;
constexpr std::uint8_t gcCityLocality = 1;

// The state receives a pointer into the vector, not a copy, so the vector must stay alive and
// unchanged while the state is in use. An empty list leaves the filter fields as they were.
template <class State>
void SetMaps(State& state, std::vector<std::uint32_t> const& maps) {
    if (maps.empty()) return;
    state.map_filter = maps.data();
    state.map_count = static_cast<std::uint32_t>(maps.size());
}

}  // namespace

template <>
void TypeAheadSearch_t<MDB_mdr_pcode_sws_type, 1>::Point() {
    mState.text = mBuffers[0].data();
    mState.text_size = gcIndexText;
}

template <>
void TypeAheadSearch_t<MDB_mdr_street_sws_type, 1>::Point() {
    mState.text = mBuffers[0].data();
    mState.text_size = gcIndexText;
}

// The set is copied into a vector because the search state takes a plain array; the ids stay
// ascending and unique.
PostalCodeCriteria_t::PostalCodeCriteria_t(std::wstring const& name, std::uint32_t, std::uint32_t codePage,
                                           std::set<std::uint32_t> const& maps, SearchType_t type)
    : mName(CityCriteria_t::Narrow(glo::toupperstr(name), codePage)),
      mCodePage(codePage),
      mMaps(maps.begin(), maps.end()),
      mType(type) {}

// Without a label record the name is empty and the directory is not asked. The caller's options
// are ignored.
std::wstring FoundPostalCode_t::Name(MapDirectory_t const& directory, std::uint32_t) const {
    return postcode.lbl == gcNoRecord ? std::wstring() : directory.GetLabel(postcode.lbl, 0);
}

void PostalCodeSearch_t::AcceptCriteria(PostalCodeCriteria_t const& criteria, MDB_srt_wa_type const& sort) {
    MDB_mdr_pcode_sws_type& state = Current();
    SetMaps(state, criteria.Maps());
    state.typed_length = TypedElements(sort, criteria.Name(), criteria.CodePage());
    state.flags = criteria.Type();
}

void PostalCodeSearch_t::ProduceResult(FoundPostalCode_t*& result) const {
    // An object passed in is overwritten and reused, so only a null pointer costs an allocation.
    if (result == nullptr) result = new FoundPostalCode_t();  // NOLINT(cppcoreguidelines-owning-memory): the caller's.
    MDB_mdr_pcode_sws_type const& state = Current();
    result->matches = state.run_length;
    result->record = state.current;
    result->postcode = state.postcode;
}

StreetCriteria_t::StreetCriteria_t(std::wstring const& name, std::uint32_t, std::uint32_t codePage,
                                   std::set<std::uint32_t> const& maps, SearchType_t type,
                                   CscFilterInfo_t const& locality)
    : mName(CityCriteria_t::Narrow(glo::toupperstr(name), codePage)),
      mCodePage(codePage),
      mLocality(locality),
      mMaps(maps.begin(), maps.end()),
      mType(type) {}

// Starts without a locality; any other value, 0 included, counts as a real one.
StreetSearch_t::StreetSearch_t() {
    Current().locality = gcNoLocality;
}

void StreetSearch_t::AcceptCriteria(StreetCriteria_t const& criteria, MDB_srt_wa_type const& sort) {
    MDB_mdr_street_sws_type& state = Current();
    SetMaps(state, criteria.Maps());  // The reader applies them only without a locality.
    // The marker gcNoLocality may arrive here from the criteria too, and locality_kind is then
    // left untouched.
    state.locality = criteria.Locality().word(2).number;
    if (state.locality != gcNoLocality) state.locality_kind = gcCityLocality;
    state.typed_length = TypedElements(sort, criteria.Name(), criteria.CodePage());
    state.flags = criteria.Type();
}

void StreetSearch_t::ProduceResult(FoundStreet_t*& result, MapDirectory_t const& directory) const {
    if (result == nullptr) result = new FoundStreet_t();  // NOLINT(cppcoreguidelines-owning-memory): the caller's.
    MDB_mdr_street_sws_type const& state = Current();
    result->record = state.current;
    result->kind = state.kind;
    result->hasBlock = state.use_block != 0;
    result->block = state.block;
    // Kind and block must already be copied into the result, since the call with a locality reads
    // them from there.
    if (state.locality == gcNoLocality) {
        directory.GetStreetInfo(result->record, result->street);
    } else {
        directory.GetStreetInfo(result->record, result->street, result->kind, result->hasBlock, &result->block);
    }
}

// Needs the street info that ProduceResult fills in; unlike the postal code's name, it honours the
// options.
std::wstring FoundStreet_t::Name(MapDirectory_t const& directory, std::uint32_t options) const {
    return directory.GetLabel(street, options);
}

}  // namespace mpl
