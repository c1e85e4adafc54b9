// The streets of the kept maps and the sparse index into them.
#include <algorithm>

#include "MDB_MdrOpen.h"
#include "MDR_Bytes.h"
#include "MDR_Trimmer.h"

namespace {

constexpr char const* cFile = "libs/MDR/impl/MDR_Streets.cpp";

void Fail(bool ok, unsigned short line) {
    mdr::Check(ok, cFile, line);
}

constexpr std::size_t cStreetIndex = 127;

}  // namespace

namespace mdr {

std::uint32_t Trimmer_t::pack_addr_lloc_ndx() {
    Header_t const& h = mOldHdr;
    std::uint32_t const size = h.U32(cStreetIndex + 4);
    std::uint32_t const r = h.U16(cStreetIndex + 8);
    std::uint32_t const f = h.U32(cStreetIndex + 10);
    std::uint32_t const k = (f >> 8) & 0xFF;
    auto const start = static_cast<std::uint32_t>(mOutPosition);
    mNewHdr.Set32(cStreetIndex, start);
    mNewHdr.Set32(cStreetIndex + 4, 0);
    if (size == 0) return 0;
    Fail(mLists.streetRnums.has_value(), __LINE__);
    std::vector<std::uint32_t> const& kept = *mLists.streetRnums;
    // A key and an old street number of 1 to 4 bytes.
    Fail(r > k && r - k <= 4, __LINE__);
    std::uint32_t const oldWidth = r - k;
    std::uint8_t width = 0;
    Fail(mdb_mdr_get_rnum_fld_sz(static_cast<std::uint32_t>(kept.size()), &width) == 0, __LINE__);
    mNewHdr.Set16(cStreetIndex + 8, static_cast<std::uint16_t>(k + width));
    std::uint64_t const interval = std::uint64_t{f & 0xFF} * 1024;
    std::uint64_t const threshold =
        std::min<std::uint64_t>(static_cast<std::uint64_t>(0.9 * double(interval)), 0xFFFFFFFF);
    std::uint32_t const count = size / r;
    std::vector<std::uint8_t> first(r), record(r), out;
    ReadFileBytes(h.U32(cStreetIndex), first.data(), r);
    auto const write = [&](std::vector<std::uint8_t> const& source, std::uint32_t number) {
        out.assign(source.begin(), source.begin() + k);
        for (std::uint32_t b = 0; b < width; ++b) out.push_back(static_cast<std::uint8_t>(number >> (8 * b)));
        WriteFileBytes(-1, out.data(), static_cast<std::uint32_t>(out.size()));
    };
    std::size_t cursor = 0;
    std::uint64_t total = 0;
    bool written = false;
    for (std::uint32_t n = 2; n <= count && cursor < kept.size(); ++n) {
        ReadFileBytes(-1, record.data(), r);
        std::uint32_t const old = LoadWidth(record.data() + k, oldWidth);
        for (; cursor < kept.size() && kept[cursor] < old; ++cursor) ++total;
        if (total > threshold && cursor < kept.size()) {
            if (!written) write(first, 1);
            written = true;
            write(record, static_cast<std::uint32_t>(cursor + 1));
            total = 0;
        }
    }
    auto const bytes = static_cast<std::uint32_t>(mOutPosition - start);
    mNewHdr.Set32(cStreetIndex + 4, bytes);
    return bytes;
}

}  // namespace mdr
