// Where the map reader finds what it reads: a map image of a product (a sub-folder of the product's folder named by
// the map's 8-digit id), a product's base map, or a family's search index; and which product and region hold a map
// that an index names. Only products and families installed as folders (install type 1) can be opened.
#pragma once

#include <cstdint>
#include <string>

#include "DSK_MediaPrompter.h"
#include "GLO_AutoPtr.h"
#include "MPB_MapsDatabase.h"
#include "MPL_MapIndex.h"
#include "TDB_Product.h"
#include "THR_Event.h"

namespace mpl {

// MapException_t when the product is not installed, or when it has no such image. An image name holds one folder
// name: one with a "/", or "." or "..", is not found. The sort name is not used.
MapsDatabase_t OpenMapsDatabase(std::uint32_t productId, std::wstring const& image, std::wstring const& sortName);
MapsDatabase_t OpenMapsDatabase(tdb::Product_t const& product, std::wstring const& image, std::wstring const& sortName);
// The same: the prompter is not used.
MapsDatabase_t OpenMapsDatabase(tdb::Product_t const& product, std::wstring const& image, std::wstring const& sortName,
                                glo::AutoPtr<dsk::MediaPrompterIntf_t> prompter);
// win::FileNotFound_t when the base-map folder is missing. The name is not used.
MapsDatabase_t OpenBaseMapDatabase(tdb::Product_t const& product, std::wstring const& unused);
// fil::MediaUnavailable_t when the search-index folder is missing. The event is not used.
MapsDatabase_t OpenMdrDatabase(tdb::Family_t const& family, thr::Event_t const& cancel);

// The product and region of a map of the family's map index. MapException_t when the family has no open index or
// the index lacks the map; every glo::Exception_t on the way gets the family and the map appended.
ProductMap_t FindMapInFamily(std::uint16_t family, std::uint32_t mapId);

}  // namespace mpl
