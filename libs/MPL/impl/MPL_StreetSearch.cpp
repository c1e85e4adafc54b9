#include "MPL_StreetSearch.h"

#include "GLO_Encoding.h"
#include "GLO_Resource.h"
#include "GLO_Text.h"
#include "MPL_MapDirectory.h"
#include "MPL_NameCompare.h"
#include "MPV_TitleCase.h"

namespace mpl {
namespace {

constexpr std::uint32_t gcTitleCase = 0x800;
constexpr std::uint32_t gcSecondary = 0x80;
constexpr std::uint32_t gcNoLocality = 0xFFFFFFFF;
constexpr std::uint8_t gcCityLocality = 1;

template <class State>
void SetMaps(State& state, std::vector<std::uint32_t> const& maps) {
    if (maps.empty()) return;
    state.map_filter = maps.data();
    state.map_count = static_cast<std::uint32_t>(maps.size());
}

// Title case in the directory's code page, which leaves text of other code pages than 1252 alone.
std::wstring Titled(MapDirectory_t const& directory, std::wstring const& text) {
    std::string narrow = glo::string(text, directory.Encoding());
    TitleCase(narrow, directory.Encoding());
    return glo::wstring(narrow, directory.Encoding());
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

PostalCodeCriteria_t::PostalCodeCriteria_t(std::wstring const& name, std::uint32_t, std::uint32_t codePage,
                                           std::set<std::uint32_t> const& maps, SearchType_t type)
    : mName(CityCriteria_t::Narrow(glo::toupperstr(name), codePage)),
      mCodePage(codePage),
      mMaps(maps.begin(), maps.end()),
      mType(type) {}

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

StreetSearch_t::StreetSearch_t() {
    Current().locality = gcNoLocality;
}

void StreetSearch_t::AcceptCriteria(StreetCriteria_t const& criteria, MDB_srt_wa_type const& sort) {
    MDB_mdr_street_sws_type& state = Current();
    SetMaps(state, criteria.Maps());  // The reader applies them only without a locality.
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
    if (state.locality == gcNoLocality) {
        directory.GetStreetInfo(result->record, result->street);
    } else {
        directory.GetStreetInfo(result->record, result->street, result->kind, result->hasBlock, &result->block);
    }
}

std::wstring FoundStreet_t::Name(MapDirectory_t const& directory, std::uint32_t options) const {
    return directory.GetLabel(street, options);
}

StateCriteria_t::StateCriteria_t(std::wstring const& text, std::uint32_t, std::uint32_t selector, SearchType_t kind)
    : name(glo::toupperstr(text)), labelSelector(selector), type(kind) {}

std::wstring FoundState_t::Name(MapDirectory_t const& directory, std::uint32_t options) const {
    return !mSecondary && (options & gcTitleCase) != 0 ? Titled(directory, mName) : mName;
}

std::wstring FoundState_t::DisplayName(MapDirectory_t const& directory) const {
    WNameEqual_t const same(directory.SortWorkArea(), directory.Encoding());
    std::wstring const other = directory.GetLabel(mLabel, mSecondary ? 0 : gcSecondary);
    if (mSecondary) {
        if (other.empty() || same(other, mName)) return mName;
        return win::Localized({L"%1$@ (%2$@)", L"MPL"}, {mName, Titled(directory, other)});
    }
    if (other.empty() || same(other, mName)) return Titled(directory, mName);
    return win::Localized({L"%1$@ (%2$@)", L"MPL"}, {Titled(directory, mName), other});
}

void StateSearch_t::AcceptCriteria(StateCriteria_t const& criteria) {
    name = criteria.name;
    type = criteria.type;
    labelSelector = criteria.labelSelector;
}

void StateSearch_t::ProduceResult(FoundState_t*& result) const {
    if (result == nullptr) {
        result = new FoundState_t(current);  // NOLINT(cppcoreguidelines-owning-memory): the caller's.
    } else {
        *result = current;
    }
}

}  // namespace mpl
