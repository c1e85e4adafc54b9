// The sort file: its header, its two directories, table headers and the primitive reads of records and weights.
#include <algorithm>
#include <cstring>
#include <limits>

#include "MPB_FileHooks.h"
#include "bits/MDB_Status.h"
#include "core/MDB_Collation.h"
#include "impl/core/MDB_CollationImpl.h"

namespace {

// Compared over ten characters, without the terminator, at byte 2 of the file, just after the
// header length.
constexpr char cMagic[] = "TALDEX SRT";
// Ends with the last field used, the record size of the second directory at 35 and 36.
constexpr std::uint32_t cFileHeaderSize = 37;
constexpr std::uint32_t cDirectoryRecordSize = 16;
// The largest part of a table header that is read. Fill takes its last field from bytes 68 to 71.
constexpr std::uint32_t cTableHeaderSize = 92;
constexpr std::uint32_t cMaximumLevels = 5;
constexpr std::uint32_t cModes = 4;

// Reads a number stored low byte first: the bytes 34 12 with width 2 give 0x1234. The width may be
// at most 4, since the result has 32 bits.
std::uint32_t Little(std::uint8_t const* bytes, int width) {
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i) value |= std::uint32_t{bytes[i]} << (8 * i);
    return value;
}

// Describes one list of tables in the file. The record for table k starts at offset + k *
// recordSize, and its bytes 8 to 11 hold the position of that table's header.
struct Directory_t {
    std::uint32_t count;
    std::uint32_t offset;
    std::uint32_t recordSize;
};

struct FileHeader_t {
    Directory_t directories[2];
};

// Reads a header whose u16 length comes first: at most `size` bytes into a zeroed buffer.
int ReadHeader(MDB_srt_wa_type const* wa, std::uint64_t position, std::uint8_t* buffer, std::uint32_t size) {
    std::fill(buffer, buffer + size, std::uint8_t{0});
    std::uint8_t length[2];
    if (int const status = fread_srt_wa(wa, position, length, 2)) return status;
    // The second read starts at the length field again, so field offsets count from there. A
    // length of 60 for a buffer of 92 fills 60 bytes and leaves 32 zeros, so fields a short header
    // lacks read as zero.
    std::uint32_t const count = std::min<std::uint32_t>(Little(length, 2), size);
    return count == 0 ? MDB_DONE : fread_srt_wa(wa, position, buffer, count);
}

int ReadFileHeader(MDB_srt_wa_type const* wa, FileHeader_t* header) {
    if (!wa->file) return MDB_FAILED;
    std::uint8_t bytes[cFileHeaderSize];
    if (int const status = ReadHeader(wa, 0, bytes, cFileHeaderSize)) return status;
    // The word at 12 must be 1. Any mismatch is a failure and not MDB_NONE, so a search never
    // takes a foreign file for one that merely lacks the table.
    if (std::memcmp(bytes + 2, cMagic, 10) != 0 || Little(bytes + 12, 2) != 1) return MDB_FAILED;
    header->directories[0] = {Little(bytes + 21, 2), Little(bytes + 23, 4), Little(bytes + 27, 2)};
    header->directories[1] = {Little(bytes + 29, 2), Little(bytes + 31, 4), Little(bytes + 35, 2)};
    return MDB_DONE;
}

// The file position of table k's header.
int TablePosition(MDB_srt_wa_type const* wa, Directory_t const& directory, std::uint32_t k, std::uint32_t* position) {
    std::uint8_t record[cDirectoryRecordSize] = {};
    // Worked out in 64 bits so that a large k or record size cannot wrap round to a wrong place;
    // fread_srt_wa then refuses a start beyond 32 bits.
    std::uint64_t const at = std::uint64_t{directory.offset} + std::uint64_t{k} * directory.recordSize;
    // A longer record is read only as far as 16 bytes, while k still steps by its full size. A
    // shorter one leaves zeros behind it, so a record of 8 bytes gives position 0.
    std::uint32_t const size = std::min(directory.recordSize, cDirectoryRecordSize);
    if (size > 0) {
        if (int const status = fread_srt_wa(wa, at, record, size)) return status;
    }
    *position = Little(record + 8, 4);
    return MDB_DONE;
}

// Fills the work area from a table header read at `position`.
int Fill(MDB_srt_wa_type* wa, std::uint32_t position, std::uint8_t const* header, bool defaultCodePage) {
    std::uint32_t const flags = Little(header + 8, 4);
    // Tested before anything is stored, so a refused table leaves the work area's values as they
    // were. The level bits hold the number of levels less one, at most 5 levels, and of the eight
    // modes that three bits can state only 0 to 3 are accepted.
    if ((flags & MDB_SRT_LEVELS) + 1 > cMaximumLevels || ((flags >> MDB_SRT_MODE_SHIFT) & 7) >= cModes) return 1;
    // Offsets in a table header count from the header itself: 92 in a table at 1000 means file
    // position 1092.
    auto const at = [&](int offset) { return position + Little(header + offset, 4); };
    wa->values.table_header = position;
    wa->values.code_page = static_cast<std::uint16_t>(Little(header + 6, 2));
    // Only the search of the first directory asks for this default. A table from the second, or
    // one opened by its number, keeps 0.
    if (wa->values.code_page == 0 && defaultCodePage) wa->values.code_page = 1252;
    wa->values.flags = flags;
    wa->values.index = at(12);
    wa->values.index_record_size = Little(header + 20, 4);
    wa->values.expansion = at(28);
    wa->values.expansion_size = static_cast<std::int32_t>(Little(header + 32, 4));
    wa->values.weight_record_size = Little(header + 36, 4);
    wa->values.contraction = at(44);
    wa->values.contraction_size = static_cast<std::int32_t>(Little(header + 48, 4));
    wa->values.first_page = Little(header + 52, 4);
    wa->values.last_page = Little(header + 56, 4);
    wa->values.page_table = at(60);
    wa->values.page_record_size = Little(header + 68, 4);
    return 0;
}

// Searches one directory: 0 found, 3 none, else a failed read.
int Search(MDB_srt_wa_type* wa, Directory_t const& directory, std::uint16_t sortId, std::uint16_t secondSortId,
           bool defaultCodePage) {
    for (std::uint32_t k = 0; k < directory.count; ++k) {
        std::uint32_t position = 0;
        // A failed read ends the search at once. Skipping the record could let a later table be
        // chosen in place of the right one.
        if (int const status = TablePosition(wa, directory, k, &position)) return status;
        std::uint8_t header[cTableHeaderSize];
        if (int const status = ReadHeader(wa, position, header, cTableHeaderSize)) return status;
        // The first id must match exactly, while the second is a minimum: asking for 3 accepts a
        // table with 5. The first fit wins, not the closest, so the order of the directory
        // matters.
        if (Little(header + 2, 2) == sortId && Little(header + 4, 2) >= secondSortId) {
            return Fill(wa, position, header, defaultCodePage);
        }
    }
    return MDB_NONE;
}

}  // namespace

int MDB_open_srt_work_area(MDB_srt_wa_type* wa, std::uint16_t sortId, std::uint16_t secondSortId) {
    FileHeader_t header{};
    if (int const status = ReadFileHeader(wa, &header)) return status;
    int const status = Search(wa, header.directories[0], sortId, secondSortId, true);
    // The second directory is searched only when the first was read to its end without a fit. A
    // failed read or a refused table in the first is returned as it is.
    return status != MDB_NONE ? status : Search(wa, header.directories[1], sortId, secondSortId, false);
}

int mdb_open_srt_wa_by_ndx(MDB_srt_wa_type* wa, std::uint32_t k, int directory) {
    FileHeader_t header{};
    if (int const status = ReadFileHeader(wa, &header)) return status;
    // Any directory number other than 0 means the second one.
    Directory_t const& chosen = header.directories[directory == 0 ? 0 : 1];
    // Running past the end gives MDB_NONE, so a caller can count k up from 0 until it sees that
    // status.
    if (k >= chosen.count) return MDB_NONE;
    std::uint32_t position = 0;
    if (int const status = TablePosition(wa, chosen, k, &position)) return status;
    std::uint8_t table[cTableHeaderSize];
    if (int const status = ReadHeader(wa, position, table, cTableHeaderSize)) return status;
    return Fill(wa, position, table, false);
}

int mdb_get_srt_file_info(fil::FilePtr_t const& file, std::array<std::uint16_t, 2>* pairs, std::uint32_t capacity,
                          std::uint32_t* count) {
    std::fill(pairs, pairs + capacity, std::array<std::uint16_t, 2>{});
    // A work area of its own lets the shared header readers serve a bare file without touching a
    // table that is open elsewhere.
    MDB_srt_wa_type wa;
    wa.file = file;
    FileHeader_t header{};
    if (int const status = ReadFileHeader(&wa, &header)) return status;
    std::uint32_t listed = 0;
    for (int d = 0; d < 2; ++d) {
        Directory_t const& directory = header.directories[d];
        // Both directories share the one capacity: with room for 4 and 3 tables in the first, a
        // single table of the second is listed.
        for (std::uint32_t k = 0; k < directory.count && listed < capacity; ++k) {
            std::uint32_t position = 0;
            std::uint8_t ids[6] = {};
            int status = TablePosition(&wa, directory, k, &position);
            if (status == MDB_DONE) status = fread_srt_wa(&wa, position, ids, 6);
            // A failure in the first directory fails the call. The count is then not written,
            // though some pairs may already be filled in.
            if (status != MDB_DONE && d == 0) return status;
            if (status != MDB_DONE) break;  // A failure in directory 2 ends the listing.
            pairs[listed++] = {static_cast<std::uint16_t>(Little(ids + 2, 2)),
                               static_cast<std::uint16_t>(Little(ids + 4, 2))};
        }
    }
    // Gives the number of pairs written, which stops at the capacity even if the file has more
    // tables.
    if (count) *count = listed;
    return MDB_DONE;
}

int mdb_chr_get_ndx_info(MDB_srt_wa_type const* wa, mdb_srt_ndx_tbl_entry_type* entry, std::uint8_t record) {
    // An index record holds a flag byte, then the contraction offset if the table has one, then
    // the weights.
    std::uint64_t const position =
        std::uint64_t{wa->values.index} + std::uint64_t{record} * wa->values.index_record_size;
    std::uint8_t flags = 0;
    if (int const status = fread_srt_wa(wa, position, &flags, 1)) return status;
    std::uint32_t const offsetBytes = mdb::ContractionOffsetBytes(wa);
    std::uint32_t list = 0;
    // The list stays 0 unless the flag bit is set and the table has offset bytes. The stored
    // offset counts from the start of the contraction data.
    if ((flags & 0x04) && offsetBytes > 0) {
        std::uint8_t offset[4] = {};
        if (int const status = fread_srt_wa(wa, position + 1, offset, offsetBytes)) return status;
        list = static_cast<std::uint32_t>(wa->values.contraction + Little(offset, static_cast<int>(offsetBytes)));
    }
    // The entry is written only after the reads have succeeded, so a failure leaves it unchanged.
    entry->flags = flags;
    entry->contractionList = list;
    // The offset bytes take up room even when the flag bit is clear. A record at 500 with 2 offset
    // bytes has its weights at 503 either way.
    entry->weights = static_cast<std::uint32_t>(position + 1 + offsetBytes);
    return MDB_DONE;
}

int mdb_chr_get_ext_ndx_info(MDB_srt_wa_type const* wa, mdb_srt_ndx_tbl_entry_type* entry, std::uint32_t codePoint,
                             std::uint8_t* implicit) {
    *implicit = 0;
    // Code points up to 254 are refused here; 255 is the first one taken.
    if (codePoint <= 254) return MDB_FAILED;
    // On this path the call succeeds without touching the entry, so the caller has to look at
    // implicit before using it.
    if (mdb::IsImplicit(codePoint)) {
        *implicit = 1;
        return MDB_DONE;
    }
    // Each page covers 256 code points: 0x0416 lies in page 4, which is record 0 of the page table
    // if first_page is 4. The range test has to come first, because a page below first_page would
    // wrap in the unsigned subtraction.
    std::uint32_t const page = codePoint / 256;
    if (page < wa->values.first_page || page > wa->values.last_page) return MDB_FAILED;
    std::uint8_t record[4];
    std::uint64_t const position = std::uint64_t{wa->values.page_table} +
                                   std::uint64_t{page - wa->values.first_page} * wa->values.page_record_size;
    int const status = fread_srt_wa(wa, position, record, 4);
    // The page record gives no entry of its own: such characters take their weights from their code point.
    *entry = {};
    return status;
}

int fread_srt_wa(MDB_srt_wa_type const* wa, std::uint64_t position, void* buffer, std::uint32_t count) {
    // The callers add up positions in 64 bits, and this is where one that starts beyond 32 bits
    // becomes a failure.
    if (position > std::numeric_limits<std::uint32_t>::max()) return MDB_FAILED;
    return mdb_fread(wa->file, static_cast<std::int64_t>(position), buffer, count, nullptr);
}

std::uint16_t mdb_chr_get_lvl_weight(mdb_srt_strcmp_ws_type const* state, std::uint64_t position) {
    // The table and the level come from the comparison's state, so the caller gives only the
    // position of the weights.
    return mdb::LevelWeight(state->table, state->level, position);
}
