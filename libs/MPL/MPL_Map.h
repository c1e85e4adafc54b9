// One map of an installed product, opened for reading. It gives the map reader an object face: wide text, geo
// values, collections to iterate and exceptions in place of statuses.
//
// Copies share the reader's work area, and with it the search settings and the cursor: a search on one copy moves
// the cursor of every other. Each copy keeps its own label cache, summary cache and buffers. The map stays open in
// the reader until the last copy closes.
//
//     mpl::Map_t const map(productId, database, L"00000100", L"");
//     for (mpl::Line_t const& line : map.FindLines(map.LineCriteria())) Draw(line);
//
// Operations that need an open map fail an assertion on a closed one. Those said to need only a work area answer
// from whatever the last Open left, also a failed one; on an object that holds none they fail the assertion too.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GEO_Box.h"
#include "GEO_Circle.h"
#include "GLO_Optional.h"
#include "GLO_SearchIter.h"
#include "GLO_SmartPtr.h"
#include "MPB_Criteria.h"
#include "MPB_Exception.h"
#include "MPB_MapsDatabase.h"
#include "MPL_Features.h"
#include "MPL_MapNameSearch.h"
#include "address/MDB_CrossLines.h"
#include "address/MDB_NearestAddress.h"
#include "core/MDB_MapInfo.h"
#include "core/MDB_MapWorkArea.h"
#include "features/MDB_Elevation.h"
#include "features/MDB_Extended.h"
#include "labels/MDB_CitySearch.h"
#include "labels/MDB_Details.h"
#include "labels/MDB_Japan.h"
#include "labels/MDB_Nearest.h"
#include "labels/MDB_Places.h"
#include "labels/MDB_Texts.h"
#include "roads/MDB_LinkHeader.h"
#include "roads/MDB_LinkNodes.h"

namespace mpl {

// The tile cache of hill shading, shared by the maps of one drawing.
using DemTileCache_t = MDB_dem_tile_cache_t;

// A label as one map's cache keeps it: the same label id with other options is another text.
struct CacheKey_t {
    std::uint32_t label = 0;
    std::uint32_t options = 0;
    auto operator<=>(CacheKey_t const&) const = default;
};
using LabelCache_t = std::map<CacheKey_t, std::wstring>;

// The state of the text-entity walk, with the buffer its pieces arrive in.
struct TextEntityWorkspace_t {
    TextEntityWorkspace_t();
    TextEntityWorkspace_t(TextEntityWorkspace_t const& other);
    TextEntityWorkspace_t& operator=(TextEntityWorkspace_t const& other);

    MDB_txt_unpck_ws_type state;
    char buffer[151] = {};
};

// One address of the Japanese tables: prefecture, prefecture-city and housing area, 0 for not given.
struct JpnAddress_t {
    std::uint32_t prefecture = 0;
    std::uint32_t city = 0;
    std::uint32_t housingArea = 0;
    bool operator==(JpnAddress_t const&) const = default;
};
using MdbJpnAddressCriteria_t = JpnAddress_t;
using FoundMdbJpnAddress_t = JpnAddress_t;

class Map_t {
public:
    using PointItems_t = glo::FoundItems_t<Point_t, Map_t, Criteria_t, Map_t>;
    using LineItems_t = glo::FoundItems_t<Line_t, Map_t, Criteria_t, Map_t>;
    using AreaItems_t = glo::FoundItems_t<Area_t, Map_t, Criteria_t, Map_t>;
    using NrstAreaItems_t = glo::FoundItems_t<Area_t, scposn_type, NrstCriteria_t, Map_t>;
    using ServiceItems_t = glo::FoundItems_t<MDB_ex_srvc_type, ServiceSearch_t, std::uint32_t, Map_t>;
    using LightSectorItems_t =
        glo::FoundItems_t<MDB_light_sctr_type, MDB_light_sctr_sws_type, MDB_aux_info_type, Map_t>;
    using LightFlashItems_t =
        glo::FoundItems_t<MDB_light_flash_type, MDB_light_flash_sws_type, MDB_aux_info_type, Map_t>;
    using TextEntityItems_t = glo::FoundItems_t<TextEntity_t, TextEntityWorkspace_t, std::uint32_t, Map_t>;
    using LinkLineItems_t = glo::FoundItems_t<MDB_uline_type, MDB_ulnk_hdr_type, MDB_ulnk_hdr_type, Map_t>;
    using CityItems_t = glo::FoundItems_t<FoundMdbCity_t, MdbCitySearch_t, MdbCityCriteria_t, Map_t>;
    using JpnPrefectureItems_t =
        glo::FoundItems_t<FoundMdbJpnPrefecture_t, MdbJpnPrefectureSearch_t, MdbJpnPrefectureCriteria_t, Map_t>;
    using JpnCityItems_t = glo::FoundItems_t<FoundMdbJpnCity_t, MdbJpnCitySearch_t, MdbJpnCityCriteria_t, Map_t>;
    using JpnHousingAreaItems_t =
        glo::FoundItems_t<FoundMdbJpnHousingArea_t, MdbJpnHousingAreaSearch_t, MdbJpnHousingAreaCriteria_t, Map_t>;
    using ProgressCallback_t = bool (*)(std::uint8_t phase, std::uint8_t percentage, void* context);

    Map_t();
    Map_t(std::uint32_t productId, MapsDatabase_t const& database, std::wstring const& mapName,
          MDB_srt_wa_type const& sort);
    Map_t(std::uint32_t productId, MapsDatabase_t const& database, std::wstring const& mapName,
          std::wstring const& sortName);
    Map_t(Map_t const& other);
    Map_t& operator=(Map_t const& other);
    ~Map_t();

    // Both close first and leave the new work area installed when they fail with MdbException_t. The first installs
    // a copy of the caller's collation; the second has the reader open the named sort file (empty: none).
    void Open(std::uint32_t productId, MapsDatabase_t const& database, std::wstring const& mapName,
              MDB_srt_wa_type const& sort);
    void Open(std::uint32_t productId, MapsDatabase_t const& database, std::wstring const& mapName,
              std::wstring const& sortName);
    // Keeps the product id, the code page, the city search text and the buffers.
    void Close();
    bool IsOpen() const;

    // Identity and information.
    std::uint32_t ProductId() const { return mProductId; }
    std::uint32_t Id() const;
    std::wstring Name() const;
    std::uint32_t Encoding() const;  // The code page number: wide text holds code points.
    std::uint32_t const& Locale() const { return mCodePage.Value(); }
    MDB_work_area_tag_type* WorkArea() const;
    MDB_srt_wa_type& SortWorkArea() const;
    MapsDatabase_t& Database() const;
    MDB_map_info_type const& Info() const;  // Read once per open.
    std::uint16_t Series() const;
    bool IsPartial() const;
    bool AddrNumberIsAfterStreet() const;
    bool PostalCodeIsBeforeCity() const;
    std::uint8_t Resolution() const;
    // Of the coarsest and the finest level with data of its own; MdbException_t with status 1 when no level has.
    std::uint8_t MinResolution() const;
    std::uint8_t MaxResolution() const;
    geo::Box_t Extents() const;
    bool HavePointData() const;
    bool HaveLineData() const;
    bool HaveAreaData() const;
    bool HasCityTable() const { return CityCount() != 0; }
    std::uint32_t CityCount() const;
    std::uint32_t StateCount() const;
    std::uint32_t CountryCount() const;
    bool HasJpnAddressTable() const;
    bool HasJpnAddressAlternateSearch() const;
    bool IsRouteable() const;  // Looks the product up in the product directory.
    void SetSearchProgressCallback(ProgressCallback_t callback, void* context) const;

    // Search settings, kept in the shared work area. The setters do nothing on a closed map.
    void Resolution(std::uint8_t resolution) const;
    void BoundingBox(geo::Box_t const& box) const;         // Also removes the exclusion box.
    void SearchCircle(geo::Circle_t const& circle) const;  // Its box; also removes the exclusion box.
    geo::Box_t BoundingBox() const;
    void ExclusionaryBoundingBox(glo::Optional_t<geo::Box_t> const& box) const;
    void ExclusionarySearchCircle(glo::Optional_t<geo::Circle_t> const& circle) const;
    glo::Optional_t<geo::Box_t> ExclusionaryBoundingBox() const;
    Filter_t const& PointTypes() const;
    Filter_t const& LineTypes() const;
    Filter_t const& AreaTypes() const;
    void ValidPointTypes(Filter_t const& filter) const;
    void ValidLineTypes(Filter_t const& filter) const;
    void ValidAreaTypes(Filter_t const& filter) const;
    void ValidAreaType(std::uint16_t type) const;  // That type alone, every subtype.
    Criteria_t PointCriteria() const;
    Criteria_t LineCriteria() const;
    Criteria_t AreaCriteria() const;

    // Collections. The map must outlive them; each criteria-based one applies its criteria first.
    PointItems_t FindPoints(Criteria_t const& criteria) const;
    LineItems_t FindLines(Criteria_t const& criteria) const;
    AreaItems_t FindAreas(Criteria_t const& criteria) const;
    NrstAreaItems_t FindNrstAreas(NrstCriteria_t const& criteria) const;
    ServiceItems_t FindServices(std::uint32_t exit) const;  // MdbException_t when the exit has no services.
    LightSectorItems_t FindLightSectors(MDB_aux_info_type const& light) const;
    LightFlashItems_t FindLightFlashes(MDB_aux_info_type const& light) const;
    TextEntityItems_t FindTextEntities(std::uint32_t offset) const;
    LinkLineItems_t FindLinkLines(MDB_ulnk_hdr_type const& header) const;
    // The name searches of the label file. A city search whose type has both low bits set keeps only the cities
    // whose names begin with the typed text, or that it begins with, under the map's collation.
    CityItems_t FindCities(MdbCityCriteria_t const& criteria) const;
    JpnPrefectureItems_t FindJpnPrefectures(MdbJpnPrefectureCriteria_t const& criteria) const;
    JpnCityItems_t FindJpnCities(MdbJpnCityCriteria_t const& criteria) const;
    JpnHousingAreaItems_t FindJpnHousingAreas(MdbJpnHousingAreaCriteria_t const& criteria) const;

    // Their steps: a first step answers a new item or null, a next step refills the item or deletes it.
    Point_t* GetFirstPoint(Map_t& unused, Criteria_t const& criteria) const;
    void GetNextPoint(Point_t*& item, Map_t& unused) const;
    Line_t* GetFirstLine(Map_t& unused, Criteria_t const& criteria) const;
    void GetNextLine(Line_t*& item, Map_t& unused) const;
    Area_t* GetFirstArea(Map_t& unused, Criteria_t const& criteria) const;
    void GetNextArea(Area_t*& item, Map_t& unused) const;
    Area_t* GetFirstNrstArea(scposn_type& position, NrstCriteria_t const& criteria) const;
    void GetNextNrstArea(Area_t*& item, scposn_type& position) const;
    MDB_ex_srvc_type* GetFirstService(ServiceSearch_t& search, std::uint32_t const& exit) const;
    void GetNextService(MDB_ex_srvc_type*& item, ServiceSearch_t& search) const;
    MDB_light_sctr_type* GetFirstLightSector(MDB_light_sctr_sws_type& state, MDB_aux_info_type const& light) const;
    void GetNextLightSector(MDB_light_sctr_type*& item, MDB_light_sctr_sws_type& state) const;
    MDB_light_flash_type* GetFirstLightFlash(MDB_light_flash_sws_type& state, MDB_aux_info_type const& light) const;
    void GetNextLightFlash(MDB_light_flash_type*& item, MDB_light_flash_sws_type& state) const;
    TextEntity_t* GetFirstTextEntity(TextEntityWorkspace_t& workspace, std::uint32_t const& offset) const;
    void GetNextTextEntity(TextEntity_t*& item, TextEntityWorkspace_t& workspace) const;
    MDB_uline_type* GetFirstLinkLine(MDB_ulnk_hdr_type& workspace, MDB_ulnk_hdr_type const& header) const;
    void GetNextLinkLine(MDB_uline_type*& item, MDB_ulnk_hdr_type& workspace) const;
    FoundMdbCity_t* FindFirstCity(MdbCitySearch_t& search, MdbCityCriteria_t const& criteria) const;
    void FindNextCity(FoundMdbCity_t*& item, MdbCitySearch_t& search) const;
    FoundMdbJpnPrefecture_t* FindFirstJpnPrefecture(MdbJpnPrefectureSearch_t& search,
                                                    MdbJpnPrefectureCriteria_t const& criteria) const;
    void FindNextJpnPrefecture(FoundMdbJpnPrefecture_t*& item, MdbJpnPrefectureSearch_t& search) const;
    FoundMdbJpnCity_t* FindFirstJpnCity(MdbJpnCitySearch_t& search, MdbJpnCityCriteria_t const& criteria) const;
    void FindNextJpnCity(FoundMdbJpnCity_t*& item, MdbJpnCitySearch_t& search) const;
    FoundMdbJpnHousingArea_t* FindFirstJpnHousingArea(MdbJpnHousingAreaSearch_t& search,
                                                      MdbJpnHousingAreaCriteria_t const& criteria) const;
    void FindNextJpnHousingArea(FoundMdbJpnHousingArea_t*& item, MdbJpnHousingAreaSearch_t& search) const;

    // Single reads by reference, strict.
    Point_t Point(std::uint32_t reference) const;
    Line_t Line(std::uint32_t reference) const;
    Area_t Area(std::uint32_t reference) const;
    MDB_chart_meta_type ChartMetaData(std::uint32_t index) const;
    MDB_ex_rd_type ExitRoad(std::uint32_t number) const;
    void GetCityInfo(std::uint32_t index, MDB_ucity_type& city) const;
    void GetJpnPrefectureInfo(std::uint32_t id, MDB_unpacked_prefecture_type& record) const;
    void GetJpnCityInfo(std::uint32_t id, MDB_unpacked_prefecture_city_type& record) const;
    void GetJpnHousingAreaInfo(std::uint32_t id, MDB_unpacked_housing_area_type& record) const;

    // Nearest searches: false on a closed map or when nothing is found.
    bool GetNrstArea(geo::Position_t const& position, mdb_ual_type_tag& area) const;
    bool GetNrstLines(geo::Position_t const& position, MDB_uline_type& line, MDB_nrst_linfo_type* results,
                      std::uint16_t count) const;
    bool GetNrstLines(geo::Position_t const& position, MDB_uline_type& line, MDB_nrst_linfo_type* results,
                      std::uint16_t count, MDB_nrst_adrs_type& address) const;
    // The value's low 15 bits are the most crossings, its bit 15 the reader's mode.
    bool GetNrstXLines(geo::Position_t const& position, MDB_uline_type& first, MDB_uline_type& second,
                       MDB_nrst_xinfo_type& crossing, std::uint16_t value) const;
    bool XrefLine(geo::Position_t const& position, MDB_uline_type& line, MDB_nrst_linfo_type& result) const;
    bool GetNrstPoints(geo::Position_t const& position, std::vector<MDB_nrst_pinfo_type>& results,
                       std::wstring const& text) const;

    // The reader's city type-ahead with its status. The state's lent buffers are nulled before it returns.
    int SplfndNearestCity(std::string const& text, MDB_city_sws_type& state, std::uint32_t first,
                          std::uint32_t second) const;
    std::vector<FoundMdbJpnAddress_t> FindJpnAddresses(MdbJpnAddressCriteria_t const& criteria) const;
    MDB_upinfo_type ExtendedPoint(Point_t const& point, std::uint32_t options) const;
    std::vector<EntryPoint_t> GetEntryPoints(Point_t const& point) const;
    // The sign of the next exit ahead, its texts joined by blanks; a search on a copy of the work area. A heading that
    // is not finite leaves the bearing unknown.
    bool GetNextExit(MDB_nrst_linfo_type const& nearest, geo::Position_t const& position, double heading,
                     std::wstring& first, std::wstring& second, std::wstring& third, bool& exit) const;

    // Labels. Texts of label ids are cached per (label id, options), except 0 and, for lines, option 0x8000.
    void GetLabel(void* record, std::uint32_t length, std::uint8_t kind, wchar_t* destination, std::uint16_t capacity,
                  std::uint32_t options) const;
    std::wstring GetLabel(void* record, std::uint32_t length, std::uint8_t kind, std::uint32_t options) const;
    std::wstring GetLabel(std::uint32_t label, std::uint32_t options) const;
    std::wstring GetLabel(MDB_upnt_type const& point, std::uint32_t options) const;
    std::wstring GetLabel(mdb_ual_type_tag const& area, std::uint32_t options) const;
    std::wstring GetLabel(MDB_nrst_linfo_type const& nearest, std::uint32_t options) const;
    std::pair<std::wstring, std::uint32_t> GetLabelAndId(MDB_upnt_type const& point, std::uint32_t options) const;
    std::pair<std::wstring, std::uint32_t> GetLabelAndId(MDB_uline_type const& line, std::uint32_t options) const;
    std::wstring PostalCode(std::uint32_t postcode) const;  // Title case.
    std::uint32_t GetCountryLabelId(std::uint32_t country) const;
    std::uint32_t GetStateLabelId(std::uint32_t state) const;

    // Addresses and the road network.
    std::wstring MakeAddress(std::int32_t number, std::uint8_t format, std::wstring const& street) const;
    bool ExtractAddress(bool nearest, mdb_extract_adr_type& request, MDB_nrst_adrs_type& answer) const;
    bool GetNrstAddressInfo(MDB_uline_type line, MDB_nrst_linfo_type nearest, MDB_nrst_adrs_type& answer) const;
    // MdbException_t with status 1 for a link id beyond the map's link sections.
    void GetLnkHdr(std::uint32_t link, bool reverse, MDB_ulnk_hdr_type& header) const;
    std::uint16_t GetLinkLineIndex(MDB_ulnk_hdr_type& header, std::uint32_t line) const;
    std::uint32_t GetLineId(std::uint32_t link, geo::Position_t const& position, std::uint16_t index) const;
    MDB_rte_aseg_info_type GetNodeSegpoint(std::uint32_t link, std::uint32_t node) const;
    std::uint16_t GetNodeSegpointIdx(std::uint32_t link, std::uint32_t node) const;

    // Elevation.
    bool HaveDemData() const;
    void InitializeDem(std::uint8_t resolution) const;  // MdbException_t with status 1 for a DEM without memory size.
    glo::Optional_t<double> GetDemElevation(geo::Position_t const& position) const;  // Metres.
    // Widens the range to that of every DEM layer, in 1/256 metre.
    void GetDemElevationRange(glo::Optional_t<std::int32_t>& minimum, glo::Optional_t<std::int32_t>& maximum,
                              bool reset) const;
    bool HaveElevationData() const;
    void ShadeLayers(std::uint32_t columns, std::uint32_t rows, geo::Box_t const& window, DemTileCache_t& cache,
                     MDB_dem_shade_output_cb output, MDB_dem_fetch_cb fetch, void* user) const;

private:
    void OpenWorkArea(std::uint32_t productId, MapsDatabase_t const& database, std::wstring const& mapName,
                      char const* sortName, std::wstring const& sortText);
    void AssertOpen() const;
    MDB_work_area_tag_type& Work() const;  // Asserts a work area, open or not.
    void ApplyCriteria(Criteria_t const& criteria, Filter_t& (*select)(MDB_srch_wa_type&)) const;
    using TypeList_t = int (*)(MDB_work_area_tag_type*, std::uint16_t*, std::uint32_t, std::uint32_t*, std::uint32_t*);
    bool HaveTypes(TypeList_t list, std::uint32_t capacity) const;
    std::wstring CachedLabel(void* record, std::uint32_t length, std::uint8_t kind, std::uint32_t& label,
                             std::uint32_t options, bool bypass) const;
    void ReadTextEntity(TextEntity_t& item, TextEntityWorkspace_t& workspace) const;
    bool CityMatches(MdbCitySearch_t const& search) const;

    std::uint32_t mProductId = 0;
    glo::SmartPtr_t<MapWorkArea_t> mWorkArea;
    glo::Optional_t<std::uint32_t> mCodePage;
    mutable std::string mCitySearchText;  // Of the last city search that matches partial names.
    mutable glo::Optional_t<MDB_map_info_type> mInfo;
    mutable std::vector<std::uint8_t> mDemBuffer;
    mutable std::vector<std::int32_t> mShadeTable;
    std::unique_ptr<LabelCache_t> mLabelCache;
};

}  // namespace mpl
