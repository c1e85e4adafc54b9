// The work of a trim: collecting the needed records, renumbering them and writing the new file.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TRF_Records.h"
#include "TRF_Trimmer.h"
#include "TRF_Writer.h"

namespace trf {

// Holds the state of one trim and hands the result to the writer. Records refer to each other by
// raw pointer, while ownership sits in the maps of Country_t and in mInfos, so those containers
// must outlive every use of the pointers. The work area is held by reference and must outlive this
// object. IsEmpty() reports false until mEmpty is set, so its answer says nothing before Trim()
// has run.
class TRF_TrimmerBackEnd_t {
public:
    explicit TRF_TrimmerBackEnd_t(TRF_wa_type& wa) : mWorkArea(wa) {}
    virtual ~TRF_TrimmerBackEnd_t() = default;

    void Trim(std::string const& path, std::vector<unsigned long>& kept, ProgressCallback_t callback, void* context);
    bool IsEmpty() const { return mEmpty; }

    // A pending reference. Both pointers are non-owning, and the two Push() overloads take the
    // same two record types, so references can be queued in mStack instead of followed by
    // recursion.
    struct DelayedOffsetTraversal {
        unsigned long index;
        std::uint8_t kind;
        InfoTableRecord_t* location;
        InfoTableRoadRecord_t* road;
    };

private:
    // Can be moved but not copied, because its maps hold unique_ptr. The info lists only borrow
    // their records.
    struct Country_t {
        trf_cntry_tbl_rec_type source{};
        std::map<std::uint16_t, std::unique_ptr<LocationRecord_t>> locations;  // By location id.
        std::map<std::uint16_t, std::unique_ptr<RoadRecord_t>> roads;
        std::map<std::uint16_t, std::unique_ptr<AreaRecord_t>> areas;
        std::vector<InfoTableRoadRecord_t*> roadInfos;  // In the order collected.
        std::vector<InfoTableAreaRecord_t*> areaInfos;
        // Null until set. If it points into a vector such as mNewCountries, growing that vector
        // afterwards would leave it dangling.
        trf_cntry_tbl_rec_type* created = nullptr;  // In the new country table.
    };

    void InitProgressMeter();
    void UpdateProgress(unsigned long n);
    bool NeedLocation(InfoTableRecord_t const& info) const;
    void Push(InfoTableRecord_t& info);
    void Push(InfoTableRoadRecord_t& info);
    void GetAllNeededRecords();
    void GetNeededRecords(Country_t& country, unsigned long index);
    LocationRecord_t* GetLocationRecord(Country_t& country, unsigned long index);
    RoadRecord_t* GetRoadRecord(Country_t& country, unsigned long index);
    AreaRecord_t* GetAreaRecord(Country_t& country, unsigned long index);
    void Resolve(Country_t& country);
    void AddToGroup(InfoTableRecord_t& info, bool needed);
    Country_t& FindNewCountryRec(unsigned long countryIndex);
    void CreateCountryTableList();
    void SetLocationIndices();
    void WriteTables(TRF_Writer_t& writer, trf_pckd_trf_hdr_type& header);
    void FreeTrimMemory();

    TRF_wa_type& mWorkArea;
    std::vector<Country_t> mCountries;  // In country-code order.
    std::map<unsigned long, std::vector<InfoTableRecord_t*>> mGroups;
    std::vector<std::unique_ptr<InfoRecordBase_t>> mInfos;  // Owns every info record.
    LabelSet_t mLabels;
    std::vector<trf_cntry_tbl_rec_type> mNewCountries;
    std::vector<DelayedOffsetTraversal> mStack;
    std::vector<unsigned long> mFileIds;
    std::vector<unsigned long> mKept;
    ProgressCallback_t mCallback = nullptr;
    void* mContext = nullptr;
    std::uint32_t mTotal = 0;
    std::uint32_t mCount = 0;
    bool mEmpty = false;
};

}  // namespace trf
