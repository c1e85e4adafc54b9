#include "MPL_Survey.h"

#include "GLO_Resource.h"
#include "MPB_Filter.h"
#include "MPL_MapDirectory.h"
#include "MPL_MapFactory.h"
#include "MPL_MapIndex.h"

namespace mpl {
namespace {

constexpr std::uint16_t gcSurveyArea = 0x93;
constexpr std::uint8_t gcSurveySubtype = 9;

// A direction byte other than 0 and 1, or a fraction above 3, shows as nothing.
std::wstring Direction(std::uint8_t direction, wchar_t const* first, wchar_t const* second) {
    if (direction > 1) return {};
    return win::Localized({direction == 0 ? first : second, L"GEO"});
}

std::wstring Fraction(std::uint8_t fraction) {
    static wchar_t const* const cFractions[] = {L"\u00BC", L"\u00BD", L"\u00BE"};
    if (fraction == 0 || fraction > 3) return {};
    return win::Localized({cFractions[fraction - 1], L"MPL"});
}

std::wstring Designation(std::uint16_t number, std::uint8_t fraction, std::wstring const& direction,
                         std::wstring const& alternate) {
    return win::Localized({L"%1$@%2$@%3$@ %4$@", L"MPL"},
                          {std::to_wstring(number), Fraction(fraction), direction, alternate});
}

Filter_t const& SurveyFilter() {
    static Filter_t const filter(FilterElement_t(gcSurveyArea, gcSurveySubtype), Filter_t::Inclusive);
    return filter;
}

// The first map of the image of the region that holds the object's map.
Map_t GetMap(MapDirectory_t const& directory, std::uint32_t mapRecord, FoundPlsArea_t& found) {
    std::uint32_t const id = directory.ConvertMapRNumToId(mapRecord);
    MapIndex_t const& index = MapIndex(directory.FamilyId());
    auto const entry = index.find(id);
    if (entry == index.end()) throw MapException_t(L"Error finding map in index file.\n");
    found.productId = entry->second.productId;
    found.regionId = entry->second.regionId;
    MapFactory_t factory = MapFactory();
    factory.ChangeProduct(found.productId);
    return factory.OpenMap(found.regionId, {}, L"");
}

template <class Found>
Found& Made(Found*& result) {
    if (result == nullptr) result = new Found();  // NOLINT(cppcoreguidelines-owning-memory): the caller's.
    return *result;
}

// The found item of record `current`, read by the directory's getter of its level.
template <class Found, class Record>
void Produce(Found*& result, std::uint32_t current, Record Found::*record,
             void (MapDirectory_t::*get)(std::uint32_t, Record&) const, MapDirectory_t const& directory) {
    Found& found = Made(result);
    found.record = current;
    (directory.*get)(current, found.*record);
}

}  // namespace

std::wstring FoundPlsState_t::Name(MapDirectory_t const& directory, std::uint32_t flags) const {
    std::uint32_t label = state.lbl;
    if (label == 0xFFFFFFFF) {
        std::uint32_t city = 0, country = 0;
        directory.GetContainerLabelIds(state.map_rnum, state.local_id, city, label, country);
    }
    return directory.GetLabel(label, flags);
}

std::wstring FoundPlsState_t::DisplayName(MapDirectory_t const& directory) const {
    return win::Localized({L"%1$@, %2$@ meridian", L"MPL"}, {Name(directory, 0x800), std::to_wstring(state.code)});
}

std::wstring FoundPlsTownship_t::DisplayName(MapDirectory_t const&) const {
    return Designation(township.number, township.two_bit, Direction(township.one_bit, L"N", L"S"), {});
}

std::wstring FoundPlsRange_t::DisplayName(MapDirectory_t const&) const {
    return Designation(static_cast<std::uint16_t>(range.number), range.two_bit, Direction(range.one_bit, L"E", L"W"),
                       range.second_one_bit != 0 ? win::Localized({L"Alt.", L"MPL"}) : std::wstring());
}

std::wstring FoundPlsSection_t::DisplayName(MapDirectory_t const&) const {
    return win::Localized({L"Section %1$@", L"MPL"}, {std::to_wstring(section.number)});
}

void PlsStateSearch_t::ProduceResult(FoundPlsState_t*& result, MapDirectory_t const& directory) const {
    Produce(result, current, &FoundPlsState_t::state, &MapDirectory_t::GetPlsStateInfo, directory);
}

void PlsTownshipSearch_t::ProduceResult(FoundPlsTownship_t*& result, MapDirectory_t const& directory) const {
    Produce(result, current, &FoundPlsTownship_t::township, &MapDirectory_t::GetPlsTownshipInfo, directory);
}

void PlsRangeSearch_t::ProduceResult(FoundPlsRange_t*& result, MapDirectory_t const& directory) const {
    Produce(result, current, &FoundPlsRange_t::range, &MapDirectory_t::GetPlsRangeInfo, directory);
}

void PlsSectionSearch_t::ProduceResult(FoundPlsSection_t*& result, MapDirectory_t const& directory) const {
    Produce(result, current, &FoundPlsSection_t::section, &MapDirectory_t::GetPlsSectionInfo, directory);
}

void PlsAreaSearch_t::ProduceResult(FoundPlsArea_t*& result, MapDirectory_t const& directory) {
    FoundPlsArea_t& found = Made(result);
    MDB_mdr_pls_uobj_type object{};
    directory.GetPlsObjectInfo(current, object);
    designation.reference = static_cast<std::uint16_t>(object.local_id);
    Map_t const map = GetMap(directory, object.map_rnum, found);
    Criteria_t criteria = map.AreaCriteria();
    criteria.filter = SurveyFilter();
    criteria.box = object.box;
    for (Area_t const& area : map.FindAreas(criteria)) {
        if (area.aux.class_kind == MDB_CLASS_LAND_SURVEY && area.aux.survey == designation) {
            found.area = area;
            return;
        }
    }
    delete result;  // NOLINT(cppcoreguidelines-owning-memory): no polygon carries it, and the search ends.
    result = nullptr;
}

}  // namespace mpl
