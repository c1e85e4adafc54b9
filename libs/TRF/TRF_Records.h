// The records of a traffic file that the trimmer keeps: table records, their info records, as read from the source.
#pragma once

#include <cstdint>
#include <vector>

#include "TRF_Labels.h"
#include "traffic/MDB_Traffic.h"

namespace trf {

class InfoTableRecord_t;
class InfoTableRoadRecord_t;
class InfoTableAreaRecord_t;

// A record of a location, road or area table.
class LocationBase_t {
public:
    virtual ~LocationBase_t() = default;
    virtual std::int64_t GetNewInfoOff() const { return -1; }  // The written info record's position; -1 for none.
    // The id and the info offset from `infoBase`, in `widthBytes` bytes (road and area records).
    void Write(BitBuffer_t& out, unsigned long infoBase, unsigned long widthBytes,
               trf_pckd_trf_hdr_type const& header) const;

    std::uint16_t locationId = 0;
    std::uint32_t infoOffset = 0;  // Relative to the country's info base of its kind.
    std::uint32_t newIndex = 0;    // In the new table.
};

// Orders table records by location id.
struct LocLessThan_t {
    bool operator()(LocationBase_t const* a, LocationBase_t const* b) const { return a->locationId < b->locationId; }
};

class LocationRecord_t : public LocationBase_t {
public:
    // Record `index` of the country's location table; the country's offsets are relative to the data section.
    void Init(TRF_wa_type& wa, trf_cntry_tbl_rec_type const& country, unsigned long index);
    void Write(BitBuffer_t& out, trf_cntry_tbl_rec_type const& country, trf_pckd_trf_hdr_type const& header) const;

    std::uint32_t position[2] = {};
    InfoTableRecord_t* info = nullptr;
};

class RoadRecord_t : public LocationBase_t {
public:
    void Init(TRF_wa_type& wa, trf_cntry_tbl_rec_type const& country, unsigned long index);
    std::int64_t GetNewInfoOff() const override;

    InfoTableRoadRecord_t* info = nullptr;
};

class AreaRecord_t : public LocationBase_t {
public:
    void Init(TRF_wa_type& wa, trf_cntry_tbl_rec_type const& country, unsigned long index);
    std::int64_t GetNewInfoOff() const override;

    InfoTableAreaRecord_t* info = nullptr;
};

constexpr unsigned long cNoRecord = 0xFFFFFFFF;  // An absent record number.

// A point location's info record.
class InfoTableRecord_t : public InfoRecordBase_t {
public:
    void Init(TRF_wa_type& wa, trf_cntry_tbl_rec_type const& country, LocationRecord_t& location, LabelSet_t& labels);
    // Drops the map infos of maps that are not kept and numbers the others by the first place of their map id
    // among the kept ids; with one map left (or none) the map index becomes implicit.
    // Packs the record to be written at `position`, with the new tables' counts.
    void Write(BitBuffer_t& out, unsigned long position, trf_pckd_trf_hdr_type const& header,
               unsigned long locationCount, unsigned long roadCount, unsigned long areaCount, unsigned long mapCount,
               bool groupZero);
    void StripUnneededMapLocs(std::vector<unsigned long> const& fileIds, std::vector<unsigned long> const& keptIds);

    std::uint8_t flags = 0;
    // Record numbers as read, 1-based: area, road, location, second location.
    unsigned long references[4] = {cNoRecord, cNoRecord, cNoRecord, cNoRecord};
    MapInfoList_t mapInfos;
    LabelList_t labels;
    std::uint8_t labelWidthCode = 0;
    std::uint16_t mapInfoFlags = 0;
    std::uint8_t extraSize = 0;
    std::uint16_t countryIndex = 0;
    AreaRecord_t* area = nullptr;
    RoadRecord_t* road = nullptr;
    LocationRecord_t* location = nullptr;
    LocationRecord_t* secondLocation = nullptr;
};

// A road's info record.
class InfoTableRoadRecord_t : public InfoRecordBase_t {
public:
    using RoadMainLabelLang_t = trf::RoadMainLabelLang_t;

    void Init(TRF_wa_type& wa, trf_cntry_tbl_rec_type const& country, RoadRecord_t& road, LabelSet_t& labels);
    void Write(BitBuffer_t& out, unsigned long position, unsigned long locationCount, unsigned long roadCount,
               trf_pckd_trf_hdr_type const& header);

    std::uint8_t flags = 0;
    // Record numbers as read, 1-based: first road, second road, location.
    unsigned long references[3] = {cNoRecord, cNoRecord, cNoRecord};
    LabelList_t labels[5];  // Main, second, third, fourth and fifth.
    std::uint8_t widthCodes[5] = {};
    RoadRecord_t* firstRoad = nullptr;
    RoadRecord_t* secondRoad = nullptr;
    LocationRecord_t* location = nullptr;
    std::uint8_t extendedFlags = 0;
    unsigned long parent = cNoRecord;  // 0-based.
    RoadRecord_t* parentRoad = nullptr;
    std::uint32_t ex2 = 0;
};

// An area's info record.
class InfoTableAreaRecord_t : public InfoRecordBase_t {
public:
    void Init(TRF_wa_type& wa, trf_cntry_tbl_rec_type const& country, AreaRecord_t& area, LabelSet_t& labels);
    // The parent is written as its new index, over the new country's area count.
    void Write(BitBuffer_t& out, unsigned long position, trf_pckd_trf_hdr_type const& header,
               trf_cntry_tbl_rec_type const& country);

    std::uint8_t flags = 0;
    std::uint32_t corners[4] = {};  // NEC latitude, NEC longitude, SEC latitude, SEC longitude.
    std::uint8_t labelWidthCode = 0;
    LabelList_t labels;
    unsigned long parent = cNoRecord;  // 0-based, as read.
    AreaRecord_t* parentArea = nullptr;
};

}  // namespace trf
