// The Japanese address finder (600): a stack of bit-packed levels behind a directory of one entry per level. The
// levels are rebuilt from the highest down, so that the children a record names are renumbered already; links
// within a level that point forward are patched once their target is written.
#include <vector>

#include "BIN_BitBuffer.h"
#include "MDR_Bytes.h"
#include "MDR_Trimmer.h"
#include "MPB_FileHooks.h"
#include "bits/MDB_BitReader.h"
#include "index/MDB_MdrJapan.h"

namespace {

// Rewrites the address levels for the maps that are kept and puts a new directory behind them.
// pack_japan_addr_tbls loads the old entries and hands them to pack_japan_addr_lvl, which reads a
// level record by record, drops records of other maps, renumbers the rest and streams them out
// through a bit buffer. The map from level and old record number to new number is shared by these
// calls, so a level can look up children whose level was done before it. A link to a later record
// of its own level goes out as 0 and is filled in by update_ha_first_rnums after a flush.
constexpr char const* cFile = "libs/MDR/impl/MDR_Japan.cpp";

void Fail(bool ok, unsigned short line) {
    mdr::Check(ok, cFile, line);
}

// Header offset of the directory's descriptor: position at +0, size at +4, entry size at +8, and
// at +12 a word that is carried over unchanged.
constexpr std::size_t cJapan = 600;
constexpr std::uint32_t cEntry = 20;
constexpr std::uint32_t cMaxLevels = 6;
constexpr std::uint32_t cMaxWidth = 32;
constexpr std::uint32_t cReserve = 8192;
constexpr std::uint32_t cWritePiece = 4096;
constexpr std::uint32_t cContinues = 0x10;
constexpr std::uint32_t cChildLevel = 0x7;

// Six bits can hold up to 63, so a width has to be checked against cMaxWidth before it is used for
// a read.
std::uint32_t Width(std::uint32_t word, int shift) {
    return (word >> shift) & 0x3F;
}

// The fields of a level record in their order, with their widths.
struct Level_t {
    std::uint32_t map, optional1, optional2, link, children, flags, coordinate, byte1, byte2;

    // Both optional fields take their width from bit 6 of widths_a; bit 31 turns on the first and
    // bit 30 the second. With a width of 8 and both bits set, a record spends 16 bits on them.
    explicit Level_t(MDB_mdr_packed_japan_addr_dir_type const& e)
        : map(Width(e.widths_a, 0)),
          optional1((e.widths_a >> 31) ? Width(e.widths_a, 6) : 0),
          optional2(((e.widths_a >> 30) & 1) ? Width(e.widths_a, 6) : 0),
          link(Width(e.widths_a, 18)),
          children(Width(e.widths_b, 0)),
          flags(Width(e.widths_a, 24)),
          coordinate(Width(e.widths_a, 12)),
          byte1(Width(e.widths_b, 11)),
          byte2(Width(e.widths_b, 17)) {}
    // The coordinate width counts twice because a record stores two coordinates of that width.
    std::uint64_t Sum() const {
        return std::uint64_t{map} + optional1 + optional2 + link + children + flags + 2ull * coordinate + byte1 + byte2;
    }
};

// The next `bits` (up to 32) bits of the level, or nothing when the read fails.
std::optional<std::uint32_t> Fetch(mdb_fbitbuf_tag_type& in, std::uint32_t bits) {
    // A field of width 0 is not in the record: it yields 0 and leaves the reader where it is,
    // which differs from the empty result of a failed read.
    std::uint32_t value = 0;
    if (bits != 0 && mdb_fbitbuf_fetch(&in, &value, bits) != 0) return std::nullopt;
    return value;
}

}  // namespace

namespace mdr {

// Patches the links whose target has received its new number and forgets them; the others stay for
// a later call. The bits are changed in the output file itself, so the bytes at the stored
// addresses must have been written before.
void Trimmer_t::update_ha_first_rnums(JapanRnums_t const& rnums, JapanWaiting_t& waiting, std::uint32_t width) {
    for (auto at = waiting.begin(); at != waiting.end();) {
        auto const found = rnums.find(at->first);
        if (found == rnums.end()) {
            ++at;
            continue;
        }
        std::uint8_t const value[4] = {
            static_cast<std::uint8_t>(found->second), static_cast<std::uint8_t>(found->second >> 8),
            static_cast<std::uint8_t>(found->second >> 16), static_cast<std::uint8_t>(found->second >> 24)};
        for (BitQueue_t::BitAddr_t const& address : at->second) UpdateFileBits(address, value, width);
        at = waiting.erase(at);
    }
}

// Rebuilds level b, counted from 1, at the current output position, enters its new record numbers
// in rnums and updates the entry to match. The result is the number of bytes written. If the
// reader's state cannot be set up, it returns 0 and leaves the entry as it was.
std::uint32_t Trimmer_t::pack_japan_addr_lvl(std::uint32_t b, MDB_mdr_packed_japan_addr_dir_type& entry,
                                             JapanRnums_t& rnums) {
    MDB_mdr_japan_addr_sws_type state{};
    if (MDB_mdr_init_japan_addr_sws(&mWorkArea, &state) != 0) return 0;
    Fail(b >= 1 && b <= state.level_count && b <= cMaxLevels, __LINE__);
    MDB_mdr_japan_level_type const& level = state.levels[b - 1];
    Level_t const w(entry);
    std::uint32_t const oldMap = w.map, newMap = BitsOf(mMapRnumMap.size());
    for (std::uint32_t width :
         {w.map, w.optional1, w.optional2, w.link, w.children, w.flags, w.coordinate, w.byte1, w.byte2}) {
        Fail(width <= cMaxWidth, __LINE__);
    }
    // Keeps the subtraction below from wrapping. With 100 bits to a record and 90 in known fields,
    // rest is 10, and those bits are copied without being interpreted.
    Fail(w.Sum() <= entry.record_bits, __LINE__);
    std::uint64_t const rest = entry.record_bits - w.Sum();
    Fail(rest <= SourceSize() * 8, __LINE__);  // What a record keeps of its further bits is no more than the file.
    Fail(std::uint64_t{entry.record_bits} + newMap - oldMap <= 0xFFFFFFFF, __LINE__);
    auto const start = static_cast<std::uint32_t>(mOutPosition);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(cReserve);
    UTL::bit_buffer<std::vector<std::uint8_t>> out(bytes);
    JapanWaiting_t waiting;
    std::uint32_t written = 0, kept = 0;
    // The percentage is asked for only with a callback set, since GetCompletionPercentage asserts
    // an estimate that is not zero.
    std::uint8_t last = mProgressCb == nullptr ? 0 : GetCompletionPercentage(start);
    // The order matters: the bytes go to the file first, then written moves on, and then links are
    // patched, because a patch reads its byte back from the file.
    auto const flush = [&](std::uint32_t count) {
        if (count != 0) WriteFileBytes(std::int64_t{start} + written, bytes.data(), count);
        out.clear_lead_bytes(count);
        written += count;
        update_ha_first_rnums(rnums, waiting, w.link);
        ReportIfChanged(last);
    };
    mdb_fbitbuf_tag_type in;
    // A record that cannot be read is damage: the level is not left half written under its old entry.
    if (level.count != 0) Fail(mdb_fbitbuf_init(mWorkArea.mdr.file, level.offset, 0, &in) == 0, __LINE__);
    std::uint32_t lastOpen = 0, lastOpenKept = 0;  // The last records read and kept that do not continue another.
    for (std::uint32_t i = 1; i <= level.count; ++i) {
        std::uint32_t fields[9] = {};
        std::uint32_t const widths[9] = {w.map,   w.optional1,  w.optional2,  w.link, w.children,
                                         w.flags, w.coordinate, w.coordinate, w.byte1};
        for (std::size_t k = 0; k < 9; ++k) {
            auto const value = Fetch(in, widths[k]);
            Fail(value.has_value(), __LINE__);
            fields[k] = *value;
        }
        auto const byte2 = Fetch(in, w.byte2);
        Fail(byte2.has_value(), __LINE__);
        std::vector<std::uint32_t> restBits;
        // One word for each started group of 32 bits: a rest of 70 bits is kept as pieces of 32,
        // 32 and 6.
        restBits.reserve(static_cast<std::size_t>((rest + 31) / 32));
        for (std::uint64_t left = rest; left > 0;) {
            auto const take = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, 32));
            auto const value = Fetch(in, take);
            Fail(value.has_value(), __LINE__);
            restBits.push_back(*value);
            left -= take;
        }
        auto const [map, first, second, link, children, flags, c1, c2, byte1] = fields;
        // Tested after the whole record has been read, so that the reader stands at the next
        // record even when this one is dropped. A dropped record that continues no other still
        // moves lastOpen, which tells its followers that their first record is gone.
        if (!have_map(map)) {
            if (!(flags & cContinues)) lastOpen = i;
            continue;
        }
        out.append_value(NewMapNumber(map), newMap);
        if (w.optional1 != 0) out.append_value(first, w.optional1);
        if (w.optional2 != 0) out.append_value(second, w.optional2);
        std::uint32_t const child = flags & cChildLevel;
        std::uint32_t newLink = 0, newChildren = 0;
        if (link != 0 && byte1 != 0) {
            // A housing area names another record of its own level.
            if (auto const found = rnums.find({b, link}); found != rnums.end()) {
                newLink = found->second;
            } else {
                // The address of the link field, which is appended next. With start 1000, 4096
                // bytes written and 37 bits in the buffer, bit is 8000 + 32768 + 37 = 40805, so
                // the link begins in byte 5100 at bit 5.
                std::uint64_t const bit = std::uint64_t{start} * 8 + std::uint64_t{written} * 8 + out.bit_count;
                waiting[{b, link}].push_back({static_cast<std::uint32_t>(bit / 8), static_cast<std::uint8_t>(bit % 8)});
            }
        } else if (child != 0) {
            // The first kept record from the link to the one after its children.
            auto const found = rnums.lower_bound({child, link});
            // Take link 10 with 3 children. If 12 alone was kept, the link becomes the new number
            // of 12 and the child count 1; if 13 alone was kept, the link still leads to it, but
            // the count is 0.
            if (found != rnums.end() && found->first.first == child &&
                found->first.second - std::uint64_t{link} <= children) {
                newLink = found->second;
            }
        }
        if (child != 0) {
            // A walk over what was kept, not over a count from the file.
            for (auto at = rnums.lower_bound({child, link});
                 at != rnums.end() && at->first.first == child && at->first.second - std::uint64_t{link} < children;
                 ++at) {
                ++newChildren;
            }
        }
        out.append_value(newLink, w.link);
        out.append_value(newChildren, w.children);
        std::uint32_t newFlags = flags;
        // If record 5 opens a group and is dropped, a kept record 6 that continues it finds
        // lastOpen 5 and a different lastOpenKept, and loses the flag. It then counts as the
        // opener itself, so a kept record 7 can continue it.
        if ((flags & cContinues) && lastOpen != lastOpenKept) newFlags &= ~cContinues;
        out.append_value(newFlags, w.flags);
        out.append_value(c1, w.coordinate);
        out.append_value(c2, w.coordinate);
        out.append_value(byte1, w.byte1);
        out.append_value(*byte2, w.byte2);
        for (std::uint64_t left = rest, k = 0; left > 0; ++k) {
            auto const take = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, 32));
            out.append_value(restBits[k], take);
            left -= take;
        }
        // More than a full piece must be there, so at least one byte stays behind and a last byte
        // still being filled is not written early.
        if (bytes.size() > cWritePiece) flush(cWritePiece);
        if (!(newFlags & cContinues)) lastOpen = lastOpenKept = i;
        // Entered after the flush: a link of this record to itself must not be patched while its
        // bits may still be in the buffer.
        rnums[{b, i}] = ++kept;
    }
    out.pad_to_next_byte(true);
    // By now the level's numbers are complete, so the remaining forward links are patched here;
    // those whose target was dropped keep their 0.
    flush(static_cast<std::uint32_t>(bytes.size()));
    entry.offset = start;
    entry.size = written;
    // Only the map field changes its width: 80 bits with a map width going from 9 to 3 become 74.
    entry.record_bits = static_cast<std::uint32_t>(entry.record_bits + newMap - oldMap);
    entry.widths_a = (entry.widths_a & ~0x3Fu) | newMap;
    return written;
}

// Writes the levels first and the directory after them, because an entry's offset, size and widths
// are known once its level is done. Returns the bytes of both together.
std::uint32_t Trimmer_t::pack_japan_addr_tbls() {
    std::uint32_t const e = mOldHdr.U32(cJapan + 8);
    std::uint32_t const levels = e == 0 ? 0 : mOldHdr.U32(cJapan + 4) / e;
    auto const start = static_cast<std::uint32_t>(mOutPosition);
    mNewHdr.Set32(cJapan, start);
    // Cleared up front, so that the early returns leave an empty section.
    for (std::size_t at : {4, 8, 12}) mNewHdr.Set32(cJapan + at, 0);
    if (levels == 0) return 0;
    // An entry holds the 20 bytes that the trimmer rewrites; the reader unpacks at most six levels of widths that
    // fit its fields.
    Fail(e >= cEntry && levels <= cMaxLevels, __LINE__);
    FailUnlessInSource(mOldHdr.U32(cJapan), levels, e);  // Before the entries size the copies of their further bytes.
    std::vector<MDB_mdr_packed_japan_addr_dir_type> entries(levels);
    std::vector<std::vector<std::uint8_t>> further(levels, std::vector<std::uint8_t>(e - cEntry));
    JapanRnums_t rnums;
    for (std::uint32_t d = levels; d >= 1; --d) {
        std::uint8_t packed[cEntry] = {};
        std::int64_t const at = std::int64_t{mOldHdr.U32(cJapan)} + std::int64_t{d - 1} * e;
        ReadFileBytes(at, packed, cEntry);
        ReadFileBytes(at + cEntry, further[d - 1].data(), e - cEntry);
        MDB_mdr_packed_japan_addr_dir_type& entry = entries[d - 1];
        entry = {Load32(packed), Load32(packed + 4), Load32(packed + 8), Load32(packed + 12), Load32(packed + 16)};
        pack_japan_addr_lvl(d, entry, rnums);
    }
    auto const directory = static_cast<std::uint32_t>(mOutPosition);
    // No level wrote a byte, so the directory is left out and its size stays 0.
    if (directory == start) {
        mNewHdr.Set32(cJapan, directory);
        return 0;
    }
    for (std::uint32_t d = 0; d < levels; ++d) {
        MDB_mdr_packed_japan_addr_dir_type const& entry = entries[d];
        std::vector<std::uint8_t> bytes;
        for (std::uint32_t v : {entry.offset, entry.size, entry.record_bits, entry.widths_a, entry.widths_b}) {
            PutWidth(bytes, v, 4, cFile, __LINE__);
        }
        // What an entry holds beyond its 20 known bytes is carried over, so the entry size stays
        // e.
        bytes.insert(bytes.end(), further[d].begin(), further[d].end());
        WriteFileBytes(-1, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }
    mNewHdr.Set32(cJapan, directory);
    mNewHdr.Set32(cJapan + 4, e * levels);
    mNewHdr.Set32(cJapan + 8, e);
    mNewHdr.Set32(cJapan + 12, mOldHdr.U32(cJapan + 12));
    return static_cast<std::uint32_t>(mOutPosition - start);
}

}  // namespace mdr
