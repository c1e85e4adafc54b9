/*
 * Encodes the new file's labels, location records and info records as bit fields, and throws when
 * a value does not fit its field. The order of calls matters. The header's label offset must be
 * set before labels are copied, and its label size before label lists are written, since that size
 * fixes the width of label offsets. Each label must be copied before a list naming it is written.
 * Writing an info record stores its position in recordLoc, which the location records turn into an
 * offset, so info records come first.
 */
#include "TRF_Reader.h"
#include "TRF_Records.h"
#include "TRF_Writer.h"

namespace {

constexpr char const* cFile = "libs/TRF/trf_record_writes";

void Check(bool ok, char const* message, unsigned short line) {
    trf::RuntimeErrorCheck(ok, message, cFile, line);
}

using trf::TRF_Reader_t;

// A value that must fit `bits` bits.
void Put(trf::BitBuffer_t& out, std::uint64_t value, std::uint32_t bits, char const* message, unsigned short line) {
    // With 8 bits, 255 passes and 256 throws, so nothing is silently cut. A width of 0 accepts
    // only the value 0 and writes nothing.
    Check(bits <= 32 && (bits == 32 ? value <= 0xFFFFFFFFu : value < (std::uint64_t{1} << bits)), message, line);
    if (bits != 0) out.append_value(static_cast<std::uint32_t>(value), bits);
}

// The offset of a written info record from its base, which must fit `bits` bits.
std::uint64_t InfoOffset(std::int64_t location, std::uint64_t base, trf_pckd_trf_hdr_type const& header) {
    // Both the header's info offset and the country's base are taken off: position 2000 with an
    // info offset of 1200 and a base of 500 gives 300. The caller's Put() checks the width.
    std::uint64_t const from = base + header.Get(trf::hdr::cInfoOffset, 4);
    Check(location >= 0 && static_cast<std::uint64_t>(location) >= from,
          "Invalid location returned by GetNewInfoOff in location base", __LINE__);
    return static_cast<std::uint64_t>(location) - from;
}

std::uint32_t IndexOf(trf::LocationBase_t const* record) {
    Check(record != nullptr, "Unresolved reference in info record", __LINE__);
    // newIndex must be final before any record that refers to this one is written, as it goes out
    // unchanged.
    return record->newIndex;
}

// Reads the NUL-terminated label at `offset` of the source's label section, within that section.
std::string SourceLabel(TRF_wa_type& wa, std::uint64_t offset, char const* message, std::string* second) {
    std::uint64_t const size = wa.values.value35;
    std::uint64_t const start = std::uint64_t{wa.values.value31} + offset;
    mdb_fbitbuf_tag_type reader;
    // The start is computed in 64 bits and tested before the cast, because the reader takes a
    // 32-bit position.
    Check(offset < size && start <= 0xFFFFFFFFu &&
              mdb_fbitbuf_init(wa.file, static_cast<std::uint32_t>(start), 0, &reader) == 0,
          message, __LINE__);
    std::string text;
    TRF_Reader_t::ReadFileString(&reader, text, size - offset);
    // What remains after the first string and its terminator. With a section of 100, offset 40 and
    // a first label of 5 characters, the limits are 60 and then 54. The first read has already
    // proved that this does not go below 0.
    if (second != nullptr) TRF_Reader_t::ReadFileString(&reader, *second, size - offset - text.size() - 1);
    return text;
}

// Label offsets count from the start of the label section, not of the file.
std::uint32_t NewLabelOffset(trf_pckd_trf_hdr_type const& header, trf::TRF_Writer_t& writer) {
    std::uint32_t const size = writer.GetCurrentSize();
    std::uint32_t const start = header.Get(trf::hdr::cLabelOffset, 4);
    Check(size >= start, "Label section starts after the output's end", __LINE__);
    return size - start;
}

}  // namespace

namespace trf {

void AppendLabelList(BitBuffer_t& out, unsigned char widthCode, LabelList_t const& list,
                     trf_pckd_trf_hdr_type const& header, bool align) {
    // The end of a list is marked by a bit after its last entry, so an empty list has no encoding.
    // Callers must clear the matching flag instead.
    Check(!list.empty(), "Empty label list in info record", __LINE__);
    out.append_value(widthCode & 3u, 2);
    for (std::size_t i = 0; i < list.size(); ++i) {
        (*list[i])->Write(out, static_cast<unsigned char>(2 * (widthCode & 3u)), header);
        out.append_value(i + 1 == list.size() ? 1 : 0, 1);
    }
    if (align) out.pad_to_next_byte(true);
}

void InfoRecordBase_t::LabelLang_t::Write(BitBuffer_t& out, unsigned char languageBits,
                                          trf_pckd_trf_hdr_type const& header) const {
    // 0xFFFFFFFF marks a label without a place in the new file; CopyLabelTo() replaces it.
    Check(mNewOffset != 0xFFFFFFFF, "Label written before it was copied", __LINE__);
    Put(out, mLanguage, languageBits, "Language code does not fit its field", __LINE__);
    Put(out, mNewOffset, TRF_Reader_t::GetRequiredBits(header.Get(hdr::cLabelSize, 4)),
        "Label offset does not fit its field", __LINE__);
}

void InfoRecordBase_t::LabelLang_t::CopyLabelTo(TRF_wa_type& wa, trf_pckd_trf_hdr_type const& header,
                                                TRF_Writer_t& writer) {
    // The offset is taken before the write, because the write moves the output's end.
    mNewOffset = NewLabelOffset(header, writer);
    writer.WriteString(SourceLabel(wa, mOffset, "Failed to initialize bit buffer while copying label", nullptr));
}

// If bits 2-6 of value69 are 0, this is a plain label copy. Otherwise two strings are written, the
// second one empty when mHasSecondPart is false.
void RoadMainLabelLang_t::CopyLabelTo(TRF_wa_type& wa, trf_pckd_trf_hdr_type const& header, TRF_Writer_t& writer) {
    if (((wa.values.value69 >> 2) & 0x1F) == 0) {
        LabelLang_t::CopyLabelTo(wa, header, writer);
        return;
    }
    SetNewOffset(NewLabelOffset(header, writer));
    std::string second;
    std::string const label = SourceLabel(wa, Offset(), "Failed to initialize bit buffer while copying road labels",
                                          mHasSecondPart ? &second : nullptr);
    writer.WriteString(label);
    writer.WriteString(second);
}

// Writes everything but the last-entry bit, which the caller must put out just before. The final
// padding brings the next record to a byte boundary.
void InfoRecordBase_t::MapInfo_t::Write(BitBuffer_t& out, unsigned short flags, unsigned long mapCount, bool groupZero,
                                        trf_pckd_trf_hdr_type const& header) const {
    std::uint32_t const segmentBits = ((flags >> 1) & 0x1Fu) + 1;
    std::uint32_t const boundBits = ((flags >> 6) & 0x1Fu) + 1;
    if ((flags & 1) != 0) {
        // With groupZero set, indexes shift up by one, so newMapIndex 4 is written as 5.
        Put(out, std::uint64_t{newMapIndex} + (groupZero ? 1 : 0), TRF_Reader_t::GetRequiredBits(mapCount),
            "Map index does not fit its field", __LINE__);
    }
    out.append_value(direction, 1);
    Put(out, linkId, header.Get(hdr::cLinkIdBits, 1), "Link id does not fit its field", __LINE__);
    Put(out, startSegment, segmentBits, "Segment index does not fit its field", __LINE__);
    Put(out, endSegment, segmentBits, "Segment index does not fit its field", __LINE__);
    for (std::uint32_t bound : bounds) Put(out, bound, boundBits, "Bounding value does not fit its field", __LINE__);
    out.pad_to_next_byte(true);
}

// The size depends on the flags, the header and mapCount but not on this record's values, so one
// call serves a whole list. The 2 covers the caller's last-entry bit and the direction bit. With
// 16-bit link ids, flags 0x4A4E give 16 + 16 + 40 + 2 = 74 bits, hence 10 bytes.
std::uint32_t InfoRecordBase_t::MapInfo_t::GetMapInfoSize(unsigned short flags, trf_pckd_trf_hdr_type const& header,
                                                          unsigned long mapCount) const {
    std::uint32_t const bits = header.Get(hdr::cLinkIdBits, 1) + 2 * (((flags >> 1) & 0x1Fu) + 1) +
                               4 * (((flags >> 6) & 0x1Fu) + 1) + 2 +
                               ((flags & 1) != 0 ? TRF_Reader_t::GetRequiredBits(mapCount) : 0);
    return (bits + 7) / 8;
}

void LocationBase_t::Write(BitBuffer_t& out, unsigned long infoBase, unsigned long widthBytes,
                           trf_pckd_trf_hdr_type const& header) const {
    std::int64_t const location = GetNewInfoOff();
    // -1 means that the info record has not been written yet.
    Check(location != -1, "Invalid location returned by GetNewInfoOff in location base", __LINE__);
    out.append_value(locationId, 16);
    Put(out, InfoOffset(location, infoBase, header), static_cast<std::uint32_t>(8 * widthBytes),
        "Info offset does not fit its field", __LINE__);
    out.pad_to_next_byte(true);
}

void LocationRecord_t::Write(BitBuffer_t& out, trf_cntry_tbl_rec_type const& country,
                             trf_pckd_trf_hdr_type const& header) const {
    Check(info != nullptr, "NULL info pointer used in LocationRecord", __LINE__);
    out.append_value(locationId, 16);
    // The low two bits of the country's byte hold the offset's width less 1, so a value of 2 means
    // 3 bytes.
    Put(out, InfoOffset(info->recordLoc, country.offsets[0], header), 8 * ((country.byte & 3u) + 1),
        "Info offset does not fit its field", __LINE__);
    for (std::uint32_t value : position) {
        Put(out, value, country.head_18_22, "Position does not fit its field", __LINE__);
    }
    out.pad_to_next_byte(true);
}

void InfoTableRecord_t::Write(BitBuffer_t& out, unsigned long at, trf_pckd_trf_hdr_type const& header,
                              unsigned long locationCount, unsigned long roadCount, unsigned long areaCount,
                              unsigned long mapCount, bool groupZero) {
    // Stored for the location records, which derive their offsets from it.
    recordLoc = static_cast<std::int64_t>(at);
    out.append_value(flags, 8);
    // The array order matches flag bits 0x04, 0x08, 0x10 and 0x20 and is also the order in the
    // file, so links and counts must change together.
    LocationBase_t const* const links[4] = {area, road, location, secondLocation};
    unsigned long const counts[4] = {areaCount, roadCount, locationCount, locationCount};
    for (unsigned i = 0; i < 4; ++i) {
        if ((flags & (0x04u << i)) == 0) continue;
        Put(out, IndexOf(links[i]), 8 * TRF_Reader_t::GetRequiredBytes(counts[i]), "Record number does not fit",
            __LINE__);
    }
    if ((flags & 0x01) != 0) AppendLabelList(out, labelWidthCode, labels, header, true);
    if ((flags & 0x02) != 0) {
        Check(!mapInfos.empty(), "Map infos flagged but none kept", __LINE__);
        std::uint32_t const size = mapInfos.front().GetMapInfoSize(mapInfoFlags, header, mapCount);
        if (size >= 1 && size <= 15) {
            // Sizes up to 15 are stored less 1 in bits 11-14, after the mask has cleared the old
            // value. Larger ones set all four bits and put the size less 16 in the extra byte:
            // size 10 stores 9, size 20 stores 15 and an extra 4.
            mapInfoFlags = static_cast<std::uint16_t>((mapInfoFlags & 0x87FFu) | (size - 1) << 11);
        } else {
            mapInfoFlags = static_cast<std::uint16_t>(mapInfoFlags | 0x7800u);
            extraSize = static_cast<std::uint8_t>(size - 16);
        }
        out.append_value(mapInfoFlags, 16);
        if (((mapInfoFlags >> 11) & 0xF) == 15) out.append_value(extraSize, 8);
        for (std::size_t i = 0; i < mapInfos.size(); ++i) {
            out.append_value(i + 1 == mapInfos.size() ? 1 : 0, 1);
            mapInfos[i].Write(out, mapInfoFlags, mapCount, groupZero, header);
        }
    }
}

void InfoTableRoadRecord_t::Write(BitBuffer_t& out, unsigned long at, unsigned long locationCount,
                                  unsigned long roadCount, trf_pckd_trf_hdr_type const& header) {
    recordLoc = static_cast<std::int64_t>(at);
    out.append_value(flags, 8);
    // These links use flag bits 0x08, 0x10 and 0x20; bits 0x01 to 0x04 belong to the first three
    // label lists.
    LocationBase_t const* const links[3] = {firstRoad, secondRoad, location};
    unsigned long const counts[3] = {roadCount, roadCount, locationCount};
    for (unsigned i = 0; i < 3; ++i) {
        if ((flags & (0x08u << i)) == 0) continue;
        Put(out, IndexOf(links[i]), 8 * TRF_Reader_t::GetRequiredBytes(counts[i]), "Record number does not fit",
            __LINE__);
    }
    for (unsigned i = 0; i < 3; ++i) {
        if ((flags & (1u << i)) != 0) AppendLabelList(out, widthCodes[i], labels[i], header, true);
    }
    if ((flags & 0x40) != 0) {
        // Bit 0 announces the parent road, bits 1 and 2 the label lists 3 and 4. This part is
        // packed by bits, so its lists are not aligned and only the end of the record is padded.
        out.append_value(extendedFlags & 7u, 3);
        if ((extendedFlags & 1) != 0) {
            // The width comes from the highest index, not from the count: 256 roads need 8 bits
            // here but 2 bytes in the links above. The test for 0 prevents a wrap.
            Put(out, IndexOf(parentRoad), TRF_Reader_t::GetRequiredBits(roadCount == 0 ? 0 : roadCount - 1),
                "Record number does not fit", __LINE__);
        }
        for (unsigned i = 3; i < 5; ++i) {
            if ((extendedFlags & (1u << (i - 2))) != 0) AppendLabelList(out, widthCodes[i], labels[i], header, false);
        }
        // Flag 0x80 has an effect only together with 0x40. The field's width is in bits 2-6 of the
        // header flags.
        if ((flags & 0x80) != 0) {
            Put(out, ex2, (header.Get(hdr::cFlags, 4) >> 2) & 0x1F, "Ex2 value does not fit its field", __LINE__);
        }
    }
    out.pad_to_next_byte(true);
}

void InfoTableAreaRecord_t::Write(BitBuffer_t& out, unsigned long at, trf_pckd_trf_hdr_type const& header,
                                  trf_cntry_tbl_rec_type const& country) {
    recordLoc = static_cast<std::int64_t>(at);
    out.append_value(flags, 8);
    // Corners use the country's own field width, the same one as the positions of its location
    // records.
    for (std::uint32_t corner : corners)
        Put(out, corner, country.head_18_22, "Corner does not fit its field", __LINE__);
    // The label list must start on a byte boundary, whatever the width of the corners.
    out.pad_to_next_byte(true);
    if ((flags & 0x01) != 0) AppendLabelList(out, labelWidthCode, labels, header, true);
    if ((flags & 0x02) != 0) {
        // The parent's field width follows the area count of the country record passed in, so that
        // count must already be the new one, matching newIndex.
        unsigned long const areas = country.tables[2].count;
        Put(out, IndexOf(parentArea), TRF_Reader_t::GetRequiredBits(areas == 0 ? 0 : areas - 1),
            "Record number does not fit", __LINE__);
    }
    out.pad_to_next_byte(true);
}

}  // namespace trf
