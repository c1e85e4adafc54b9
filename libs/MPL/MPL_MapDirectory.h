// One family's search index, opened: its index file with its collation table, the reader's work area, the code page
// of its texts, and the country and state name tables built from it on first need. It hands out the index's records
// and labels and owns every search over it.
//
// Directories come from MapDirectory(family), one per family and thread, because the reader's work areas are not
// safe for concurrent use. A directory is used by the thread that asked for it, and lives until the process ends.
//
// The record getters and label fetches call the reader directly, which fails on a closed index; searches and
// FamilyId() need an open one.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "GLO_NonCopyable.h"
#include "GLO_Optional.h"
#include "GLO_SearchIter.h"
#include "MPB_MapsDatabase.h"
#include "MPL_Map.h"
#include "MPL_StreetSearch.h"
#include "MPL_Survey.h"
#include "index/MDB_MdrLocalities.h"
#include "index/MDB_MdrRecords.h"
#include "index/MDB_MdrSurvey.h"
#include "index/MDB_MdrWorkArea.h"

namespace mpl {

// Where a postcode-finder entry lies, with its postcode, its region (", " and the region's name; empty when no
// country or state is the entry's region), the product of its map and the map itself, left open.
struct EuroPostalCodePosition_t {
    std::int32_t latitude = 0;  // Semicircles.
    std::int32_t longitude = 0;
    glo::Optional_t<double> altitude;
    std::wstring postalCode;  // At most 32 characters.
    std::wstring region;
    std::uint32_t productId = 0;
    Map_t map;
};

class MapDirectory_t : glo::NonCopyable_t {
public:
    template <class Item, class Search, class Criteria>
    using Items_t = glo::FoundItems_t<Item, Search, Criteria, MapDirectory_t>;

    MapDirectory_t();  // Closed.
    MapDirectory_t(std::uint16_t family, MapsDatabase_t const& database, std::wstring const& name);
    ~MapDirectory_t();

    // Opens `name`.MDR of the database, with `name`.SRT when the database has that sort file. MdbException_t with
    // the reader's status.
    void Open(std::uint16_t family, MapsDatabase_t const& database, std::wstring const& name);
    void Close();
    bool IsOpen() const;
    void Init();  // Resets the reader's work area, keeping its files.

    MDB_user_hndl_type const& Database() const { return mWorkArea.user_hndl; }
    MDB_mdr_work_area_type& WorkArea() const { return mWorkArea; }
    MDB_srt_wa_type& SortWorkArea() const { return mWorkArea.srt; }
    // The collation table's code page, 1252 without one; known once the index is open.
    glo::Optional_t<std::uint32_t> const& Locale() const { return mLocale; }
    std::uint32_t Encoding() const { return mLocale.ValueOr(gcDefaultCodePage); }  // Code pages are encodings.
    std::uint16_t FamilyId() const;
    void SetSearchProgressCallback(MDB_progress_callback callback, void* context) const;

    // Sections.
    std::uint32_t MapCount() const { return Table(MDB_MDR_MAPS).count; }
    bool HasAddressCityTable() const { return Table(MDB_MDR_CITIES).count != 0; }
    bool HasPostalCodeTable() const { return Table(MDB_MDR_POSTCODES).count != 0; }
    bool HasStreetTable() const { return Table(MDB_MDR_STREETS).count != 0; }
    bool HasFeatureTable() const { return Table(MDB_MDR_FEATURES).count != 0; }
    std::uint32_t StateOldCount() const { return Table(MDB_MDR_STATES).count; }
    std::uint32_t CountryOldCount() const { return Table(MDB_MDR_COUNTRIES).count; }
    std::uint32_t StateAlphaCount() const { return Table(MDB_MDR_STATES_BY_NAME).count; }
    std::uint32_t CountryAlphaCount() const { return Table(MDB_MDR_CNTRIES_BY_NAME).count; }
    std::uint32_t StateSpellCount() const { return Table(MDB_MDR_SPELLED_STATES).count; }
    bool HasStateSpellTable() const { return StateSpellCount() != 0; }
    std::uint32_t CountrySpellCount() const { return Table(MDB_MDR_SPELLED_CNTRIES).count; }
    bool HasCountrySpellTable() const { return CountrySpellCount() != 0; }
    bool HasStateTable() const { return StateOldCount() != 0 || HasStateSpellTable(); }
    bool HasCountryTable() const { return CountryOldCount() != 0 || HasCountrySpellTable(); }
    bool HasEuroPostalCodeTable() const { return Table(MDB_MDR_PCODE_FNDRS).count != 0; }
    std::uint32_t PlsStateCount() const { return mWorkArea.mdr.values.survey[MDB_PLS_STATES].count; }
    bool HasPlsTable() const { return PlsStateCount() != 0; }

    // Records by number, from 1: MdbException_t when the reader fails.
    void GetFeatureInfo(std::uint32_t n, MDB_mdr_ufeat_type& record) const;
    void GetStreetInfo(std::uint32_t n, MDB_mdr_ustreet_type& record, std::uint8_t kind = MDB_LLOC_STREETS,
                       bool useBlock = false, MDB_mdr_city_lloc_blk_info_type const* block = nullptr) const;
    void GetCityInfo(std::uint32_t n, MDB_mdr_ucity_type& record) const;
    void GetStateOldInfo(std::uint32_t n, MDB_mdr_ustate_type& record) const;
    void GetStateAlphaInfo(std::uint32_t n, MDB_mdr_ustate_alpha_type& record) const;
    void GetStateSpellInfo(std::uint32_t n, MDB_mdr_ustate_alpha_spl_type& record) const;
    void GetPostalCodeInfo(std::uint32_t n, MDB_mdr_upcode_type& record) const;
    void GetCountryOldInfo(std::uint32_t n, MDB_mdr_ucountry_type& record) const;
    void GetCountryAlphaInfo(std::uint32_t n, MDB_mdr_ucntry_alpha_type& record) const;
    void GetCountrySpellInfo(std::uint32_t n, MDB_mdr_ucntry_alpha_spl_type& record) const;
    void GetPlsStateInfo(std::uint32_t n, MDB_mdr_pls_ustate_type& record) const;
    void GetPlsTownshipInfo(std::uint32_t n, MDB_mdr_pls_utownship_type& record) const;
    void GetPlsRangeInfo(std::uint32_t n, MDB_mdr_pls_urange_type& record) const;
    void GetPlsSectionInfo(std::uint32_t n, MDB_mdr_pls_usection_type& record) const;
    void GetPlsObjectInfo(std::uint32_t n, MDB_mdr_pls_uobj_type& record) const;

    std::uint32_t GetCityNumMatches(std::uint32_t city) const;  // Of the run of equal places around the city.
    // The reader's status, without raising.
    int GetContainerLabelIds(std::uint32_t map, std::uint32_t city, std::uint32_t& cityLabel, std::uint32_t& stateLabel,
                             std::uint32_t& countryLabel) const;
    std::uint32_t GetCountryLabelId(std::uint32_t map, std::uint32_t country) const;  // 0xFFFFFFFF for none.
    std::uint32_t CityFeatureIndex(std::uint32_t group) const;  // The feature of a group record, without its mark.
    bool HasFeatureCityTable() const;
    std::uint32_t CityFeatureCount() const;
    // The ids of the map records. MdbException_t when the map table reaches past the file or a record cannot be read.
    void GetMapIds(std::set<std::uint32_t>& ids) const;
    std::uint32_t ConvertMapIdToRNum(std::uint32_t mapId) const;
    std::uint32_t ConvertMapRNumToId(std::uint32_t n) const;

    // A label of the index, in the index's code page; flag 0x800 title-cases it. MdbException_t on a reader error.
    std::wstring GetLabel(std::uint32_t offset, std::uint32_t flags) const;
    // A street's label: with flag 2 the street's composed name, else the label its record names.
    std::wstring GetLabel(MDB_mdr_ustreet_type street, std::uint32_t flags) const;

    // Name searches of the index. A first step raises SearchException_t for a reader status other than 0 and 3; a
    // next step ends quietly on 3 and 4 and raises MdbException_t for the others.
    Items_t<FoundCity_t, CitySearch_t, CityCriteria_t> FindCities(CityCriteria_t const& criteria) const;
    FoundCity_t* FindFirstCity(CitySearch_t& search, CityCriteria_t const& criteria) const;
    void FindNextCity(FoundCity_t*& result, CitySearch_t& search) const;
    Items_t<FoundStreet_t, StreetSearch_t, StreetCriteria_t> FindStreets(StreetCriteria_t const& criteria) const;
    FoundStreet_t* FindFirstStreet(StreetSearch_t& search, StreetCriteria_t const& criteria) const;
    void FindNextStreet(FoundStreet_t*& result, StreetSearch_t& search) const;
    Items_t<FoundPostalCode_t, PostalCodeSearch_t, PostalCodeCriteria_t> FindPostalCodes(
        PostalCodeCriteria_t const& criteria) const;
    FoundPostalCode_t* FindFirstPostalCode(PostalCodeSearch_t& search, PostalCodeCriteria_t const& criteria) const;
    void FindNextPostalCode(FoundPostalCode_t*& result, PostalCodeSearch_t& search) const;
    Items_t<FoundEuroPostalCode_t, EuroPostalCodeSearch_t, EuroPostalCodeCriteria_t> FindEuroPostalCodes(
        EuroPostalCodeCriteria_t const& criteria) const;
    FoundEuroPostalCode_t* FindFirstEuroPostalCode(EuroPostalCodeSearch_t& search,
                                                   EuroPostalCodeCriteria_t const& criteria) const;
    void FindNextEuroPostalCode(FoundEuroPostalCode_t*& result, EuroPostalCodeSearch_t& search) const;
    Items_t<FoundFeature_t, FeatureSearch_t, FeatureCriteria_t> FindFeatures(FeatureCriteria_t const& criteria) const;
    FoundFeature_t* FindFirstFeature(FeatureSearch_t& search, FeatureCriteria_t const& criteria) const;
    void FindNextFeature(FoundFeature_t*& result, FeatureSearch_t& search) const;

    // The entry number, in its group, of the first city feature (group 1) of that name; 0 when there is none.
    std::uint32_t CityGroupIndexForString(std::wstring const& name) const;

    // Countries and states, from the directory's own tables of names and secondary names (the part of a label after
    // its separator), built on first need by the all-matches operations. The steps do not build them.
    void BuildCountryTables() const;
    void BuildStateTables() const;
    std::vector<FoundCountry_t> FindCountries(CountryCriteria_t const& criteria) const;  // Selector 0, 16 or 128.
    std::vector<FoundState_t> FindStates(StateCriteria_t const& criteria) const;
    FoundCountry_t* FindFirstCountry(CountrySearch_t& search, CountryCriteria_t const& criteria) const;
    void FindNextCountry(FoundCountry_t*& result, CountrySearch_t& search) const;
    FoundState_t* FindFirstState(StateSearch_t& search, StateCriteria_t const& criteria) const;
    void FindNextState(FoundState_t*& result, StateSearch_t& search) const;
    int SplfndNearestCountry(MDB_mdr_country_sws_type& search) const;  // 0 found, 3 none.
    int SplfndNextCountry(MDB_mdr_country_sws_type& search) const;
    int SplfndNearestState(MDB_mdr_state_sws_type& search) const;
    int SplfndNextState(MDB_mdr_state_sws_type& search) const;

    // Address and intersection searches: the reader fills a whole result list in the first step, and the next steps
    // hand it out. A reader status other than 0, or a missing map medium, gives no result.
    Items_t<MDB_mdr_ainfo_type, AddressSearch_t, AddressCriteria_t> FindAddresses(
        AddressCriteria_t const& criteria) const;
    MDB_mdr_ainfo_type* FindFirstAddress(AddressSearch_t& search, AddressCriteria_t const& criteria) const;
    void FindNextAddress(MDB_mdr_ainfo_type*& result, AddressSearch_t& search) const;
    Items_t<MDB_mdr_ainfo_type, AddressSearch_t, EuroAddressCriteria_t> FindEuroAddresses(
        EuroAddressCriteria_t const& criteria) const;
    MDB_mdr_ainfo_type* FindFirstEuroAddress(AddressSearch_t& search, EuroAddressCriteria_t const& criteria) const;
    Items_t<MDB_mdr_iinfo_type, IntersectionSearch_t, IntersectionCriteria_t> FindIntersections(
        IntersectionCriteria_t const& criteria) const;
    MDB_mdr_iinfo_type* FindFirstIntersection(IntersectionSearch_t& search,
                                              IntersectionCriteria_t const& criteria) const;
    void FindNextIntersection(MDB_mdr_iinfo_type*& result, IntersectionSearch_t& search) const;
    // Moves each found address 512 semicircles off its road, to the side it lies on; false when an address cannot be
    // placed, though those before it have moved.
    bool ProcessAddressResults(AddressSearch_t& search) const;
    // False when the finder record or the entry in its map cannot be read; opening the map and finding it in the
    // family's map index raise their own exceptions.
    bool FindEuroPostalCodePosition(std::uint32_t finder, EuroPostalCodePosition_t& position) const;

    // The land survey, level by level: a parent of 0 has no children, and a child range that the index cannot give
    // raises SearchException_t with the parent's number.
    Items_t<FoundPlsState_t, PlsStateSearch_t, PlsStateCriteria_t> FindPlsStates(
        PlsStateCriteria_t const& criteria) const;
    FoundPlsState_t* FindFirstPlsState(PlsStateSearch_t& search, PlsStateCriteria_t const& criteria) const;
    void FindNextPlsState(FoundPlsState_t*& result, PlsStateSearch_t& search) const;
    Items_t<FoundPlsTownship_t, PlsTownshipSearch_t, PlsTownshipCriteria_t> FindPlsTownships(
        PlsTownshipCriteria_t const& criteria) const;
    FoundPlsTownship_t* FindFirstPlsTownship(PlsTownshipSearch_t& search, PlsTownshipCriteria_t const& criteria) const;
    void FindNextPlsTownship(FoundPlsTownship_t*& result, PlsTownshipSearch_t& search) const;
    Items_t<FoundPlsRange_t, PlsRangeSearch_t, PlsRangeCriteria_t> FindPlsRanges(
        PlsRangeCriteria_t const& criteria) const;
    FoundPlsRange_t* FindFirstPlsRange(PlsRangeSearch_t& search, PlsRangeCriteria_t const& criteria) const;
    void FindNextPlsRange(FoundPlsRange_t*& result, PlsRangeSearch_t& search) const;
    Items_t<FoundPlsSection_t, PlsSectionSearch_t, PlsSectionCriteria_t> FindPlsSections(
        PlsSectionCriteria_t const& criteria) const;
    FoundPlsSection_t* FindFirstPlsSection(PlsSectionSearch_t& search, PlsSectionCriteria_t const& criteria) const;
    void FindNextPlsSection(FoundPlsSection_t*& result, PlsSectionSearch_t& search) const;
    Items_t<FoundPlsArea_t, PlsAreaSearch_t, PlsAreaCriteria_t> FindPlsAreas(PlsAreaCriteria_t const& criteria) const;
    FoundPlsArea_t* FindFirstPlsArea(PlsAreaSearch_t& search, PlsAreaCriteria_t const& criteria) const;
    void FindNextPlsArea(FoundPlsArea_t*& result, PlsAreaSearch_t& search) const;

    static constexpr std::uint32_t gcDefaultCodePage = 1252;

private:
    MDB_mdr_tbl_type const& Table(MDB_mdr_tbl_index section) const { return mWorkArea.mdr.values.tables[section]; }
    // The map records that lie within the file: the header's count held to the bytes from the table to the file's end,
    // so that a damaged count cannot size a list.
    std::uint32_t HeldMapCount() const;
    std::wstring FetchLabel(void const* record, std::uint8_t kind, std::uint32_t flags) const;

    mutable MDB_mdr_work_area_type mWorkArea;
    glo::Optional_t<std::uint32_t> mLocale;
    mutable std::vector<FoundState_t> mStateNames, mStateSecondaries;
    mutable std::vector<FoundCountry_t> mCountryNames, mCountrySecondaries;
};

// The calling thread's directory of the family, opened on first request; a family without a search index, and
// family 0, get a closed one. tdb::Exception_t for a family that is not installed, MapException_t for an index
// folder without an index file; neither is remembered.
MapDirectory_t& MapDirectory(std::uint16_t family);
// Of the family of a product or map id.
MapDirectory_t& MapDirectory(std::uint32_t id);

}  // namespace mpl
