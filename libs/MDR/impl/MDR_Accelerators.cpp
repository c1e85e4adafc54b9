// The accelerators section: each table behind a length field, in the order the packers appended them.
#include <algorithm>

#include "MDR_Bytes.h"
#include "MDR_Trimmer.h"

namespace {

constexpr char const* cFile = "libs/MDR/impl/MDR_Accelerators.cpp";

void Fail(bool ok, unsigned short line) {
    mdr::Check(ok, cFile, line);
}

constexpr std::size_t cDescriptor = 246;
constexpr std::uint16_t cFixedSize = 0x1;

}  // namespace

namespace mdr {

std::uint32_t Trimmer_t::get_acc_elem_cnt_needed(std::uint32_t n) {
    if (n < 70000) return 2;
    if (n < 125000) return 3;
    if (n < 2000000) return 4;
    return 5;
}

std::uint16_t Trimmer_t::get_acc_flags(std::uint32_t n, std::uint32_t keyLength, std::uint32_t significant) {
    std::uint32_t const width = BytesOf(n);
    Assert(width >= 1 && keyLength >= 1 && keyLength <= 15, cFile, __LINE__);
    std::uint32_t flags = cFixedSize | (width - 1) << 1 | (keyLength + width - 2) << 3 | (keyLength - 1) << 8;
    if (significant != keyLength) {
        Assert(significant >= 1 && significant <= 7, cFile, __LINE__);
        flags |= significant << 12;
    }
    return static_cast<std::uint16_t>(flags);
}

std::uint32_t Trimmer_t::form_var_sz_fld(std::uint32_t value, std::array<std::uint8_t, 4>& field) {
    std::uint32_t length = 4;
    std::uint32_t coded = value << 3;
    if (value <= 0x7F) {
        length = 1;
        coded = value << 1 | 1;
    } else if (value <= 0x3FFF) {
        length = 2;
        coded = value << 2 | 2;
    } else if (value <= 0x1FFFFF) {
        length = 3;
        coded = value << 3 | 4;
    } else {
        // The four-byte form keeps 29 bits.
        Fail(value <= 0x1FFFFFFF, __LINE__);
    }
    for (std::uint32_t k = 0; k < 4; ++k) field[k] = static_cast<std::uint8_t>(coded >> (8 * k));
    return length;
}

std::uint32_t Trimmer_t::pack_accel_tbls() {
    std::uint64_t const start = mOutPosition;
    std::uint8_t last = mProgressCb == nullptr ? 0 : GetCompletionPercentage(start);
    for (pckd_acc_tbl_t const& table : mAccTbls) {
        if ((table.flags & cFixedSize) == 0) {
            pack_var_sz_accel_tbl(table);
            continue;
        }
        std::uint32_t const e = ((table.flags >> 3) & 0x1F) + 2;
        std::uint32_t const k = ((table.flags >> 8) & 0xF) + 1;
        std::uint32_t const w = ((table.flags >> 1) & 3) + 1;
        std::uint32_t const s = (table.flags >> 12) & 7;
        Fail(e == k + w, __LINE__);
        Fail(table.entries.size() <= (0x1FFFFFFFull - 2) / e, __LINE__);
        std::array<std::uint8_t, 4> field{};
        std::uint32_t const length = form_var_sz_fld(2 + static_cast<std::uint32_t>(table.entries.size()) * e, field);
        WriteFileBytes(-1, field.data(), length);
        std::uint8_t const flags[2] = {static_cast<std::uint8_t>(table.flags),
                                       static_cast<std::uint8_t>(table.flags >> 8)};
        WriteFileBytes(-1, flags, 2);
        if (s != 0) Assert(!mMultiByteSort && s <= k, cFile, __LINE__);
        std::uint32_t const keyBytes = s != 0 ? s : k;
        for (pckd_acc_type const& entry : table.entries) {
            Fail(w == 4 || entry.record < (1u << (8 * w)), __LINE__);
            std::array<std::uint8_t, 20> bytes{};
            std::copy_n(entry.key.begin(), keyBytes, bytes.begin());
            for (std::uint32_t b = 0; b < w; ++b) bytes[k + b] = static_cast<std::uint8_t>(entry.record >> (8 * b));
            WriteFileBytes(-1, bytes.data(), e);
            ReportIfChanged(last);
        }
    }
    auto const size = static_cast<std::uint32_t>(mOutPosition - start);
    mNewHdr.Set32(cDescriptor, static_cast<std::uint32_t>(start));
    mNewHdr.Set32(cDescriptor + 4, size);
    return size;
}

std::uint32_t Trimmer_t::pack_var_sz_accel_tbl(pckd_acc_tbl_t const& table) {
    Fail(table.kind == 6 || table.kind == 7, __LINE__);
    Fail((table.second & 1) != 0, __LINE__);
    std::uint64_t const start = mOutPosition;
    std::uint8_t last = mProgressCb == nullptr ? 0 : GetCompletionPercentage(start);
    std::array<std::uint8_t, 4> field{};
    Fail(mV2SpellSize <= 0x1FFFFFFF - 4, __LINE__);
    std::uint32_t const length = form_var_sz_fld(mV2SpellSize + 4, field);
    WriteFileBytes(-1, field.data(), length);
    std::uint8_t const words[4] = {static_cast<std::uint8_t>(table.flags), static_cast<std::uint8_t>(table.flags >> 8),
                                   static_cast<std::uint8_t>(table.second),
                                   static_cast<std::uint8_t>(table.second >> 8)};
    WriteFileBytes(-1, words, 4);
    std::size_t next = 0;
    for (std::size_t k = 0; k < mV2ScSpell.size(); ++k) {
        v2_sc_spell_type const& spelled = mV2ScSpell[k];
        std::uint32_t const e = std::uint32_t{spelled.acc_key_len} + spelled.acc_ndx_size;
        if (e == 0) continue;
        std::uint32_t const end = k + 1 < mV2ScSpell.size() ? mV2ScSpell[k + 1].acc_blk_ofs : mV2SpellSize;
        Fail(end >= spelled.acc_blk_ofs && (end - spelled.acc_blk_ofs) % e == 0, __LINE__);
        Fail(spelled.acc_key_len <= 16 && spelled.acc_ndx_size <= 4, __LINE__);
        for (std::uint32_t n = (end - spelled.acc_blk_ofs) / e; n > 0; --n) {
            Fail(next < table.entries.size(), __LINE__);
            pckd_acc_type const& entry = table.entries[next++];
            Fail(spelled.acc_ndx_size == 4 || entry.record < (1u << (8 * spelled.acc_ndx_size)), __LINE__);
            std::array<std::uint8_t, 20> bytes{};
            std::copy_n(entry.key.begin(), spelled.acc_key_len, bytes.begin());
            for (std::uint32_t b = 0; b < spelled.acc_ndx_size; ++b) {
                bytes[spelled.acc_key_len + b] = static_cast<std::uint8_t>(entry.record >> (8 * b));
            }
            WriteFileBytes(-1, bytes.data(), e);
            ReportIfChanged(last);
        }
    }
    Fail(next == table.entries.size(), __LINE__);
    auto const size = static_cast<std::uint32_t>(mOutPosition - start);
    Fail(size == length + 4 + mV2SpellSize, __LINE__);
    return size;
}

}  // namespace mdr
