// What every section packer of the trimmer shares: the headers, reads and writes, record-number lists, the maps
// section, the feature-type lists and verbatim copies.
#include <algorithm>
#include <ctime>

#include "GLO_Encoding.h"
#include "MDR_Bytes.h"
#include "MDR_Trimmer.h"
#include "MPB_FileHooks.h"

namespace {

// Gives the section packers their common ground: the old header to read from, a new header to fill
// in, and an output file whose current end is tracked in mOutPosition. InitHeaders has to run
// before anything that takes counts or offsets from the old header. pack_map_id_tbl then records
// which maps are kept; fetch_rnums and NewMapNumber depend on the tables it fills. For both reads
// and writes, a position of -1 means to go on where the last one ended, which the loops use after
// their first piece.
constexpr char const* cFile = "libs/MDR/impl/MDR_Machinery.cpp";

void Fail(bool ok, unsigned short line) {
    mdr::Check(ok, cFile, line);
}

// A header of exactly this length is read only up to cLongHeaderKept; the fields beyond stay 0, so
// sections described there count as empty.
constexpr std::uint32_t cLongHeader = 700;
constexpr std::uint32_t cLongHeaderKept = 572;
// The block ends with a count at 66, so 66 + 4 = 70 bytes cover what Offset and Count read; the
// second block needs 6 + 4 = 10.
constexpr std::uint32_t cMaxBlock = 70;
constexpr std::uint32_t cMaxBlock2 = 10;
constexpr std::uint32_t cReadPiece = 4096;
constexpr std::uint32_t cCopyPiece = 1024;
constexpr std::uint32_t cMaxFeatureTypeRecord = 16;

// The section of each record-number kind: descriptor offset in the header.
constexpr std::array<std::size_t, 9> cKindSection = {167, 167, 113, 85, 99, 286, 300, 314, 512};

// The feature-type list sections by list kind: descriptor, and whether the record ends in a subtype.
struct FeatureTypeList_t {
    std::uint8_t kind;
    std::size_t descriptor;
    bool subtype;
};
// Ordered by descriptor and without a kind 1, so an entry is found by searching for its kind, not
// by index.
constexpr FeatureTypeList_t cFeatureTypeLists[] = {
    {0, 43, false}, {4, 57, false}, {2, 71, true}, {3, 470, true}, {5, 484, false},
};

}  // namespace

namespace mdr {

// Does not report a failure itself; the caller has to test the stream.
void OpenStdFstream(std::fstream& stream, std::wstring const& path, std::ios_base::openmode mode) {
    stream.open(glo::string(path, win::Utf8Encoding()), mode);
}

// The low byte comes first: 0xBC followed by 0x02 gives 0x02BC, which is 700. An offset past the
// end throws from at().
std::uint16_t Header_t::U16(std::size_t at) const {
    return static_cast<std::uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}

std::uint32_t Header_t::U32(std::size_t at) const {
    return U16(at) | std::uint32_t{U16(at + 2)} << 16;
}

void Header_t::Set16(std::size_t at, std::uint16_t value) {
    bytes.at(at) = static_cast<std::uint8_t>(value);
    bytes.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
}

void Header_t::Set32(std::size_t at, std::uint32_t value) {
    for (std::size_t k = 0; k < 4; ++k) bytes.at(at + k) = static_cast<std::uint8_t>(value >> (8 * k));
}

// fill_n checks no bounds, so the range is asserted first.
void Header_t::Clear(std::size_t at, std::size_t length) {
    Assert(at + length <= cSize, __FILE__, __LINE__);
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), length, std::uint8_t{0});
}

// Holds a pointer to the caller's data and no copy, so the data must outlive the queue. It offers
// the whole bytes and then the low extraBits bits of the byte after them.
BitQueue_t::BitQueue_t(void const* data, std::uint32_t bytes, std::uint8_t extraBits)
    : mData(static_cast<std::uint8_t const*>(data)), mBytes(bytes), mExtraBits(extraBits) {}

// Takes up to 32 bits, lowest first, and reports in popped how many there were, which is fewer
// than asked when the queue runs out. Each round takes what the current byte can still give, so a
// value may be put together from several bytes.
std::uint32_t BitQueue_t::pop_uintx(std::uint8_t bits, std::uint8_t& popped) {
    std::uint32_t value = 0;
    popped = 0;
    while (popped < bits && popped < 32 && !end()) {
        std::uint8_t const available = mByte < mBytes ? 8 : mExtraBits;
        std::uint8_t const take = std::min<std::uint8_t>(available - mBit, bits - popped);
        std::uint32_t const chunk = (mData[mByte] >> mBit) & ((1u << take) - 1);
        value |= chunk << popped;
        popped += take;
        mBit += take;
        if (mBit == 8) {
            mBit = 0;
            ++mByte;
        }
    }
    return value;
}

// The result counts from the start of the map's block; fetch_rnums adds the block's position.
std::uint32_t Trimmer_t::rnm_info_type::Offset(Rnums_t kind) const {
    // Both feature orders have their own offset and share one count.
    static constexpr std::array<std::size_t, 9> at = {2, 10, 14, 22, 30, 38, 46, 54, 62};
    return Load32(&block[at[static_cast<std::size_t>(kind)]]);
}

std::uint32_t Trimmer_t::rnm_info_type::Count(Rnums_t kind) const {
    static constexpr std::array<std::size_t, 9> at = {6, 6, 18, 26, 34, 42, 50, 58, 66};
    return Load32(&block[at[static_cast<std::size_t>(kind)]]);
}

std::uint32_t Trimmer_t::rnm2_info_type::Offset() const {
    return Load32(&block[2]);
}

std::uint32_t Trimmer_t::rnm2_info_type::Count() const {
    return Load32(&block[6]);
}

// Takes its switches from the header values already parsed in the work area; the raw headers are
// loaded separately by InitHeaders. The index must be open, while the sort file may be closed, in
// which case multi-byte sorting is off.
Trimmer_t::Trimmer_t(MDB_mdr_work_area_type& wa) : mWorkArea(wa) {
    Assert(MDB_fopen_chk(mWorkArea.mdr.file), cFile, __LINE__);
    auto const& v = mWorkArea.mdr.values;
    mMultiByteSort = MDB_fopen_chk(mWorkArea.srt.file) && ((mWorkArea.srt.values.flags >> 10) & 7) != 0;
    mV2 = (v.tables[MDB_MDR_MAPS].flags & 2) != 0;
    mFeatExt = (v.tables[MDB_MDR_FEATURES].flags & 0x1000) != 0;
    mNoStates = (v.tables[MDB_MDR_STATE_LLOCS].flags & 0x800) != 0;
    mNoCountries = (v.tables[MDB_MDR_CNTRY_LLOCS].flags & 0x800) != 0;
}

void Trimmer_t::InitHeaders() {
    // Zeroed first, so that fields beyond the end of a short header read as 0 and their sections
    // as empty.
    mOldHdr = {};
    std::uint8_t length[2];
    ReadFileBytes(0, length, 2);
    std::uint32_t const l = Load16(length);
    // The reader needs at least the length and its own signature; less cannot be an index.
    Fail(l >= 2, __LINE__);
    std::uint32_t const kept = l == cLongHeader ? cLongHeaderKept : std::min<std::uint32_t>(l, Header_t::cSize);
    mOldHdr.bytes[0] = length[0];
    mOldHdr.bytes[1] = length[1];
    ReadFileBytes(2, &mOldHdr.bytes[2], kept - 2);
    // The new header starts as a copy, so a field that no packer touches keeps its old value; its
    // length is set to the full size whatever the source had.
    mNewHdr = mOldHdr;
    mNewHdr.Set16(0, Header_t::cSize);
    // Three bytes reach up to 0xFFFFFF; a larger value at 227 needs references of four.
    mLblRefSize = mOldHdr.U32(227) > 0xFFFFFF ? 4 : 3;
}

// Drops flags and descriptors that no longer hold for the output and stamps it with the local
// time. Called after a packer whose section is zeroed here, such as the lists at 470 and 484, it
// would wipe the offset and size just set. The old header is left alone, so OldCount still works.
void Trimmer_t::UpdateHeader() {
    Header_t& h = mNewHdr;
    auto const clearBits = [&](std::size_t at, std::uint32_t bits) { h.Set32(at, h.U32(at) & ~bits); };
    clearBits(39, 0x1);
    clearBits(95, 0xC);
    clearBits(109, 0x4);
    clearBits(123, 0x4001);
    clearBits(177, 0x2);
    clearBits(296, 0x1);
    clearBits(310, mNoStates ? 0xFFFFFFFF : 0x1);
    clearBits(324, mNoCountries ? 0xFFFFFFFF : 0x1);
    h.Clear(223, 9);   // Labels are not written.
    h.Clear(232, 14);  // Nor their Huffman table,
    h.Clear(195, 28);  // nor the old states and countries.
    // Without countries all flags go; with countries but without states bits 0 and 3 go; otherwise
    // bit 0 alone.
    clearBits(422, mNoCountries ? 0xFFFFFFFF : (mNoStates ? 0x9 : 0x1));
    clearBits(408, mNoStates ? 0xFFFFFFFF : 0x1);
    // Fourteen bytes take in offset, size, record size and flags; the eight on the next line are
    // offset and size alone.
    for (std::size_t at : {356, 370, 384}) h.Clear(at, 14);
    for (std::size_t at : {498, 484, 470, 426, 526, 512, 554, 540}) h.Clear(at, 8);
    // Sections that only the second form rewrites would keep offsets into the source.
    h.Clear(620, 4);
    h.Clear(624, 16);
    h.Clear(640, 4);
    h.Clear(644, 16);
    std::time_t const now = std::time(nullptr);
    std::tm local{};
    Assert(localtime_r(&now, &local) != nullptr, cFile, __LINE__);
    // localtime_r counts years from 1900 and months from 0, hence the two corrections.
    h.Set16(14, static_cast<std::uint16_t>(local.tm_year + 1900));
    h.Set8(16, static_cast<std::uint8_t>(local.tm_mon + 1));
    h.Set8(17, static_cast<std::uint8_t>(local.tm_mday));
    h.Set8(18, static_cast<std::uint8_t>(local.tm_hour));
    h.Set8(19, static_cast<std::uint8_t>(local.tm_min));
    h.Set8(20, static_cast<std::uint8_t>(local.tm_sec));
}

void Trimmer_t::ReadFileBytes(std::int64_t position, void* buffer, std::uint32_t count) {
    Assert(MDB_fopen_chk(mWorkArea.mdr.file), cFile, __LINE__);
    // An empty read touches neither file nor buffer, so callers may pass the data pointer of an
    // empty vector.
    if (count == 0) return;
    Fail(mdb_fread(mWorkArea.mdr.file, position, buffer, count, nullptr) == 0, __LINE__);
}

// Measured once and remembered. The seek moves the source to its end, so the first call must not
// fall between reads that continue at -1.
std::uint64_t Trimmer_t::SourceSize() {
    if (!mSourceSize) {
        std::int64_t const end = mdb_fseek(mWorkArea.mdr.file, 0, 2);
        Fail(end >= 0, __LINE__);
        mSourceSize = static_cast<std::uint64_t>(end);
    }
    return *mSourceSize;
}

void Trimmer_t::FailUnlessInSource(std::uint64_t position, std::uint64_t count, std::uint64_t size) {
    // The product cannot wrap: the count and the size come from 32-bit fields.
    Fail(position <= SourceSize() && count * size <= SourceSize() - position, __LINE__);
}

void Trimmer_t::WriteFileBytes(std::int64_t position, void const* buffer, std::uint32_t count) {
    Assert(mOutFile.is_open(), cFile, __LINE__);
    // Seeks only when the position differs from the current one. An explicit position moves
    // mOutPosition too, and later writes at -1 follow on from there.
    if (position >= 0 && static_cast<std::uint64_t>(position) != mOutPosition) {
        mOutFile.seekp(position);
        mOutPosition = static_cast<std::uint64_t>(position);
    }
    mOutFile.write(static_cast<char const*>(buffer), count);
    Fail(!mOutFile.fail(), __LINE__);
    mOutPosition += count;
}

// Replaces some bits of one byte already in the output and keeps its other bits. Reading past the
// written end fails.
void Trimmer_t::UpdateFilePartialByte(std::uint32_t position, std::uint32_t shift, std::uint8_t value,
                                      std::uint8_t bits) {
    Assert(mOutFile.is_open() && bits >= 1 && bits <= 8 && shift <= 7 && shift + bits <= 8, cFile, __LINE__);
    char old = 0;
    mOutFile.seekg(position);
    mOutFile.read(&old, 1);
    Fail(!mOutFile.fail(), __LINE__);
    // For 3 bits at shift 5 this is ((2 << 2) - 1) << 5, or 0xE0, so the low five bits of the old
    // byte survive.
    std::uint32_t const mask = ((2u << (bits - 1)) - 1) << shift;
    char const updated = static_cast<char>((static_cast<std::uint8_t>(old) & ~mask) | ((value << shift) & mask));
    mOutFile.seekp(position);
    mOutFile.write(&updated, 1);
    // Back to the append position, because WriteFileBytes does not seek when it is asked to
    // continue.
    mOutFile.seekp(static_cast<std::streamoff>(mOutPosition));
    Fail(!mOutFile.fail(), __LINE__);
}

// Writes the low bits of data, lowest first, from any bit address. Twelve bits at bit 5 go out as
// 3 bits at shift 5, then 8 bits and then 1 bit, both at shift 0 of the bytes that follow.
void Trimmer_t::UpdateFileBits(BitQueue_t::BitAddr_t address, void const* data, std::uint32_t bits) {
    Assert(bits <= 32 && address.bit <= 7, cFile, __LINE__);
    BitQueue_t queue(data, bits / 8, static_cast<std::uint8_t>(bits % 8));
    std::uint32_t byte = address.byte;
    std::uint8_t shift = address.bit;
    while (!queue.end()) {
        std::uint8_t taken = 0;
        std::uint32_t const value = queue.pop_uintx(static_cast<std::uint8_t>(8 - shift), taken);
        UpdateFilePartialByte(byte, shift, static_cast<std::uint8_t>(value), taken);
        ++byte;
        shift = 0;
    }
}

// A record size of 0 stands for an absent section and gives 0 instead of a division by zero.
std::uint32_t Trimmer_t::OldCount(Rnums_t kind) const {
    std::size_t const at = cKindSection[static_cast<std::size_t>(kind)];
    std::uint32_t const recordSize = mOldHdr.U16(at + 8);
    return recordSize == 0 ? 0 : mOldHdr.U32(at + 4) / recordSize;
}

std::uint32_t Trimmer_t::OldWidth(Rnums_t kind) const {
    return mRnumSizes[static_cast<std::size_t>(kind)];
}

// A record number takes as many bytes as the section's record count needs, so the old header must
// be loaded before. The result is computed once; fetch_rnums calls this if nobody has.
void Trimmer_t::set_rnum_sizes() {
    for (std::size_t k = 0; k < mRnumSizes.size(); ++k) mRnumSizes[k] = BytesOf(OldCount(static_cast<Rnums_t>(k)));
    mRnumSizesSet = true;
}

// Appends to the list without clearing it, so that several lists can be joined. The limits are
// checked before the first read.
void Trimmer_t::ReadList(std::vector<std::uint32_t>& list, std::uint64_t position, std::uint32_t count, Rnums_t kind) {
    std::uint32_t const w = OldWidth(kind);
    std::uint32_t const records = OldCount(kind);
    if (count == 0) return;
    Fail(w != 0 && count <= records, __LINE__);
    Fail(position + std::uint64_t{count} * w <= 0xFFFFFFFF, __LINE__);
    FailUnlessInSource(position, count, w);
    // Whole numbers per piece: with a width of 3 a piece holds 1365 of them in 4095 bytes, and
    // none is split between two reads.
    std::uint32_t const perPiece = cReadPiece / w;
    std::vector<std::uint8_t> piece(std::size_t{perPiece} * w);
    std::int64_t at = static_cast<std::int64_t>(position);
    for (std::uint32_t left = count; left > 0;) {
        std::uint32_t const n = std::min(left, perPiece);
        ReadFileBytes(at, piece.data(), n * w);
        at = -1;
        for (std::uint32_t k = 0; k < n; ++k) {
            std::uint32_t const rnum = LoadWidth(&piece[std::size_t{k} * w], w);
            // Record numbers start at 1, so 0 is refused along with those past the end of the
            // section.
            Fail(rnum >= 1 && rnum <= records, __LINE__);
            list.push_back(rnum);
        }
        left -= n;
    }
}

// Collects the old record numbers of one kept map, or of all kept maps when map is 0. The map
// number is the new one, since mRnmInfo is filled in that order. The result is sorted, as
// find_old_rnum_idx requires; a number that several maps list appears several times.
void Trimmer_t::fetch_rnums(std::vector<std::uint32_t>& list, Rnums_t kind, std::uint32_t map) {
    if (!mRnumSizesSet) set_rnum_sizes();
    Assert(static_cast<std::size_t>(kind) < cKindSection.size(), cFile, __LINE__);
    Assert(map <= mRnmInfo.size(), cFile, __LINE__);
    std::size_t const first = map == 0 ? 0 : map - 1;
    std::size_t const last = map == 0 ? mRnmInfo.size() : map;
    std::uint64_t total = 0;
    for (std::size_t m = first; m < last; ++m) total += mRnmInfo[m].Count(kind);
    list.clear();
    // No more than the source can hold: the lists' counts are the header's word.
    std::uint64_t const fits = OldWidth(kind) == 0 ? 0 : SourceSize() / OldWidth(kind);
    list.reserve(static_cast<std::size_t>(std::min({total, std::uint64_t{OldCount(kind)}, fits})));
    for (std::size_t m = first; m < last; ++m) {
        rnm_info_type const& info = mRnmInfo[m];
        ReadList(list, std::uint64_t{info.position} + info.Offset(kind), info.Count(kind), kind);
        // This kind has a further list in the map's second block. It is not part of total, which
        // serves the reservation alone.
        if (kind == Rnums_t::countryLocalities) {
            rnm2_info_type const& second = mRnm2Info[m];
            ReadList(list, std::uint64_t{second.position} + second.Offset(), second.Count(), kind);
        }
    }
    std::sort(list.begin(), list.end());
}

// The place in the sorted list, counted from 1: in {3, 7, 9} the number 7 gives 2, while 8 gives
// index 0 and false. An empty list fails the check.
bool Trimmer_t::find_old_rnum_idx(std::vector<std::uint32_t> const& list, std::uint32_t rnum, std::uint32_t& index) {
    Check(!list.empty(), cFile, __LINE__);
    auto const found = std::lower_bound(list.begin(), list.end(), rnum);
    index = found != list.end() && *found == rnum ? static_cast<std::uint32_t>(found - list.begin() + 1) : 0;
    return index != 0;
}

// The map must be a kept one, so callers ask have_map first.
std::uint32_t Trimmer_t::NewMapNumber(std::uint32_t oldMap) const {
    auto const found = mMapRnumMap.find(oldMap);
    Fail(found != mMapRnumMap.end(), __LINE__);
    return found->second;
}

// Selects the map records with the wanted ids, numbers them anew and loads the blocks that lead to
// their record-number lists. With estimateOnly these tables are filled all the same, but nothing
// is written and the result is 0.
std::uint32_t Trimmer_t::pack_map_id_tbl(std::vector<std::uint32_t> const& mapIds, bool estimateOnly) {
    std::uint32_t const r = mOldHdr.U16(37);
    // A map record holds its id and the position of its block at least.
    Fail(r >= 8, __LINE__);
    std::uint32_t const n = mOldHdr.U32(33) / r;
    Fail(n != 0, __LINE__);
    mMapCount = n;
    mOldMapRnumSize = static_cast<std::uint8_t>(BytesOf(n));
    // A new map record is the id alone, four bytes.
    mNewHdr.Set16(37, 4);
    mNewHdr.Set32(39, mNewHdr.U32(39) & ~1u);
    mRnmInfo.clear();
    mRnm2Info.clear();
    mMapRnumMap.clear();
    mRnmInfo.reserve(std::min<std::size_t>(mapIds.size(), n));
    mRnm2Info.reserve(std::min<std::size_t>(mapIds.size(), n));
    std::uint32_t const offset = mOldHdr.U32(29);
    std::uint32_t written = 0;
    for (std::uint32_t i = 1; i <= n; ++i) {
        std::uint8_t record[12] = {};
        // Id, block position and, in records of 12 bytes or more, the position of a second block.
        ReadFileBytes(std::int64_t{offset} + std::int64_t{i - 1} * r, record, std::min<std::uint32_t>(r, 12));
        std::uint32_t const id = Load32(record);
        if (std::find(mapIds.begin(), mapIds.end(), id) == mapIds.end()) continue;
        // The right side is evaluated first, so size() does not yet count the new entry. If maps 2
        // and 5 are kept, they become 1 and 2.
        mMapRnumMap[i] = static_cast<std::uint32_t>(mMapRnumMap.size() + 1);
        rnm_info_type info;
        info.old_map = i;
        info.position = Load32(record + 4);
        std::uint8_t length[2];
        ReadFileBytes(info.position, length, 2);
        // The block begins with its own length, so it is read again from the start, cut to the
        // part that is used.
        ReadFileBytes(info.position, info.block.data(), std::min(Load16(length), cMaxBlock));
        rnm2_info_type second;
        if (r >= 12) {
            second.position = Load32(record + 8);
            ReadFileBytes(second.position, length, 2);
            ReadFileBytes(second.position, second.block.data(), std::min(Load16(length), cMaxBlock2));
        }
        mRnmInfo.push_back(info);
        mRnm2Info.push_back(second);
        if (!estimateOnly) {
            WriteFileBytes(-1, record, 4);
            written += 4;
        }
    }
    // Each wanted id must be found; an id given twice in mapIds would also leave the sizes
    // unequal.
    Assert(mMapRnumMap.size() == mapIds.size(), cFile, __LINE__);
    mNewMapRnumSize = static_cast<std::uint8_t>(BytesOf(mapIds.size()));
    return written;
}

// Copies the records whose type, and subtype where the list has one, is in mFlistInfo, so that set
// must be complete before the call. Kept records stay in their order and go out unchanged.
std::uint32_t Trimmer_t::pack_feat_list_tbl(std::uint8_t kind) {
    auto const list = std::find_if(std::begin(cFeatureTypeLists), std::end(cFeatureTypeLists),
                                   [&](FeatureTypeList_t const& l) { return l.kind == kind; });
    Assert(list != std::end(cFeatureTypeLists), cFile, __LINE__);
    std::size_t const d = list->descriptor;
    std::uint32_t const size = mOldHdr.U32(d + 4);
    std::uint32_t const r = mOldHdr.U16(d + 8);
    std::uint64_t const start = mOutPosition;
    mNewHdr.Set32(d, static_cast<std::uint32_t>(start));
    mNewHdr.Set32(d + 4, 0);
    if (size == 0) return 0;
    // r is tested before it divides, and a size that is no whole number of records is refused.
    Fail(r >= 1 && r <= cMaxFeatureTypeRecord && size % r == 0, __LINE__);
    std::uint32_t const perPiece = cReadPiece / r;
    std::vector<std::uint8_t> piece(std::size_t{perPiece} * r);
    std::int64_t at = mOldHdr.U32(d);
    for (std::uint32_t left = size / r; left > 0;) {
        std::uint32_t const n = std::min(left, perPiece);
        ReadFileBytes(at, piece.data(), n * r);
        at = -1;
        for (std::uint32_t k = 0; k < n; ++k) {
            std::uint8_t const* record = &piece[std::size_t{k} * r];
            // The type is the first byte of a record and the subtype the last; lists without
            // subtypes look up 0.
            flist_info_type const type{kind, record[0], list->subtype ? record[r - 1] : 0};
            if (mFlistInfo.contains(type)) WriteFileBytes(-1, record, r);
        }
        left -= n;
    }
    auto const written = static_cast<std::uint32_t>(mOutPosition - start);
    mNewHdr.Set32(d + 4, written);
    return written;
}

// Copies from the source to the output without looking at the content. Both positions apply to the
// first piece; the rest follow on.
std::uint32_t Trimmer_t::copy_tbl(std::uint32_t from, std::uint32_t bytes, std::uint32_t to) {
    std::uint8_t last = mProgressCb == nullptr ? 0 : GetCompletionPercentage(to);
    std::uint8_t piece[cCopyPiece];
    std::int64_t in = from, out = to;
    for (std::uint32_t left = bytes; left > 0;) {
        std::uint32_t const n = std::min(left, cCopyPiece);
        ReadFileBytes(in, piece, n);
        WriteFileBytes(out, piece, n);
        in = out = -1;
        left -= n;
        ReportIfChanged(last);
    }
    return bytes;
}

// Starts with size 0, so a section stays validly empty until its packer sets the size.
void Trimmer_t::StartSection(std::size_t d) {
    mNewHdr.Set32(d, static_cast<std::uint32_t>(mOutPosition));
    mNewHdr.Set32(d + 4, 0);
}

void Trimmer_t::ReportIfChanged(std::uint8_t& last) {
    if (mProgressCb == nullptr) return;
    std::uint8_t const percent = GetCompletionPercentage(mOutPosition);
    // The callback is spared while the percentage stands still, however small the pieces are.
    if (percent == last) return;
    last = percent;
    UpdateCallback(mOutPosition);
}

void Trimmer_t::OpenOutput(std::wstring const& path) {
    // Opened twice: the first mode creates or empties the file, the second allows reading back for
    // bit patches but would not create it.
    OpenStdFstream(mOutFile, path, std::ios::out | std::ios::binary | std::ios::trunc);
    Assert(mOutFile.is_open(), cFile, __LINE__);
    mOutFile.close();
    OpenStdFstream(mOutFile, path, std::ios::in | std::ios::out | std::ios::binary);
    Assert(mOutFile.is_open(), cFile, __LINE__);
    mOutPosition = 0;
}

void Trimmer_t::CloseOutput() {
    if (!mOutFile.is_open()) return;
    mOutFile.flush();
    // Noted before closing, so that a failed flush and a failed close are both reported.
    bool const flushed = !mOutFile.fail();
    mOutFile.close();
    Fail(flushed && !mOutFile.fail(), __LINE__);
}

// With a callback the estimate must not be 0, as GetCompletionPercentage asserts.
void Trimmer_t::SetProgress(ProgressCallback_t callback, void* context, std::uint32_t estimate) {
    mProgressCb = callback;
    mProgressCtx = context;
    mEstimatedSize = estimate;
}

std::uint8_t Trimmer_t::GetCompletionPercentage(std::uint64_t position) const {
    Assert(mEstimatedSize != 0, cFile, __LINE__);
    // With an estimate of 5000, tenths is 500, and position 1250 gives 125 * 100 / 500 = 25. An
    // estimate below 10 counts as finished, and output beyond the estimate stays at 100.
    std::uint64_t const tenths = mEstimatedSize / 10;
    if (tenths == 0) return 100;
    return static_cast<std::uint8_t>(std::min<std::uint64_t>(position / 10 * 100 / tenths, 100));
}

void Trimmer_t::UpdateCallback(std::uint64_t position) {
    if (mProgressCb == nullptr) return;
    // A callback that returns false ends the work by exception, which leaves the running packer at
    // once with its output incomplete.
    if (!mProgressCb(GetCompletionPercentage(position), mProgressCtx)) throw Abort_t();
}

}  // namespace mdr
