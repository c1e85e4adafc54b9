// The features of the kept maps with their extras, their index, type headers and groups, the type-ordered list and
// its index, and the phone numbers.
#include <algorithm>
#include <cstring>

#include "BIN_BitBuffer.h"
#include "MDR_Bytes.h"
#include "MDR_Trimmer.h"
#include "MPB_FileHooks.h"
#include "core/MDB_Collation.h"
#include "index/MDB_MdrLabels.h"
#include "index/MDB_MdrOpen.h"
#include "index/MDB_MdrRecords.h"

namespace {

// Rewrites the feature tables for the kept maps, reading old records at the offsets in the old
// header and appending new ones while the new header is filled in. `pack_feat_tbl` fetches the
// kept features into `mLists.featRnums`, whose order gives the new feature numbers, writes the
// records through `FeatureRecords_t`, and then copies the extras they name. `pack_feat_ndx` and
// `pack_feat_grp_and_hdr_tbls` need that list, and the latter leaves `mFeatFlist`, its mark mask
// and the field widths for `pack_feat_flist_tbls`, which must therefore run later.
// `pack_v2_feature_tbls` runs the first steps itself or, without `mFeatExt`, rebuilds the features
// of the first type alone. `pack_phone_num_tbls` filters bit-packed records by map and then
// renumbers the index that points at them.
constexpr char const* cFile = "libs/MDR/impl/MDR_Features.cpp";

// Takes a condition that must hold, so a call reads as "fail unless"; the caller's line goes along
// with it.
void Fail(bool ok, unsigned short line) {
    mdr::Check(ok, cFile, line);
}

// Positions of the section descriptors in the header. The section's offset is at +0 and its size
// in bytes at +4; most have a 16-bit record size at +8 and flags at +10, while the two phone
// sections have 32-bit fields at +8 and +12.
constexpr std::size_t cHeaders = 141;
constexpr std::size_t cGroups = 155;  // Offset and size only.
constexpr std::size_t cFeatures = 167;
constexpr std::size_t cFeatureIndex = 181;
constexpr std::size_t cByType = 258;
constexpr std::size_t cTypeOrdered = 272;
constexpr std::size_t cExtras = 498;
constexpr std::size_t cPhones = 568;
constexpr std::size_t cPhoneIndex = 584;
// The size of the stack buffers that feature and extras records are read into, so a record size
// from the source must be checked against it before the first read.
constexpr std::uint32_t cMaxRecord = 18;
constexpr std::uint32_t cKeyLength = 4;
constexpr std::uint16_t cNameBuffer = 151;
constexpr std::uint32_t cIndexPage = 0x800000;
// Three bits of the features flags that hold the number of an accelerator table, counted from 1,
// with 0 for none. This is why the code allows no more than 7 tables.
constexpr std::uint32_t cAccelBits = 0xE0;
// The key of the closing entry in the type-ordered index. Keys built here start from a form of 2
// to 5 in the top three bits, so they stay below it.
constexpr std::uint16_t cListEnd = 0xFFFF;
constexpr std::uint32_t cWritePiece = 4096;
constexpr std::uint32_t cListPiece = 1024;

// Appends the low `width` bytes of `value`, which must fit them.
void Put(std::vector<std::uint8_t>& out, std::uint64_t value, std::uint32_t width, unsigned short line) {
    mdr::PutWidth(out, value, width, cFile, line);
}

// The bytes of a feature-group record for `count` features: a subtype, then a feature number under a mark.
std::uint32_t GroupWidth(std::uint64_t count) {
    // Doubling the count leaves the top bit of the number free for the mark. For 100 features, 200
    // fits one byte, so a record takes 2 bytes and the mark is 0x80; for 200 features, 400 needs
    // two bytes, so it takes 3.
    return mdr::BytesOf(2 * count) + 1;
}

// The fields of a feature record in the order stored, by the features flags: widths in bytes, 0 for absent.
struct FeatureLayout_t {
    std::uint32_t map, type, label, city, labelRef, flagByte, link, trailing;

    // With flags 0x4105 and a 1-byte map, type takes 4 bytes (0x100), label 3, city 3 (bit 0 set,
    // bits 2-3 give 1, plus 2) and link 1 (bits 14-16), 12 bytes in all.
    FeatureLayout_t(std::uint32_t f, std::uint32_t mapWidth, std::uint32_t labelRefWidth)
        : map(mapWidth),
          type((f & 0x100) ? 4 : 3),
          label((f & 0x200) ? 4 : 3),
          city((f & 0x1) ? ((f >> 2) & 3) + 2 : 0),
          labelRef((f & 0x2) ? labelRefWidth : 0),
          flagByte((f & 0x400) ? 1 : 0),
          link((f >> 14) & 7),
          trailing((f >> 17) & 7) {}
    std::uint32_t Size() const { return map + type + label + city + labelRef + flagByte + link + trailing; }
};

// Rebuilds feature records in the layout of the trimmed index, in the order they are written: the map renumbered,
// a copy of its extras record for each feature that names one, index cities renumbered, links that wait as 0 until
// their target is written (one to a feature never written stays 0), and a key wherever the name's first four
// letters change. Every feature written may be a link's target, those with links of their own too.
class FeatureRecords_t {
public:
    // The output layout starts as a copy of the source's and differs in two widths: the map's and
    // the label reference's. Accelerator keys are made when the source has label references to
    // look names up by and the sort is not multi-byte.
    FeatureRecords_t(mdr::Trimmer_t& trimmer, MDB_mdr_work_area_type* wa, std::uint32_t flags, bool multiByteSort,
                     std::uint8_t oldMapWidth, std::uint32_t newMapWidth, std::uint8_t labelRefWidth)
        : in(flags, oldMapWidth, labelRefWidth),
          out(in),
          mTrimmer(trimmer),
          mWa(wa),
          mFlags(flags),
          mAccelerate(!multiByteSort && in.labelRef != 0) {
        out.map = newMapWidth;
        out.labelRef = 0;  // The trimmed index has no labels.
        // The count bounds the extras numbers found in feature records; a source with no extras
        // record size gives 0, which also avoids a division by zero.
        std::uint32_t const extrasSize = trimmer.OldHeader().U16(cExtras + 8);
        mExtrasCount = extrasSize == 0 ? 0 : trimmer.OldHeader().U32(cExtras + 4) / extrasSize;
    }

    // Checks the source's record size against the layout, when there are records to read.
    void CheckLayout(std::uint32_t recordSize) const {
        // The source record may be longer than the known fields, but never longer than the buffer
        // it is read into.
        Fail(recordSize <= cMaxRecord && in.Size() <= recordSize, __LINE__);
        // The flags can describe a 5-byte city and links or trailing fields of up to 7 bytes,
        // while these values are handled as 32-bit numbers.
        Fail(in.city <= 4 && in.link <= 4 && in.trailing <= 4, __LINE__);
    }

    // Writes old feature `old` as feature `n` (from 1) at the output position.
    void Write(std::uint8_t const* record, MDB_mdr_ufeat_type const& feature, std::uint32_t old, std::uint32_t n) {
        // Field positions follow the source layout, so they must be worked out from `in` and not
        // from `out`. Callers pass `n` rising by one per call, since links and accelerator entries
        // store it as the feature's new number.
        std::uint32_t const labelAt = in.map + in.type, cityAt = labelAt + in.label, labelRefAt = cityAt + in.city;
        std::uint32_t const oldMap = mdr::LoadWidth(record, in.map);
        mBytes.clear();
        Put(mBytes, mTrimmer.NewMapNumber(oldMap), out.map, __LINE__);
        // The type bytes are copied unchanged, as their width is the same in both layouts.
        mBytes.insert(mBytes.end(), record + in.map, record + labelAt);
        std::uint32_t label = mdr::LoadWidth(record + labelAt, in.label);
        // The second-highest bit of the label field says that the bits below it are an extras
        // number and not a label. In a 3-byte field that is bit 22, so 0x400005 names extras
        // record 5; if it is the first one copied it becomes 0x400001. The top bit is kept as it
        // was.
        std::uint32_t const extrasBit = 8 * in.label - 2, extrasMask = (1u << extrasBit) - 1;
        if ((mFlags & 0x800) && (label >> extrasBit & 1)) {
            std::uint32_t const x = label & extrasMask;
            Fail(x >= 1 && x <= mExtrasCount, __LINE__);
            // Two features that name the same extras record each get their own copy, so the new
            // number is simply the length of the list so far. It must still fit below the marker
            // bit.
            extras.push_back(x);
            Fail(extras.size() <= extrasMask, __LINE__);
            label = (label & ~extrasMask) | static_cast<std::uint32_t>(extras.size());
        }
        Put(mBytes, label, in.label, __LINE__);
        if (in.city != 0) {
            // The top bit of the city field tells an index city from other values, and just those
            // are renumbered. In a 2-byte field 0x8003 means city 3; a new number of 0x8000 or
            // more would run into that bit and is refused.
            std::uint32_t const top = 1u << (8 * in.city - 1);
            std::uint32_t city = mdr::LoadWidth(record + cityAt, in.city);
            if ((mFlags & 0x11) == 0x11 && (city & top) && (city & ~top) != 0) {
                std::uint32_t const renumbered = mTrimmer.get_feat_city_rnum(city & ~top);
                Fail(renumbered < top, __LINE__);
                city = renumbered | top;
            }
            Put(mBytes, city, in.city, __LINE__);
        }
        // The label reference is read for the key although it is not written to the new record.
        if (mAccelerate) Key(mdr::LoadWidth(record + labelRefAt, in.labelRef), n);
        if (in.flagByte != 0) mBytes.push_back(record[labelRefAt + in.labelRef]);
        Key_t const self{oldMap, old};
        // Links hold new feature numbers, which are known for features already written. For a
        // later target the record gets 0, and the place of its link field is noted for patching.
        if (in.link != 0) {
            std::uint32_t link = 0;
            if (feature.next_feat != 0) {
                Key_t const target{oldMap, feature.next_feat};
                if (auto const found = mWritten.find(target); found != mWritten.end()) {
                    link = found->second;
                } else {
                    // The record has not been written yet, so the output position is still its
                    // start, and the widths before the link lead to the field. The label reference
                    // is left out because its output width is 0.
                    mWaiting.insert(
                        {target, mTrimmer.OutputPosition() + out.map + out.type + out.label + out.city + out.flagByte});
                }
            }
            Put(mBytes, link, in.link, __LINE__);
        }
        if (in.trailing != 0) Put(mBytes, feature.extra, in.trailing, __LINE__);
        mTrimmer.WriteFileBytes(-1, mBytes.data(), static_cast<std::uint32_t>(mBytes.size()));
        if (in.link == 0) return;
        // This comes after the record is written, so that a feature whose link names itself finds
        // its own waiting field already in the file and gets patched too.
        mWritten[self] = n;
        auto const [from, to] = mWaiting.equal_range(self);
        for (auto at = from; at != to; ++at) {
            std::vector<std::uint8_t> link;
            Put(link, n, in.link, __LINE__);
            std::uint64_t const end = mTrimmer.OutputPosition();
            mTrimmer.WriteFileBytes(static_cast<std::int64_t>(at->second), link.data(), in.link);
            // Writing nothing at the saved end moves the output position back there; without it
            // the next record would overwrite what follows the patched link.
            mTrimmer.WriteFileBytes(static_cast<std::int64_t>(end), nullptr, 0);
        }
        mWaiting.erase(from, to);
    }

    // Must stay declared before `out`, which is initialised as a copy of it.
    FeatureLayout_t const in;
    FeatureLayout_t out;
    // `pack_feat_extras` must write the records in this order, since the feature records already
    // name them by position.
    std::vector<std::uint32_t> extras;  // The extras records copied, in the order of the features.
    mdr::Trimmer_t::pckd_acc_tbl_t accel;

private:
    using Key_t = std::pair<std::uint32_t, std::uint32_t>;  // Old map and old feature.

    // Adds an accelerator entry for the first feature, and then whenever the first four letters of
    // the name differ from the last key under the map's collation. Names that share those letters
    // are found through the entry of the first of them.
    void Key(std::uint32_t reference, std::uint32_t n) {
        char name[cNameBuffer] = {};
        Fail(MDB_mdr_get_lbl(mWa, &reference, MDB_MDR_LBL_INDEX, name, cNameBuffer, cIndexPage) == 0, __LINE__);
        if (!accel.entries.empty() && mdb_chr_strncmp_lvls(&mWa->srt, name, mLastKey, cKeyLength, 0) == 0) return;
        // Clearing first leaves a short name padded with zeros and not with letters of the
        // previous key: "AB" after "ROAD" gives A, B, 0, 0.
        std::fill_n(mLastKey, cKeyLength, '\0');
        std::copy_n(name, std::min<std::size_t>(std::strlen(name), cKeyLength), mLastKey);
        mdr::Trimmer_t::pckd_acc_type entry;
        std::copy_n(mLastKey, cKeyLength, entry.key.begin());
        entry.record = n;
        accel.entries.push_back(entry);
    }

    mdr::Trimmer_t& mTrimmer;
    MDB_mdr_work_area_type* mWa;
    std::uint32_t mFlags;
    bool mAccelerate;
    std::uint32_t mExtrasCount = 0;
    // Old map and feature to the new feature number, for links that point backwards.
    std::map<Key_t, std::uint32_t> mWritten;
    std::multimap<Key_t, std::uint64_t> mWaiting;  // Link fields of the output that wait for their target.
    char mLastKey[cKeyLength + 1] = {};
    std::vector<std::uint8_t> mBytes;
};

}  // namespace

namespace mdr {

// Maps a header's type group and a subtype to the form and the one or two type values from which
// the type-ordered key is built. A first member of 255 says that the pair has no such form, which
// callers check before using the rest. Group 2 with subtype 5 gives {2, 0x2A, 5} plain and {3,
// 0x0B, 5} extended.
Trimmer_t::flist_info_type Trimmer_t::set_flist_entry(std::uint8_t group, std::uint8_t subtype, bool extended) {
    constexpr std::uint8_t cInvalid = 255;
    // Groups 2 to 8: the type of the plain form, and that of the extended form.
    static constexpr std::uint8_t cPlain[] = {0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30};
    static constexpr std::uint8_t cExtended[] = {0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11};
    // Groups 11 to 16, which have no extended form.
    static constexpr std::uint8_t cOthers[] = {0x64, 0x65, 0x66, 0x12, 0x31, 0x32};
    if (group == 1) return extended ? flist_info_type{3, 0x14, subtype} : flist_info_type{2, subtype, 0};
    if (group >= 2 && group <= 8) {
        return extended ? flist_info_type{3, cExtended[group - 2], subtype}
                        : flist_info_type{2, cPlain[group - 2], subtype};
    }
    if (group == 9) return extended ? flist_info_type{cInvalid, 0, 0} : flist_info_type{2, subtype, 0};
    if (group == 10) return extended ? flist_info_type{3, 0x10, subtype} : flist_info_type{2, 0x59, subtype};
    if (group >= 11 && group <= 16) {
        return extended ? flist_info_type{cInvalid, 0, 0} : flist_info_type{2, cOthers[group - 11], subtype};
    }
    if (group == 64) return extended ? flist_info_type{5, 0x0A, subtype} : flist_info_type{4, subtype, 0};
    if (group == 65 || group == 66)
        return extended ? flist_info_type{5, 0x0B, subtype} : flist_info_type{4, subtype, 0};
    return {cInvalid, 0, 0};
}

// Overwrites bytes already written and then returns to the end of the output, so that appending
// goes on as before.
void Trimmer_t::PatchOutput(std::uint64_t position, void const* bytes, std::uint32_t count) {
    std::uint64_t const end = mOutPosition;
    WriteFileBytes(static_cast<std::int64_t>(position), bytes, count);
    WriteFileBytes(static_cast<std::int64_t>(end), nullptr, 0);
}

// The list must exist on entry and is filled here; it stays filled for the index and group tables.
// Returns the size of the feature records without the extras that follow them.
std::uint32_t Trimmer_t::pack_feat_tbl() {
    Fail(!V2WithoutFeatExt(), __LINE__);
    Fail(mLists.featRnums.has_value(), __LINE__);
    std::vector<std::uint32_t>& kept = *mLists.featRnums;
    fetch_rnums(kept, Rnums_t::features, 0);
    std::uint32_t const f = mOldHdr.U32(cFeatures + 10);
    std::uint32_t const r = mOldHdr.U16(cFeatures + 8);
    FeatureRecords_t records(*this, &mWorkArea, f, mMultiByteSort, mOldMapRnumSize, NewMapWidth(), mLblRefSize);
    // A source without kept features is not checked, as no record of it is read.
    if (!kept.empty()) records.CheckLayout(r);
    mNewHdr.Set16(cFeatures + 8, static_cast<std::uint16_t>(records.out.Size()));
    // The accelerator of the source names tables that are not written.
    std::uint32_t flags = mNewHdr.U32(cFeatures + 10) & ~(cAccelBits | 0x2u);
    auto const start = mOutPosition;
    mNewHdr.Set32(cFeatures, static_cast<std::uint32_t>(start));
    std::uint8_t record[cMaxRecord] = {};
    std::uint8_t last = mProgressCb == nullptr ? 0 : GetCompletionPercentage(start);
    // The place in the kept list, from 1, becomes the feature's new number.
    for (std::uint32_t j = 1; j <= kept.size(); ++j) {
        std::uint32_t const old = kept[j - 1];
        ReadFileBytes(mOldHdr.U32(cFeatures) + std::int64_t{old - 1} * r, record, r);
        MDB_mdr_ufeat_type feature{};
        Fail(MDB_mdr_get_feat_ex(&mWorkArea, &feature, old, false) == 0, __LINE__);
        records.Write(record, feature, old, j);
        ReportIfChanged(last);
    }
    if (!records.accel.entries.empty()) {
        records.accel.flags = get_acc_flags(static_cast<std::uint32_t>(kept.size()), cKeyLength, cKeyLength);
        mAccTbls.push_back(records.accel);
        // The table's number is stored in three bits: the second table gives 2 << 5, or 0x40.
        Fail(mAccTbls.size() <= 7, __LINE__);
        flags |= static_cast<std::uint32_t>(mAccTbls.size()) << 5;
    }
    mNewHdr.Set32(cFeatures + 10, flags);
    // Measured before the extras are appended, as they have their own section. They can't be
    // written earlier, because the list of them is complete only after the last feature record.
    auto const size = static_cast<std::uint32_t>(mOutPosition - start);
    mNewHdr.Set32(cFeatures + 4, size);
    pack_feat_extras(records.extras);
    return size;
}

void Trimmer_t::pack_feat_extras(std::vector<std::uint32_t> const& extras) {
    std::uint32_t const extrasSize = mOldHdr.U16(cExtras + 8);
    // The section is started even when no extras are copied, so the header then describes it with
    // a size of 0.
    StartSection(cExtras);
    mNewHdr.Set16(cExtras + 8, static_cast<std::uint16_t>(extrasSize));
    mNewHdr.Set32(cExtras + 10, mOldHdr.U32(cExtras + 10));
    // The source's record size matters just when there is something to read into the fixed buffer.
    if (!extras.empty()) Fail(extrasSize <= cMaxRecord, __LINE__);
    std::uint8_t extra[cMaxRecord] = {};
    for (std::uint32_t x : extras) {
        ReadFileBytes(mOldHdr.U32(cExtras) + std::int64_t{x - 1} * extrasSize, extra, extrasSize);
        WriteFileBytes(-1, extra, extrasSize);
    }
    mNewHdr.Set32(cExtras + 4, static_cast<std::uint32_t>(extras.size() * extrasSize));
}

std::uint32_t Trimmer_t::pack_feat_ndx() {
    StartSection(cFeatureIndex);
    // Without an index in the source the list of features is not needed, so it is not required to
    // exist either.
    if (mOldHdr.U32(cFeatureIndex + 4) == 0) return 0;
    Fail(mLists.featRnums.has_value(), __LINE__);
    return pack_name_ndx(cFeatureIndex, *mLists.featRnums);
}

// Writes the headers first and the group records after them, then leaves one `mFeatFlist` entry
// per kept feature. Both sizes are 0 on an early return.
void Trimmer_t::pack_feat_grp_and_hdr_tbls(std::uint32_t& groupsSize, std::uint32_t& headersSize) {
    groupsSize = headersSize = 0;
    StartSection(cHeaders);
    StartSection(cGroups);
    if (mOldHdr.U32(cHeaders + 4) == 0 || V2WithoutFeatExt()) return;
    Fail(mLists.featRnums.has_value(), __LINE__);
    std::vector<std::uint32_t> const& features = *mLists.featRnums;
    // The kept features by their records in the groups section.
    std::vector<std::uint32_t> order;
    fetch_rnums(order, Rnums_t::featuresByGroup, 0);
    // Each kept feature must have exactly one group record, or the new group numbers would not
    // match the feature count that the widths are based on.
    Fail(order.size() == features.size(), __LINE__);
    if (order.empty()) return;
    std::uint32_t const oldCount = OldCount(Rnums_t::features);
    std::uint32_t const kept = static_cast<std::uint32_t>(features.size());
    std::uint32_t const g = GroupWidth(oldCount), n = GroupWidth(kept);
    Fail(g <= 5 && n <= 5, __LINE__);
    // A header is a type byte and the number of its first group record, which is never above the
    // kept count and carries no mark.
    std::uint32_t const h = BytesOf(kept) + 1;
    std::uint32_t const headerSize = mOldHdr.U16(cHeaders + 8);
    Fail(headerSize >= 2 && headerSize <= 5, __LINE__);
    Assert(mCounts.feat == kept, cFile, __LINE__);
    mNewHdr.Set16(cHeaders + 8, static_cast<std::uint16_t>(h));
    // The type-ordered index closes with the entry count + 1, which its position field must hold too.
    std::uint32_t const positions = BytesOf(std::uint64_t{kept} + 1);
    mNewHdr.Set16(cByType + 8, static_cast<std::uint16_t>(positions + 2));
    // The low two bits hold the position width less one, which `pack_feat_flist_tbls` reads back:
    // a width of 2 gives 5, and 5 & 3 is 1.
    mNewHdr.Set32(cByType + 10, positions + 3);
    std::uint32_t const entry = BytesOf(2ull * kept);
    mNewHdr.Set16(cTypeOrdered + 8, static_cast<std::uint16_t>(entry));
    mNewHdr.Set32(cTypeOrdered + 10, entry - 1);
    // The top bit of the number that follows the subtype byte: 0x80 for records of 2 bytes, 0x8000
    // for 3. The saved mask removes it again when the type-ordered list is sorted.
    std::uint32_t const mark = 1u << (8 * n - 9);
    mFeatRnumChangedMask = ~mark;

    struct Group_t {
        std::uint8_t type;
        std::size_t end;  // In `order`, the first position after the group's run.
    };
    std::vector<Group_t> groups;
    std::uint32_t const headerCount = mOldHdr.U32(cHeaders + 4) / headerSize;
    std::vector<std::uint8_t> bytes;
    std::size_t cursor = 0;
    std::uint8_t last = mProgressCb == nullptr ? 0 : GetCompletionPercentage(mOutPosition);
    std::uint8_t header[5] = {}, next[5] = {};
    ReadFileBytes(mOldHdr.U32(cHeaders), next, headerSize);
    // Each header owns the group records from its own first one up to that of the next header, and
    // the last header owns the rest. With headers starting at 1 and 4 and kept records 2, 5 and 6,
    // the new headers start at 1 and 2. The walk relies on `order` being ascending.
    for (std::uint32_t i = 1; i <= headerCount; ++i) {
        std::copy_n(next, headerSize, header);
        std::uint64_t end = std::uint64_t{oldCount} + 1;
        if (i < headerCount) {
            // The next header is read ahead because it alone tells where the current run ends.
            ReadFileBytes(mOldHdr.U32(cHeaders) + std::int64_t{i} * headerSize, next, headerSize);
            end = LoadWidth(next + 1, headerSize - 1);
        }
        std::size_t const first = cursor;
        while (cursor < order.size() && order[cursor] < end) ++cursor;
        // A type with no kept feature gets no header.
        if (cursor == first) continue;
        bytes.clear();
        bytes.push_back(header[0]);
        Put(bytes, first + 1, h - 1, __LINE__);
        WriteFileBytes(-1, bytes.data(), h);
        headersSize += h;
        groups.push_back({header[0], cursor});
        ReportIfChanged(last);
    }
    // Group records before the first header's run belong to no type.
    Fail(!groups.empty() && groups.back().end == order.size(), __LINE__);
    mNewHdr.Set32(cHeaders + 4, headersSize);
    mFeatFlist.assign(order.size(), {});

    // The headers have just been written, so the groups section starts later than where it was
    // first opened.
    mNewHdr.Set32(cGroups, static_cast<std::uint32_t>(mOutPosition));
    std::uint32_t const oldMark = 1u << (8 * g - 9);
    std::size_t current = 0;
    std::uint8_t previousSubtype = 0;
    std::uint32_t previousLabel = 0;
    std::uint8_t record[5] = {};
    for (std::size_t k = 0; k < order.size(); ++k) {
        ReadFileBytes(mOldHdr.U32(cGroups) + std::int64_t{order[k] - 1} * g, record, g);
        // The source's own run mark is removed with the source's width; the new mark is set from
        // scratch below, because dropped features may have been the ones that started a run.
        std::uint32_t const old = LoadWidth(record + 1, g - 1) & ~oldMark;
        std::uint32_t number = 0;
        // Gives the feature's new number and fails if the group record names a feature that is not
        // kept.
        Fail(find_old_rnum_idx(features, old, number), __LINE__);
        // The chain's last record gives the feature its type form and its name.
        MDB_mdr_ufeat_type feature{};
        Fail(MDB_mdr_get_feat(&mWorkArea, &feature, old) == 0, __LINE__);
        std::uint8_t const subtype = record[0];
        // A run starts with each type, subtype and name; the first record starts the first.
        bool start = k == 0 || subtype != previousSubtype || feature.lbl != previousLabel;
        // A change of type starts a run even when subtype and name stay the same.
        if (k == groups[current].end) {
            ++current;
            Fail(current < groups.size(), __LINE__);
            start = true;
        }
        previousSubtype = subtype;
        previousLabel = feature.lbl;
        std::uint32_t const flagged = number | (start ? mark : 0);
        bytes.clear();
        bytes.push_back(subtype);
        Put(bytes, flagged, n - 1, __LINE__);
        WriteFileBytes(-1, bytes.data(), n);
        groupsSize += n;
        bool const extended = (feature.pnt_ref & 0x8000) != 0;
        flist_info_type const type = set_flist_entry(groups[current].type, subtype, extended);
        Assert(std::get<0>(type) != 255, cFile, __LINE__);
        mFlistInfo.insert(type);
        // Packs the form into bits 13-15, the type from bit 5 and the subtype at the bottom. {2,
        // 0x2A, 5} gives 0x4000 + 0x540 + 5 = 0x4545, so sorting by key puts forms first, then
        // types, then subtypes.
        auto const key =
            static_cast<std::uint16_t>((std::get<0>(type) << 13) + (std::get<1>(type) << 5) + std::get<2>(type));
        mFeatFlist[k] = {key, flagged};
        ReportIfChanged(last);
    }
    mNewHdr.Set32(cGroups + 4, groupsSize);
}

// Uses the entry and position widths, the mark mask and the list that `pack_feat_grp_and_hdr_tbls`
// left behind. The list is written first, since the index entries are gathered while it goes out.
void Trimmer_t::pack_feat_flist_tbls(std::uint32_t& indexSize, std::uint32_t& listSize) {
    indexSize = listSize = 0;
    StartSection(cTypeOrdered);
    StartSection(cByType);
    std::uint32_t const entry = mNewHdr.U16(cTypeOrdered + 8);
    if (entry == 0) return;
    // The entry width is stored twice, as the record size and less one in the low flag bits, and
    // the two must agree.
    Fail(entry == (mNewHdr.U32(cTypeOrdered + 10) & 3) + 1, __LINE__);
    if (!mFeatFlist.empty()) Assert(mFeatRnumChangedMask != 0, cFile, __LINE__);
    std::uint32_t const mask = mFeatRnumChangedMask;
    // Within one key the order is by feature number without the run mark. With one-byte entries,
    // 0x85 is feature 5 with a mark and must come before 0x06; compared as stored it would come
    // after.
    std::stable_sort(mFeatFlist.begin(), mFeatFlist.end(), [&](feat_flist_type const& a, feat_flist_type const& b) {
        if (a.key != b.key) return a.key < b.key;
        return (a.value & mask) < (b.value & mask);
    });
    std::vector<std::pair<std::uint16_t, std::uint32_t>> notes;
    std::vector<std::uint8_t> bytes;
    std::uint8_t last = mProgressCb == nullptr ? 0 : GetCompletionPercentage(mOutPosition);
    for (std::size_t k = 0; k < mFeatFlist.size(); ++k) {
        feat_flist_type const& e = mFeatFlist[k];
        // Notes the first position, from 1, of each key. Two entries of one key and then one of
        // another give positions 1 and 3, closed by the end key at 4.
        if (notes.empty() || notes.back().first != e.key) notes.push_back({e.key, static_cast<std::uint32_t>(k + 1)});
        Put(bytes, e.value, entry, __LINE__);
        if (bytes.size() >= cListPiece) {
            WriteFileBytes(-1, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
            bytes.clear();
            ReportIfChanged(last);
        }
    }
    notes.push_back({cListEnd, static_cast<std::uint32_t>(mFeatFlist.size() + 1)});
    if (!bytes.empty()) WriteFileBytes(-1, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    listSize = static_cast<std::uint32_t>(mFeatFlist.size() * entry);
    mNewHdr.Set32(cTypeOrdered + 4, listSize);

    // Set again because the list written above has moved the output position.
    mNewHdr.Set32(cByType, static_cast<std::uint32_t>(mOutPosition));
    std::uint32_t const noteSize = mNewHdr.U16(cByType + 8);
    if (noteSize == 0) return;
    std::uint32_t const position = (mNewHdr.U32(cByType + 10) & 3) + 1;
    Fail(noteSize == 2 + position, __LINE__);
    bytes.clear();
    for (auto const& [key, first] : notes) {
        Put(bytes, key, 2, __LINE__);
        Put(bytes, first, position, __LINE__);
    }
    WriteFileBytes(-1, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    indexSize = static_cast<std::uint32_t>(bytes.size());
    mNewHdr.Set32(cByType + 4, indexSize);
}

// Writes the phone records of the kept maps with a new map field, then the index. Returns the
// bytes of both, or 0 when the source has no phone records and no features are kept.
std::uint32_t Trimmer_t::pack_phone_num_tbls() {
    auto const start = mOutPosition;
    auto const empty = [&](std::size_t d) {
        mNewHdr.Set32(d, static_cast<std::uint32_t>(start));
        for (std::size_t at : {4, 8, 12}) mNewHdr.Set32(d + at, 0);
    };
    bool rebuild = mOldHdr.U32(cPhones + 4) != 0;
    // A source without phone records still gets its descriptors filled in below when features are
    // kept; the loop then has no records to go through.
    if (!rebuild && mLists.featRnums) {
        if (mLists.featRnums->empty()) fetch_rnums(*mLists.featRnums, Rnums_t::features, 0);
        rebuild = !mLists.featRnums->empty();
    }
    empty(cPhones);
    empty(cPhoneIndex);
    if (!rebuild) return 0;
    std::uint32_t const size = mOldHdr.U32(cPhones + 4);
    std::uint32_t const recordBits = mOldHdr.U32(cPhones + 8);
    std::uint32_t const f = mOldHdr.U32(cPhones + 12);
    // The division drops the padding at the end: three records of 100 bits fill 38 bytes, and 304
    // / 100 is 3 again.
    std::uint64_t const n = recordBits == 0 ? 0 : std::uint64_t{size} * 8 / recordBits;
    std::uint32_t const keyBits = (f >> 5) & 0x3F, aBits = (f >> 11) & 0x1F, mapBits = (f >> 24) & 0x3F;
    std::uint32_t const sBits = ((f >> 17) & 0x1F) + 1;
    std::uint32_t const s1 = (f & 0x400000) ? sBits : 0, s2 = (f & 0x800000) ? sBits : 0;
    std::uint32_t const u = mOldHdr.U32(616) & 0x3F;
    // The map field is resized to suit the number of kept maps, so the length of every record
    // changes by the same amount.
    auto const newMap = static_cast<std::uint8_t>(BitsOf(mMapRnumMap.size()));
    std::uint64_t const fields = std::uint64_t{keyBits} + aBits + mapBits + s1 + s2 + 2 * u;
    Fail(fields <= recordBits || n == 0, __LINE__);
    // The sum is made in 64 bits so that both failures show: too long a record exceeds the limit,
    // and one that would become negative wraps to a huge value.
    Fail(std::uint64_t{recordBits} + newMap - mapBits <= 0xFFFFFFFF, __LINE__);
    // The whole section, which the file must hold: a record cut short is damage, not the end of the list.
    std::int64_t const fileSize = mdb_fseek(mWorkArea.mdr.file, 0, 2);
    Fail(fileSize >= 0 && size <= static_cast<std::uint64_t>(fileSize), __LINE__);
    std::vector<std::uint8_t> source(size);
    ReadFileBytes(mOldHdr.U32(cPhones), source.data(), size);
    BitQueue_t in(source.data(), size, 0);
    std::vector<std::uint8_t> packed;
    UTL::bit_buffer<std::vector<std::uint8_t>> out(packed);
    // Moves bits from source to output in pieces of at most 32, the most one popped value can
    // hold.
    auto const copy = [&](std::uint64_t bits) {
        for (; bits > 0;) {
            auto const take = static_cast<std::uint8_t>(std::min<std::uint64_t>(bits, 32));
            std::uint8_t popped = 0;
            std::uint32_t const value = in.pop_uintx(take, popped);
            Fail(popped == take, __LINE__);
            out.append_value(value, take);
            bits -= take;
        }
    };
    std::vector<std::uint32_t> notes;
    std::uint32_t kept = 0;
    std::vector<std::uint8_t> record;
    std::uint8_t last = mProgressCb == nullptr ? 0 : GetCompletionPercentage(start);
    for (std::uint64_t k = 0; k < n; ++k) {
        // Read the record's leading fields to find its map, then copy or skip the whole record.
        BitQueue_t const at = in;
        std::uint8_t popped = 0;
        for (std::uint32_t bits = keyBits + aBits; bits > 0;) {
            auto const take = static_cast<std::uint8_t>(std::min<std::uint32_t>(bits, 32));
            in.pop_uintx(take, popped);
            bits -= take;
        }
        std::uint32_t const map = in.pop_uintx(static_cast<std::uint8_t>(mapBits), popped);
        Fail(popped == mapBits, __LINE__);
        in = at;
        auto const found = mMapRnumMap.find(map);
        if (found == mMapRnumMap.end()) {
            // The bits of a dropped record must still be consumed, or the next record would be
            // read from the wrong place.
            for (std::uint32_t bits = recordBits; bits > 0;) {
                auto const take = static_cast<std::uint8_t>(std::min<std::uint32_t>(bits, 32));
                in.pop_uintx(take, popped);
                Fail(popped == take, __LINE__);
                bits -= take;
            }
            // One note per old record, in order: its new number, or 0 for a dropped one until the
            // pass below fills it in.
            notes.push_back(0);
            continue;
        }
        // The fields before the map go over unchanged, the old map number is read and discarded,
        // the new one takes its place, and the rest follows unchanged.
        copy(keyBits + aBits);
        in.pop_uintx(static_cast<std::uint8_t>(mapBits), popped);
        out.append_value(found->second, newMap);
        copy(recordBits - keyBits - aBits - mapBits);
        notes.push_back(++kept);
        // At least two bytes stay in the buffer, so the last byte, which may be partly filled, is
        // not written before the next record has completed it.
        if (packed.size() > cWritePiece + 1) {
            WriteFileBytes(-1, packed.data(), cWritePiece);
            out.clear_lead_bytes(cWritePiece);
            ReportIfChanged(last);
        }
    }
    // An index entry may point one past the last record, so that position gets an answer too.
    notes.push_back(kept + 1);
    // A dropped record answers for the next kept one; those before the first kept one stay 0.
    auto const firstKept = std::find_if(notes.begin(), notes.end(), [](std::uint32_t v) { return v != 0; });
    // Runs backwards so that a zero takes the value already settled after it. For records kept,
    // dropped, kept, dropped the notes 1, 0, 2, 0, 3 become 1, 2, 2, 3, 3.
    for (auto at = notes.end() - 1; at != firstKept;) {
        --at;
        if (*at == 0) *at = *(at + 1);
    }
    std::uint64_t const bits = std::uint64_t{kept} * (recordBits + newMap - mapBits);
    out.pad_to_next_byte(true);
    if (!packed.empty()) WriteFileBytes(-1, packed.data(), static_cast<std::uint32_t>(packed.size()));
    auto const recordsSize = static_cast<std::uint32_t>(mOutPosition - start);
    // Checks the bytes written against the bits counted: three records of 98 bits make 294 bits,
    // which take 37 bytes.
    Fail(recordsSize == (bits + 7) / 8, __LINE__);
    mNewHdr.Set32(cPhones + 4, recordsSize);
    mNewHdr.Set32(cPhones + 8, recordBits + newMap - mapBits);
    // Just the map width in bits 24 to 29 changes; the other field widths are those of the source.
    mNewHdr.Set32(cPhones + 12, (f & ~(0x3Fu << 24)) | std::uint32_t{newMap} << 24);

    std::uint32_t const indexSize = mOldHdr.U32(cPhoneIndex + 4);
    mNewHdr.Set32(cPhoneIndex, static_cast<std::uint32_t>(mOutPosition));
    if (indexSize != 0) {
        std::uint32_t const r = mOldHdr.U32(cPhoneIndex + 8);
        Fail(r >= 1 && r <= 4 && indexSize % r == 0, __LINE__);
        Fail(fileSize >= 0 && indexSize <= static_cast<std::uint64_t>(fileSize), __LINE__);
        std::vector<std::uint8_t> index(indexSize);
        ReadFileBytes(mOldHdr.U32(cPhoneIndex), index.data(), indexSize);
        // The index keeps its size and order, and each number in it is replaced. A 0 names no
        // record and stays.
        for (std::uint32_t at = 0; at < indexSize; at += r) {
            std::uint32_t const v = LoadWidth(&index[at], r);
            if (v == 0) continue;
            Fail(v <= notes.size(), __LINE__);
            std::vector<std::uint8_t> value;
            // The new value is one more than the number of records kept before the old one, so it
            // is never larger than the old number and fits the same width.
            Put(value, notes[v - 1], r, __LINE__);
            std::copy(value.begin(), value.end(), index.begin() + at);
        }
        WriteFileBytes(-1, index.data(), indexSize);
        mNewHdr.Set32(cPhoneIndex + 4, indexSize);
        mNewHdr.Set32(cPhoneIndex + 8, r);
        mNewHdr.Set32(cPhoneIndex + 12, mOldHdr.U32(cPhoneIndex + 12));
    }
    return static_cast<std::uint32_t>(mOutPosition - start);
}

}  // namespace mdr

namespace mdr {

// With `mFeatExt`, the list of kept features lives just for these three steps, which share it, and
// is dropped afterwards. Otherwise the records are written in group order, not by old feature
// number, so that feature and group record have the same number.
void Trimmer_t::pack_v2_feature_tbls() {
    if (mFeatExt) {
        if (!mLists.featRnums) mLists.featRnums.emplace();
        pack_feat_tbl();
        pack_feat_ndx();
        std::uint32_t groups = 0, headers = 0;
        pack_feat_grp_and_hdr_tbls(groups, headers);
        mLists.featRnums.reset();
        return;
    }
    std::uint32_t const f = mOldHdr.U32(cFeatures + 10);
    std::uint32_t const r = mOldHdr.U16(cFeatures + 8);
    FeatureRecords_t records(*this, &mWorkArea, f, mMultiByteSort, mOldMapRnumSize, NewMapWidth(), mLblRefSize);
    auto const start = mOutPosition;
    // Opened before the early returns below, so the descriptors are set even when no feature is
    // written.
    for (std::size_t d : {cFeatures, cHeaders, cGroups, cExtras}) StartSection(d);
    // Neither a feature index nor a type-ordered list is built for the features of the first type alone.
    for (std::size_t d : {cFeatureIndex, cByType, cTypeOrdered}) {
        StartSection(d);
        mNewHdr.Set16(d + 8, 0);
        mNewHdr.Set32(d + 10, 0);
    }
    mNewHdr.Set16(cFeatures + 8, static_cast<std::uint16_t>(records.out.Size()));
    std::uint32_t flags = mNewHdr.U32(cFeatures + 10) & ~cAccelBits;
    mNewHdr.Set32(cFeatures + 10, flags);
    std::uint32_t const headers = mWorkArea.mdr.values.tables[MDB_MDR_FEAT_HEADERS].count;
    if (headers == 0) return;
    MDB_mdr_ufeat_hdr_type first{}, second{};
    Fail(MDB_mdr_get_feat_hdr_rec(&mWorkArea, &first, 1) == 0, __LINE__);
    // Headers are looked at from the first one on; if that is not type 1, nothing is written.
    if (first.type != 1) return;
    std::uint32_t const oldCount = mWorkArea.mdr.values.tables[MDB_MDR_FEATURES].count;
    // The first type's group records end where the second header's begin, or after the last record
    // when there is a single header.
    std::uint64_t end = std::uint64_t{oldCount} + 1;
    if (headers > 1) {
        Fail(MDB_mdr_get_feat_hdr_rec(&mWorkArea, &second, 2) == 0, __LINE__);
        end = second.first_grp;
    }
    mLists.featRnums.emplace();
    std::vector<std::uint32_t>& features = *mLists.featRnums;
    fetch_rnums(features, Rnums_t::features, 0);
    std::vector<std::uint32_t> groups;
    fetch_rnums(groups, Rnums_t::featuresByGroup, 0);
    if (!features.empty()) records.CheckLayout(r);
    // A group record names a feature under the top bit of its number's width, which a source without features, or
    // with more than a 32-bit number can tell apart, does not have.
    Fail(groups.empty() || (oldCount != 0 && GroupWidth(oldCount) <= 5), __LINE__);
    // For 100 source features the number has one byte and the mark is 0x80.
    std::uint32_t const oldMark = groups.empty() ? 0 : 1u << (8 * (GroupWidth(oldCount) - 1) - 1);
    // One per feature written.
    struct feat_grp_info_type {
        std::uint8_t subtype;
        std::uint32_t number;   // Bit 31 for a run's start.
        std::uint8_t extended;  // Bit 8 of the source's features flags.
    };
    std::vector<feat_grp_info_type> infos;
    std::uint8_t record[cMaxRecord] = {};
    std::uint8_t last = mProgressCb == nullptr ? 0 : GetCompletionPercentage(start);
    std::uint8_t previousSubtype = 0;
    std::uint32_t previousLabel = 0;
    // In group order: each group record names the feature written in its place.
    for (std::uint32_t g : groups) {
        if (g >= end) break;
        auto const n = static_cast<std::uint32_t>(infos.size() + 1);
        MDB_mdr_ufeat_grp_type group{};
        Fail(MDB_mdr_get_feat_grp_rec(&mWorkArea, &group, g) == 0, __LINE__);
        std::uint32_t const old = group.feat_ref & ~oldMark;
        std::uint32_t position = 0;
        // Checks that the group record names a kept feature; the new number is `n`, not the
        // position found here.
        Assert(find_old_rnum_idx(features, old, position), cFile, __LINE__);
        ReadFileBytes(mOldHdr.U32(cFeatures) + std::int64_t{old - 1} * r, record, r);
        MDB_mdr_ufeat_type feature{};
        Fail(MDB_mdr_get_feat_ex(&mWorkArea, &feature, old, false) == 0, __LINE__);
        // The flag byte takes the place of the label reference; an extras record is copied either way.
        records.Write(record, feature, old, n);
        bool const runStart = n == 1 || group.subtype != previousSubtype || feature.lbl != previousLabel;
        previousSubtype = group.subtype;
        previousLabel = feature.lbl;
        // The start of a run is kept in bit 31 for now, because the width of the final number, and
        // so the place of its mark, depends on how many features get written.
        infos.push_back({group.subtype, n | (runStart ? 0x80000000u : 0), static_cast<std::uint8_t>((f >> 8) & 1)});
        ReportIfChanged(last);
    }
    auto const count = static_cast<std::uint32_t>(infos.size());
    mNewHdr.Set32(cFeatures + 4, static_cast<std::uint32_t>(mOutPosition - start));
    if (count != 0) {
        if (!records.accel.entries.empty()) {
            records.accel.flags = get_acc_flags(static_cast<std::uint32_t>(features.size()), cKeyLength, cKeyLength);
            mAccTbls.push_back(records.accel);
            Fail(mAccTbls.size() <= 7, __LINE__);
            flags |= static_cast<std::uint32_t>(mAccTbls.size()) << 5;
            mNewHdr.Set32(cFeatures + 10, flags);
        }
        // One header of type group 1, then a group record for each feature written.
        std::uint32_t const w = BytesOf(count);
        std::vector<std::uint8_t> bytes;
        StartSection(cHeaders);
        bytes.push_back(1);
        Put(bytes, 1, w, __LINE__);
        WriteFileBytes(-1, bytes.data(), w + 1);
        mNewHdr.Set32(cHeaders + 4, w + 1);
        mNewHdr.Set16(cHeaders + 8, static_cast<std::uint16_t>(w + 1));
        // Twice the count leaves room for the mark in the top bit: 100 features give one byte and
        // a mark of 0x80, 200 give two bytes and 0x8000.
        std::uint32_t const v = BytesOf(2ull * count);
        std::uint32_t const mark = 1u << (8 * v - 1);
        StartSection(cGroups);
        for (feat_grp_info_type const& info : infos) {
            bytes.clear();
            bytes.push_back(info.subtype);
            // Moves the run start from bit 31 to the top bit of the width now known.
            Put(bytes, (info.number & 0x7FFFFFFF) | ((info.number & 0x80000000u) ? mark : 0), v, __LINE__);
            WriteFileBytes(-1, bytes.data(), v + 1);
            flist_info_type const type = set_flist_entry(1, info.subtype, info.extended != 0);
            Assert(std::get<0>(type) != 255, cFile, __LINE__);
            mFlistInfo.insert(type);
        }
        mNewHdr.Set32(cGroups + 4, count * (v + 1));
        // The extras numbers were given out while the features were written, so their records
        // follow in that same order.
        pack_feat_extras(records.extras);
    }
    mLists.featRnums.reset();
}

}  // namespace mdr
