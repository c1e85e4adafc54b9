// The output file of a trim: records packed into bit buffers and appended in section order.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "TRF_Reader.h"
#include "TRF_Records.h"

namespace trf {

class TRF_Writer_t {
public:
    explicit TRF_Writer_t(std::string const& path);  // Creates or truncates the file; the path is UTF-8.
    virtual ~TRF_Writer_t() = default;               // Closes what was written, silently.

    void WriteBytes(long position, void const* data, unsigned long length);  // At `position` when not negative.
    void WriteHeader(trf_pckd_trf_hdr_type const& header);
    void WriteString(std::string const& text);  // With its NUL.
    std::uint32_t GetCurrentSize();
    void Close();  // Flushes and closes; a failure raises.

    static void WriteLabelLangRecs(BitBuffer_t& out, unsigned char widthCode, LabelList_t const& list,
                                   trf_pckd_trf_hdr_type const& header, bool align);
    std::uint32_t WriteCountryRecord(trf_cntry_tbl_rec_type const& country, trf_pckd_trf_hdr_type const& header);
    void WriteLocationRecord(LocationRecord_t const& record, trf_cntry_tbl_rec_type const& country,
                             trf_pckd_trf_hdr_type const& header);
    void WriteRoadRecord(RoadRecord_t const& record, trf_cntry_tbl_rec_type const& country,
                         trf_pckd_trf_hdr_type const& header);
    void WriteAreaRecord(AreaRecord_t const& record, trf_cntry_tbl_rec_type const& country,
                         trf_pckd_trf_hdr_type const& header);
    void WriteLocInfoRecord(InfoTableRecord_t& record, trf_pckd_trf_hdr_type const& header, unsigned long locationCount,
                            unsigned long roadCount, unsigned long areaCount, unsigned long mapCount, bool groupZero);
    void WriteRoadInfoRecord(InfoTableRoadRecord_t& record, unsigned long locationCount, unsigned long roadCount,
                             trf_pckd_trf_hdr_type const& header);
    void WriteAreaInfoRecord(InfoTableAreaRecord_t& record, trf_pckd_trf_hdr_type const& header,
                             trf_cntry_tbl_rec_type const& country);
    void WriteMapLocationRecord(unsigned long mapId, unsigned long offset, unsigned char width);

private:
    void WriteBuffer(std::vector<std::uint8_t> const& bytes) { WriteBytes(-1, bytes.data(), bytes.size()); }
    // The bytes of the record being packed, kept from record to record so that packing allocates nothing.
    std::vector<std::uint8_t>& Scratch() {
        mRecord.clear();
        return mRecord;
    }

    std::ofstream mOut;
    std::uint64_t mPosition = 0;  // Of the next byte written.
    std::vector<std::uint8_t> mRecord;
};

}  // namespace trf
