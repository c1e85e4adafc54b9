/*
 * Answers elevation questions for an open map: the height at a point, the range over its DEM
 * layers, whether it has contours or spot heights, and shaded relief. Point heights need the
 * reader prepared for a level first, which GetDemElevation does on each call through
 * InitializeDem. The range comes straight from the layer headers without decoding tiles. Heights
 * are handled in 1/256 metre. The decoding buffer and the shade table stay with the map between
 * calls.
 */
#include <algorithm>

#include "GLO_Assert.h"
#include "MPB_FileHooks.h"
#include "MPB_Filter.h"
#include "MPL_Map.h"
#include "MPL_SearchCriteria.h"

namespace mpl {
namespace {

constexpr std::uint32_t cShadeTable = 512;
// Counted in 32-bit entries, not bytes: 100 columns need 4,800 entries.
constexpr std::uint32_t cWorkPerColumn = 48;
constexpr std::uint16_t cSpotHeights = 0x63;
// The elevation buffer holds one decoded tile and two lines. Real tiles are far smaller; a header that asks for more
// is damaged, and a flat tile of any size costs a file nothing.
constexpr std::uint32_t cMostDemMemory = 16u << 20;

// A layer value in 1/256 metre: metres exactly, feet by 0.3048 × 256 = 19975 / 256, rounded half away from zero.
std::int32_t InSubmetres(std::int32_t value, bool metres) {
    if (metres) return value * 256;
    // The product passes 32 bits for values above 107,508, hence the wider type. For 100 feet:
    // 1,997,500 >> 7 is 15605, plus 1 and halved is 7803, or 30.48 m.
    std::int64_t const t = std::int64_t{value} * 19975;
    return static_cast<std::int32_t>(t >= 0 ? ((t >> 7) + 1) >> 1 : ((t >> 7) - 1) >> 1);
}

}  // namespace

bool Map_t::HaveDemData() const {
    return MDB_fopen_chk(Work().dem.file);
}

// Prepares the reader for the level whose bits equal the resolution; without an exact match the
// lowest level is used. Does nothing without a DEM, but raises when the DEM's sizes are unusable.
void Map_t::InitializeDem(std::uint8_t resolution) const {
    if (!HaveDemData()) return;
    MDB_work_area_tag_type& wa = Work();
    auto const& tre = wa.tre.values;
    int const last = static_cast<int>(tre.resolution_bits.size()) - 1;
    // Both ends are held to the table, so level numbers from the file cannot index past it.
    int const lowest = std::min<int>(tre.lowest_level, last), highest = std::min<int>(tre.highest_level, last);
    std::uint8_t level = static_cast<std::uint8_t>(lowest);
    for (int l = lowest; l <= highest; ++l) {
        if (tre.resolution_bits[l] == resolution) {
            level = static_cast<std::uint8_t>(l);
            break;
        }
    }
    std::uint32_t size = MDB_dem_get_min_mem_size(&wa, level);
    // The chosen level may have no elevation of its own; level 0 is then tried before giving up.
    if (size == 0) {
        level = 0;
        size = MDB_dem_get_min_mem_size(&wa, level);
    }
    // The sizes come from the DEM header: a DEM that needs no memory is a damaged one.
    if (size == 0 || size > cMostDemMemory) {
        throw MdbException_t(1, L"Map: " + std::to_wstring(wa.values.map_id) + L"\n" + L"DEM memory size: " +
                                    std::to_wstring(size) + L"\n");
    }
    // Only ever grows, so later calls reuse it. The reader is given its address just below, so a
    // resize must be followed by a new MDB_dem_init_read.
    if (mDemBuffer.size() < size) mDemBuffer.resize(size);
    std::uint32_t scratch = 0;
    MdbAssert(MDB_dem_init_read(&wa, level, mDemBuffer.data(), size, &scratch), MdbReturnCodes_t::Strict,
              wa.values.map_id);
}

glo::Optional_t<double> Map_t::GetDemElevation(geo::Position_t const& position) const {
    if (!HaveDemData()) return {};
    // Repeated for each point, so the level follows the map's current resolution. This step can
    // raise, while a failed point read below only gives no answer.
    InitializeDem(Resolution());
    scposn_type at;
    at.cvt(position);
    std::uint32_t value = 0;
    // The two marker values mean no height here. Taken as numbers they would come out near
    // -8,388,608 m.
    if (MDB_dem_get_pnt(&Work(), &at, 1, &value) != 0 || value == 0x80000000 || value == 0x80000001) return {};
    // Reading the bits as signed gives heights below sea level: 0xFFFFFF00 is -256, so -1 m.
    return static_cast<std::int32_t>(value) / 256.0;
}

// Without reset, the result widens a range the caller already holds, so calls on several maps can
// be chained. If nothing usable is found, the values stay as they were after the reset step.
void Map_t::GetDemElevationRange(glo::Optional_t<std::int32_t>& minimum, glo::Optional_t<std::int32_t>& maximum,
                                 bool reset) const {
    if (reset) {
        minimum.MakeUnknown();
        maximum.MakeUnknown();
    }
    if (!HaveDemData()) return;
    MDB_dem_wa_type::values_type const& dem = Work().dem.values;
    bool any = false;
    std::int32_t low = 0, high = 0;
    std::size_t const count = std::min<std::size_t>(dem.elevation_layers, dem.layers[0].size());
    for (std::size_t i = 0; i < count; ++i) {
        MDB_dem_layer_type const& layer = dem.layers[0][i];
        // Layers without tiles, or with both limits zero, carry no range and would pull the result
        // towards zero.
        if (layer.tiles == 0 || (layer.minimum == 0 && layer.maximum == 0)) continue;
        // In 32 bits: a 16-bit sum of values near the ends would wrap.
        std::int32_t const lo = std::int32_t{layer.minimum} - layer.tolerance;
        std::int32_t const hi = std::int32_t{layer.maximum} + layer.tolerance;
        // The first usable layer sets both ends. Starting from the initial zeros would turn a
        // range of 200 to 300 into 0 to 300.
        low = any ? std::min(low, lo) : lo;
        high = any ? std::max(high, hi) : hi;
        any = true;
    }
    if (!any) return;
    low = InSubmetres(low, dem.metres != 0);
    high = InSubmetres(high, dem.metres != 0);
    // Merging needs both old ends; if either is unknown, both are replaced.
    if (minimum.IsKnown() && maximum.IsKnown()) {
        minimum = std::min(minimum.Value(), low);
        maximum = std::max(maximum.Value(), high);
    } else {
        minimum = low;
        maximum = high;
    }
}

// Tries the map's levels in turn and stops at the first that has a contour line or a spot height.
// The criteria carry the type filters and the resolution that the two data checks then work with.
bool Map_t::HaveElevationData() const {
    AssertOpen();
    SearchCriteria_t criteria(*this);
    criteria.LineTypes(AllContourLineFilter());
    criteria.PointTypes(Filter_t(FilterElement_t(cSpotHeights), Filter_t::Inclusive));
    auto const& tre = Work().tre.values;
    int const last = static_cast<int>(tre.resolution_bits.size()) - 1;
    for (int level = std::min<int>(tre.lowest_level, last); level <= std::min<int>(tre.highest_level, last); ++level) {
        // Skips levels without subdivisions and those whose bit is set in the mask: level 2 is
        // tested by the bit of value 4.
        if (tre.first_subdivision[level] == 0 || (tre.level_mask >> level & 1) != 0) continue;
        criteria.Resolution(tre.resolution_bits[level]);
        if (HaveLineData() || HavePointData()) return true;
    }
    return false;
}

void Map_t::ShadeLayers(std::uint32_t columns, std::uint32_t rows, geo::Box_t const& window, DemTileCache_t& cache,
                        MDB_dem_shade_output_cb output, MDB_dem_fetch_cb fetch, void* user) const {
    AssertOpen();
    // Computed in 64 bits because the request holds a 32-bit length: 89,478,485 columns still
    // pass, one more raises.
    std::uint64_t const length = std::uint64_t{columns} * cWorkPerColumn;
    if (length > 0xFFFFFFFF) {
        throw MapException_t(L"Map: " + std::to_wstring(Id()) + L"\n" + L"Shading " + std::to_wstring(columns) +
                             L" columns needs too large a buffer.\n");
    }
    std::vector<std::int32_t> work(length);
    // Allocated and zeroed once, then kept at this size for later calls. The work buffer above
    // lasts for this call only.
    if (mShadeTable.empty()) mShadeTable.assign(cShadeTable, 0);
    MDB_dem_shade_info_t request{};
    request.options = 2;
    request.carried[0] = 1;
    request.carried[1] = 1;
    request.work = work.data();
    request.work_length = static_cast<std::uint32_t>(length);
    request.cache = &cache;
    request.shade_table = mShadeTable.data();
    request.shade_length = cShadeTable;
    request.columns = columns;
    request.rows = rows;
    request.window.cvt(window);
    request.output = output;
    // One user pointer serves both callbacks, so it must suit output and fetch alike.
    request.output_user = user;
    request.fetch = fetch;
    request.fetch_user = user;
    MdbAssert(MDB_dem_get_shades(&request), MdbReturnCodes_t::EndAllowed, Id());
}

}  // namespace mpl
