#pragma once

#include <string>
#include <vector>

#include "GEO_Location.h"
#include "POI_AlertInfo.h"
#include "POI_PoiDb.h"

namespace poi {

// A group while its files are read. It hands out the ids; asking twice for the same thing gives the same one.
struct GroupDraft_t {
    // There can be 32 categories and 32 symbols. One more has no id; a category is refused with a message.
    Id_t AddCategory(std::wstring const& category, std::wstring const& folder);
    Id_t AddSymbol(std::wstring const& bitmap);

    Id_t AddAudioFile(std::wstring const& clip);

    std::wstring name;
    geo::Locations_t points;
    Ids_t categories;
    Ids_t symbols;
    Symbols_t pictures;  // Of the symbols, read as they were added.
    Ids_t sounds;
};

}  // namespace poi
