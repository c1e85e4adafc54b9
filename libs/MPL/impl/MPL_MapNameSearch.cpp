/*
 * Narrows the names that city searches look for and reads the names of what they found. A result
 * holds an index or label ids and no text, so its name is read from the map passed in at each
 * call.
 */
#include "MPL_MapNameSearch.h"

#include "GLO_Text.h"
#include "MPL_Map.h"

namespace mpl {
namespace {

constexpr std::uint32_t gcNoLabel = 0xFFFFFFFF;
constexpr std::uint32_t gcTitleCase = 0x800;

}  // namespace

MapNameCriteria_t::MapNameCriteria_t(std::wstring const& name, std::uint32_t, std::uint32_t encoding, SearchType_t type,
                                     std::uint32_t parent)
    : mName(CityCriteria_t::Narrow(glo::toupperstr(name), encoding)),
      mEncoding(encoding),
      mType(type),
      mParent(parent) {}

// Keeps the case of the name as given; upper-casing happens in the constructor.
void MapNameCriteria_t::Name(std::wstring const& name) {
    mName = CityCriteria_t::Narrow(name, mEncoding);
}

// Allocates on a null item and refills an existing one, which lets the first and next steps of a
// search share it.
void MdbCitySearch_t::ProduceResult(FoundMdbCity_t*& result) const {
    if (result == nullptr) result = new FoundMdbCity_t();  // NOLINT(cppcoreguidelines-owning-memory): the caller's.
    result->index = Current().position;
}

std::wstring FoundMdbCity_t::Name(Map_t const& map, std::uint32_t flags) const {
    MDB_ucity_type city;
    map.GetCityInfo(index, city);
    return city.label == gcNoLabel ? std::wstring() : map.GetLabel(city.label, flags);
}

std::wstring FoundMdbJpnRecord_t::Name(Map_t const& map, std::uint32_t flags) const {
    return nameLabel == gcNoLabel ? std::wstring() : map.GetLabel(nameLabel, flags);
}

std::wstring FoundMdbJpnRecord_t::DisplayName(Map_t const& map) const {
    return displayLabel == gcNoLabel ? std::wstring() : map.GetLabel(displayLabel, gcTitleCase);
}

}  // namespace mpl
