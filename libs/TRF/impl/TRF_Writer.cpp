/*
 * Writes the output TRF file through one stream and counts the position itself in mPosition. The
 * record methods pack their fields into a scratch buffer through a BitBuffer_t, check the length
 * where the table fixes it, and then pass the bytes on to the stream. Info records are given the
 * current position before they are written, so they must be written at the place where they are to
 * stay. Close has to be called to learn whether the buffered data reached the file.
 */
#include "TRF_Writer.h"

namespace {

constexpr char const* cFile = "libs/TRF/trf_writer";

void Check(bool ok, char const* message, unsigned short line) {
    trf::RuntimeErrorCheck(ok, message, cFile, line);
}

constexpr char const* cWriteFailed = "Failed to write to output file";

// Refuses a value that the field would cut short. Two bytes take up to 0xFFFF, and 0x10000 fails.
void PutWidth(trf::BitBuffer_t& out, std::uint64_t value, std::uint32_t bytes) {
    Check(bytes == 4 ? value <= 0xFFFFFFFFu : value < (std::uint64_t{1} << (8 * bytes)),
          "Offset does not fit its field in country record", __LINE__);
    out.append_value(static_cast<std::uint32_t>(value), 8 * bytes);
}

}  // namespace

namespace trf {

TRF_Writer_t::TRF_Writer_t(std::string const& path) : mOut(path, std::ios::binary | std::ios::out | std::ios::trunc) {
    Check(mOut.is_open(), "Failed to open new TRF file in TRF_Writer_t constructor", __LINE__);
}

// A negative position appends at the current place. Any other position seeks there, and later
// appends continue from the end of that write, so after a header rewrite mPosition is the header's
// length and not the file's.
void TRF_Writer_t::WriteBytes(long position, void const* data, unsigned long length) {
    if (position >= 0) {
        mOut.seekp(position);
        mPosition = static_cast<std::uint64_t>(position);
    }
    mOut.write(static_cast<char const*>(data), static_cast<std::streamsize>(length));
    // The fail state of a stream persists, so this also catches a seek that failed above.
    Check(!mOut.fail(), cWriteFailed, __LINE__);
    mPosition += length;
}

void TRF_Writer_t::WriteHeader(trf_pckd_trf_hdr_type const& header) {
    WriteBytes(0, header.bytes.data(), header.bytes.size());
}

// The terminating zero is written and counted too: "abc" takes 4 bytes.
void TRF_Writer_t::WriteString(std::string const& text) {
    mOut.write(text.c_str(), static_cast<std::streamsize>(text.size() + 1));
    Check(!mOut.fail(), "Failed to write string", __LINE__);
    mPosition += text.size() + 1;
}

// Answers where the next append will go. This equals the file's size as long as no earlier part
// has been rewritten since.
std::uint32_t TRF_Writer_t::GetCurrentSize() {
    // The stream's own position costs a system call each time.
    Check(mPosition <= 0xFFFFFFFF, "Output TRF file too large", __LINE__);
    return static_cast<std::uint32_t>(mPosition);
}

// Write errors can stay hidden in the stream's buffer until it is flushed, and the stream's
// destructor would not report them, so both the flush and the close are checked.
void TRF_Writer_t::Close() {
    mOut.flush();
    Check(!mOut.fail(), cWriteFailed, __LINE__);
    mOut.close();
    Check(!mOut.fail(), cWriteFailed, __LINE__);
}

void TRF_Writer_t::WriteLabelLangRecs(BitBuffer_t& out, unsigned char widthCode, LabelList_t const& list,
                                      trf_pckd_trf_hdr_type const& header, bool align) {
    AppendLabelList(out, widthCode, list, header, align);
}

// Answers the record's length in bytes. The header must already hold the final data and info
// sizes, because they set the widths of the offset fields.
std::uint32_t TRF_Writer_t::WriteCountryRecord(trf_cntry_tbl_rec_type const& country,
                                               trf_pckd_trf_hdr_type const& header) {
    std::vector<std::uint8_t>& bytes = Scratch();
    BitBuffer_t out(bytes);
    std::uint32_t const width = header.Get(hdr::cCoordinateBits, 1);
    // Both widths must be from 1 to 32: a header width of 0 would make the coordinate shift below
    // 32 bits wide, which is undefined, and the country's width is stored less one in five bits.
    Check(width >= 1 && width <= 32, "Invalid coordinate width in TRF header", __LINE__);
    Check(country.head_18_22 >= 1 && country.head_18_22 <= 32, "Invalid coordinate width in country record", __LINE__);
    // The 24-bit head has the coordinate width less one from bit 18, so a width of 24 contributes
    // 23 << 18, or 0x5C0000.
    out.append_value((country.head_18_22 - 1u) << 18 | (country.head_14_17 & 0xFu) << 14 |
                         (country.head_8_13 & 0x3Fu) << 8 | country.head_0_7,
                     24);
    // Coordinates are held in the top bits of 32, and the leading `width` bits are written:
    // 0x12345678 with a width of 16 goes out as 0x1234.
    for (std::uint32_t value : country.coordinates) out.append_value(value >> (32 - width), width);
    // The offsets that follow are whole bytes and start on a byte boundary.
    out.pad_to_next_byte(true);
    std::uint32_t const dataBytes = TRF_Reader_t::GetRequiredBytes(header.Get(hdr::cDataSize, 4));
    for (auto const& table : country.tables) {
        PutWidth(out, table.offset, dataBytes);
        out.append_value(table.record_size, 16);
    }
    out.append_value(country.byte, 8);
    std::uint32_t const infoBytes = TRF_Reader_t::GetRequiredBytes(header.Get(hdr::cInfoSize, 4));
    for (std::uint32_t base : country.offsets) PutWidth(out, base, infoBytes);
    WriteBuffer(bytes);
    return static_cast<std::uint32_t>(bytes.size());
}

void TRF_Writer_t::WriteLocationRecord(LocationRecord_t const& record, trf_cntry_tbl_rec_type const& country,
                                       trf_pckd_trf_hdr_type const& header) {
    std::vector<std::uint8_t>& bytes = Scratch();
    BitBuffer_t out(bytes);
    record.Write(out, country, header);
    // A reader finds record n at n * record_size, so one record of another length would shift all
    // those after it.
    Check(bytes.size() == country.tables[0].record_size, "Wrote wrong number of bits for location table record",
          __LINE__);
    WriteBuffer(bytes);
}

void TRF_Writer_t::WriteRoadRecord(RoadRecord_t const& record, trf_cntry_tbl_rec_type const& country,
                                   trf_pckd_trf_hdr_type const& header) {
    std::vector<std::uint8_t>& bytes = Scratch();
    BitBuffer_t out(bytes);
    // The info offset is stored relative to the road base, which reading adds back, in the byte
    // width held in bits 2 and 3 of country.byte. A byte of 0x24 gives 2 bytes here and 3 for
    // areas.
    record.Write(out, country.offsets[1], ((country.byte >> 2) & 3u) + 1, header);
    Check(bytes.size() == country.tables[1].record_size, "Wrote wrong number of bits for road table record", __LINE__);
    WriteBuffer(bytes);
}

void TRF_Writer_t::WriteAreaRecord(AreaRecord_t const& record, trf_cntry_tbl_rec_type const& country,
                                   trf_pckd_trf_hdr_type const& header) {
    std::vector<std::uint8_t>& bytes = Scratch();
    BitBuffer_t out(bytes);
    record.Write(out, country.offsets[2], ((country.byte >> 4) & 3u) + 1, header);
    Check(bytes.size() == country.tables[2].record_size, "Wrote wrong number of bits for area table record", __LINE__);
    WriteBuffer(bytes);
}

void TRF_Writer_t::WriteLocInfoRecord(InfoTableRecord_t& record, trf_pckd_trf_hdr_type const& header,
                                      unsigned long locationCount, unsigned long roadCount, unsigned long areaCount,
                                      unsigned long mapCount, bool groupZero) {
    std::vector<std::uint8_t>& bytes = Scratch();
    BitBuffer_t out(bytes);
    // GetCurrentSize is taken before the buffer is written, so Write receives the position at
    // which this record will start.
    record.Write(out, GetCurrentSize(), header, locationCount, roadCount, areaCount, mapCount, groupZero);
    WriteBuffer(bytes);
}

void TRF_Writer_t::WriteRoadInfoRecord(InfoTableRoadRecord_t& record, unsigned long locationCount,
                                       unsigned long roadCount, trf_pckd_trf_hdr_type const& header) {
    std::vector<std::uint8_t>& bytes = Scratch();
    BitBuffer_t out(bytes);
    record.Write(out, GetCurrentSize(), locationCount, roadCount, header);
    WriteBuffer(bytes);
}

void TRF_Writer_t::WriteAreaInfoRecord(InfoTableAreaRecord_t& record, trf_pckd_trf_hdr_type const& header,
                                       trf_cntry_tbl_rec_type const& country) {
    std::vector<std::uint8_t>& bytes = Scratch();
    BitBuffer_t out(bytes);
    record.Write(out, GetCurrentSize(), header, country);
    WriteBuffer(bytes);
}

void TRF_Writer_t::WriteMapLocationRecord(unsigned long mapId, unsigned long offset, unsigned char width) {
    // Width 4 is tested apart because shifting by 32 is undefined where unsigned long has 32 bits.
    // The upper limit also keeps offset and id within the 8-byte array.
    Check(width >= 1 && width <= 4 && (width == 4 ? offset <= 0xFFFFFFFFu : offset < (1ul << (8 * width))),
          "Map table offset does not fit its field", __LINE__);
    std::uint8_t bytes[8] = {};
    // Low byte first, the offset and then a 4-byte map id. Offset 0x96 in 2 bytes with map 9 gives
    // 96 00 09 00 00 00.
    for (unsigned i = 0; i < width; ++i) bytes[i] = static_cast<std::uint8_t>(offset >> (8 * i));
    for (unsigned i = 0; i < 4; ++i) bytes[width + i] = static_cast<std::uint8_t>(mapId >> (8 * i));
    WriteBytes(-1, bytes, width + 4u);
}

}  // namespace trf
