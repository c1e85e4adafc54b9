// The layout of a traffic location file as the trimmer reads it, and the reading operations it uses.
//
// Little-endian; bit fields least significant bit first. Offsets in the header are file positions, offsets in
// records are relative to the section they point into. See docs/map-format.md for the file's sections.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "TRF_Errors.h"
#include "TRF_Labels.h"
#include "bits/MDB_BitReader.h"
#include "traffic/MDB_Traffic.h"

// The first 73 bytes of a traffic file's header, as stored.
struct trf_pckd_trf_hdr_type {
    static constexpr std::uint32_t cSize = 73;
    std::array<std::uint8_t, cSize> bytes{};

    std::uint32_t Get(std::uint32_t offset, std::uint32_t width) const;
    void Set(std::uint32_t offset, std::uint32_t width, std::uint32_t value);
};

namespace trf {

// The header fields by offset.
namespace hdr {
inline constexpr std::uint32_t cLength = 0;           // u16
inline constexpr std::uint32_t cCoordinateBits = 21;  // u8
inline constexpr std::uint32_t cLinkIdBits = 22;      // u8
inline constexpr std::uint32_t cDataOffset = 23;      // u32, and each u32 below
inline constexpr std::uint32_t cDataSize = 27;
inline constexpr std::uint32_t cLabelOffset = 31;
inline constexpr std::uint32_t cLabelSize = 35;
inline constexpr std::uint32_t cInfoOffset = 41;
inline constexpr std::uint32_t cInfoSize = 45;
inline constexpr std::uint32_t cCountryOffset = 49;
inline constexpr std::uint32_t cCountryRecordSize = 53;  // u16
inline constexpr std::uint32_t cCountrySize = 55;
inline constexpr std::uint32_t cMapOffset = 59;
inline constexpr std::uint32_t cMapRecordSize = 63;  // u16
inline constexpr std::uint32_t cMapSize = 65;
inline constexpr std::uint32_t cFlags = 69;
}  // namespace hdr

// The byte-order hooks handed to the map reader's reads; the file is little-endian like this host, so both are empty.
inline void ltoh_noop(void*, std::uint32_t) {}
inline void ltoh_trf_header(void*, std::uint32_t) {}

// A 1- to 4-byte little-endian field; any other width raises "Invalid size for offset".
std::uint32_t ltoh_variable_byte_offset(std::uint8_t const* bytes, std::uint32_t width);

class TRF_Reader_t {
public:
    virtual ~TRF_Reader_t() = default;

    // The stored header, at most its first 73 bytes; missing bytes are 0.
    static void ReadHeader(TRF_wa_type& wa, trf_pckd_trf_hdr_type& header);
    // Country `index`, with its three table offsets relative to the data section.
    static void ReadCountryRec(TRF_wa_type& wa, unsigned short index, trf_cntry_tbl_rec_type& record);
    // The map id of each map record, in table order.
    static void GetMapIdList(TRF_wa_type const& wa, std::vector<unsigned long>& ids);
    // The info-section bytes that the map records of `ids`, and those of map id 0, own.
    static unsigned long GetInfoBytesForMapId(TRF_wa_type& wa, std::vector<unsigned long> const& ids);
    // Appends the bytes up to the next NUL, which must come within `limit` bytes.
    static void ReadFileString(mdb_fbitbuf_tag_type* reader, std::string& text, std::uint64_t limit);
    // A record number over a table of `count` records, as index + 1.
    static void ReadVariableLengthRecordNum(mdb_fbitbuf_tag_type* reader, unsigned long count, unsigned long& value);

    enum LabelTypeEnum_t { ePlainLabel = 0, eRoadMainLabel = 1 };
    // A label list of a record that ends before `end` (a file position): its width code, and its labels, each
    // inserted into `labels`; then aligns when `align`.
    static void ReadLabelLangRecords(TRF_wa_type const& wa, mdb_fbitbuf_tag_type* reader, std::uint8_t& widthCode,
                                     LabelList_t& list, LabelSet_t& labels, bool align, int type, std::uint64_t end);
    // The map infos of the location info record that starts at `record`, which ends before `end`: the map-info
    // flags, the extra size byte, the record size and every record up to the one marked last. The reader is left at
    // the next byte after them.
    static void ReadMapInfoRecords(TRF_wa_type const& wa, mdb_fbitbuf_tag_type* reader, std::uint16_t& flags,
                                   std::uint8_t& extraSize, std::uint32_t& size, MapInfoList_t& list,
                                   std::uint64_t record, std::uint64_t end);
    // The map-table entry whose range holds the file position `key`.
    static std::uint32_t FindMapIndex(TRF_wa_type const& wa, std::uint64_t key);

    static std::uint32_t GetRequiredBits(unsigned long n);   // Bits of n, at least 1.
    static std::uint32_t GetRequiredBytes(unsigned long n);  // 1 below 256, 2 below 65536, 3 below 2^24, else 4.
};

}  // namespace trf
