// The streets and street localities of the kept maps, and the sparse index into the streets.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "MDR_Bytes.h"
#include "MDR_Trimmer.h"
#include "index/MDB_MdrLabels.h"
#include "index/MDB_MdrOpen.h"

namespace {

constexpr char const* cFile = "libs/MDR/impl/MDR_Streets.cpp";

// The argument is the condition that must hold, so true is the passing case; callers pass their
// own line so that the check names the place that called it.
void Fail(bool ok, unsigned short line) {
    mdr::Check(ok, cFile, line);
}

// Byte offsets of descriptors in the map header. Each has the table position at +0, its size in
// bytes at +4, a 16-bit record size at +8 and 32-bit flags at +10, 14 bytes together, so 113 is
// followed directly by 127, and 286 by 300 and 314.
constexpr std::size_t cStreets = 113;
constexpr std::size_t cStreetIndex = 127;
constexpr std::size_t cCityLocalities = 286;
constexpr std::size_t cStateLocalities = 300;
constexpr std::size_t cCountryLocalities = 314;
constexpr std::uint32_t cBodyOption = 0x800006;
constexpr std::uint32_t cPrefixOption = 0x820004;
constexpr std::uint32_t cSuffixOption = 0x840004;
constexpr std::uint16_t cNameBuffer = 151;
// The label offset takes the low 22 bits and the run mark bit 23, so both fit in the 3 bytes that
// a record has for its label.
constexpr std::uint32_t cLabelBits = 0x3FFFFF;
constexpr std::uint32_t cRunStart = 0x800000;
// The largest 32-bit value, so `kept[j] >= boundary` stays false for ordinary record numbers and
// std::min prefers a real boundary.
constexpr std::uint32_t cNoBoundary = 0xFFFFFFFF;
constexpr std::uint32_t cKeyLength = 4;
constexpr std::uint32_t cWholeString = 0xFFFFFFFF;

// Where a table's flags keep the name-start mark, the body-flags width and the prefix bits, and its accelerator.
struct StreetTable_t {
    std::size_t descriptor;
    // The accelerator field is three bits wide: a shift of 13 puts the table number in bits 13 to
    // 15 of the flags.
    std::uint32_t nameStartBit, widthShift, accelShift;  // An accelerator shift of 0: the table gets none.
};

StreetTable_t TableOf(mdr::Rnums_t kind) {
    switch (kind) {
        case mdr::Rnums_t::streets: return {cStreets, 5, 6, 2};
        case mdr::Rnums_t::cityLocalities: return {cCityLocalities, 2, 3, 0};
        case mdr::Rnums_t::stateLocalities: return {cStateLocalities, 2, 3, 13};
        case mdr::Rnums_t::countryLocalities: return {cCountryLocalities, 2, 3, 18};
        default: Fail(false, __LINE__);
    }
    return {};
}

// The first non-zero entry from position 1 on, and its position; no boundary when there is none.
std::pair<std::uint32_t, std::size_t> FirstBoundary(std::vector<std::uint32_t> const& firsts) {
    // Zero marks a region without records. For {0, 0, 7, 9} the result is boundary 7 at position
    // 2.
    for (std::size_t k = 1; k < firsts.size(); ++k) {
        if (firsts[k] != 0) return {firsts[k], k};
    }
    return {cNoBoundary, firsts.size()};
}

// Compares at level 0, coarser than the 255 of ltstr_lvls: bodies that are distinct keys in an
// ordered set can still belong to one group here.
bool PrimaryDiffers(MDB_srt_wa_type const* table, std::string const& a, std::string const& b) {
    return mdb_chr_strncmp_lvls(table, a.c_str(), b.c_str(), cWholeString, 0) != 0;
}

// The position of `value` in the ordered set.
template <typename Set_t>
std::uint32_t IndexIn(Set_t const& set, typename Set_t::key_type const& value) {
    // The value must be in the set; a missing one would give the set's size, which is no valid
    // position. The walk is linear, since these iterators can't jump.
    return static_cast<std::uint32_t>(std::distance(set.begin(), set.find(value)));
}

}  // namespace

namespace mdr {

// The order behind the sets that number bodies, prefixes and suffixes. Two strings that compare
// equal here share one number. Without a sort table the order is by plain bytes.
bool Trimmer_t::ltstr_lvls::operator()(std::string const& a, std::string const& b) const {
    if (table == nullptr) return std::strcmp(a.c_str(), b.c_str()) < 0;
    return mdb_chr_strncmp_lvls(table, a.c_str(), b.c_str(), cWholeString, 255) < 0;
}

// Returns 0 on success, as callers check; a kind without street records gives 1 and leaves `out`
// untouched.
int Trimmer_t::get_lloc_rec(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out, std::uint32_t rnum, Rnums_t kind) {
    switch (kind) {
        case Rnums_t::streets: return MDB_mdr_get_street(wa, out, rnum);
        case Rnums_t::cityLocalities: return MDB_mdr_get_city_lloc(wa, out, rnum);
        case Rnums_t::stateLocalities: return MDB_mdr_get_state_lloc(wa, out, rnum);
        case Rnums_t::countryLocalities: return MDB_mdr_get_cntry_lloc(wa, out, rnum);
        default: return 1;
    }
}

void Trimmer_t::StreetParts(MDB_mdr_ustreet_type const& street, std::string& body, std::string& prefix,
                            std::string& suffix) {
    char name[cNameBuffer] = {};
    // The three calls share one buffer, so each text is copied out before the next call overwrites
    // it.
    auto const part = [&](std::uint32_t options, std::string& text, unsigned short line) {
        Fail(MDB_mdr_get_lbl(&mWorkArea, &street, MDB_MDR_LBL_BODY, name, cNameBuffer, options) == 0, line);
        text = name;
    };
    part(cBodyOption, body, __LINE__);
    part(cPrefixOption, prefix, __LINE__);
    part(cSuffixOption, suffix, __LINE__);
}

// Finds the largest number of distinct prefixes, and of suffixes, that any single body has, and
// sizes a field that can hold a position in both sets plus one mark bit. Returns 1, with both
// outputs 0, if that takes more than 32 bits. The grouping matches that of PackStreetRecords,
// which later stores those positions.
int Trimmer_t::GetBodyFlagsFieldSize(std::uint32_t& width, std::uint32_t& prefixBits) {
    width = prefixBits = 0;
    std::vector<std::uint32_t> kept;
    fetch_rnums(kept, Rnums_t::streets, 0);
    ltstr_lvls const less(&mWorkArea.srt);
    using Names_t = std::set<std::string, ltstr_lvls>;
    std::map<std::string, std::pair<Names_t, Names_t>, ltstr_lvls> group(less);
    std::size_t prefixes = 0, suffixes = 0;
    std::string body, prefix, suffix, lastBody;
    std::uint32_t lastLabel = 0;
    // Runs one step past the last street, so that the closing group is counted by the same code as
    // the others.
    for (std::size_t j = 0; j <= kept.size(); ++j) {
        bool const final = j == kept.size();
        if (!final) {
            MDB_mdr_ustreet_type street{};
            Fail(MDB_mdr_get_street(&mWorkArea, &street, kept[j]) == 0, __LINE__);
            // One name in several maps: its parts count once.
            if (j != 0 && street.lbl == lastLabel) continue;
            lastLabel = street.lbl;
            StreetParts(street, body, prefix, suffix);
        }
        // Bodies equal at the primary level form one group; within it the map still keeps each
        // distinct body apart. This relies on streets arriving in name order.
        if (final || (!group.empty() && PrimaryDiffers(&mWorkArea.srt, body, lastBody))) {
            for (auto const& [name, parts] : group) {
                prefixes = std::max(prefixes, parts.first.size());
                suffixes = std::max(suffixes, parts.second.size());
            }
            group.clear();
        }
        if (final) break;
        // The sets are built with `less` so that they count parts under the same sort table that
        // later numbers them. An empty prefix or suffix is a member too and counts as one.
        auto& parts = group.try_emplace(body, Names_t(less), Names_t(less)).first->second;
        parts.first.insert(prefix);
        parts.second.insert(suffix);
        lastBody = body;
    }
    // The counts are zero only when no street is kept; the total is then 1 bit and the width 1
    // byte.
    std::uint32_t const p = prefixes == 0 ? 0 : BitsOf(prefixes);
    std::uint32_t const s = suffixes == 0 ? 0 : BitsOf(suffixes);
    // The extra bit is the first-of-body mark in bit 0. With 3 prefix and 4 suffix bits the total
    // is 8 and fits one byte; one more suffix bit makes it two bytes.
    std::uint32_t const total = p + s + 1;
    if (total > 32) return 1;
    prefixBits = p;
    width = (total + 7) / 8;
    return 0;
}

// Writes the records one after another and returns their size in bytes, 0 for an empty list. The
// name-start bit is read from the new header, so the street flags there must be set before the
// first call.
std::uint32_t Trimmer_t::write_addr_lloc_records(std::vector<pckd_add_llctn_type> const& records, std::int64_t position,
                                                 std::uint32_t width) {
    bool const nameStart = mNewHdr.U32(cStreets + 10) & 0x20;
    std::uint32_t const mapWidth = NewMapWidth();
    // The record holds exactly its fields, so no byte of it is left over from an earlier record.
    std::uint32_t const size = mapWidth + 3 + (nameStart ? 1 : 0) + width;
    std::vector<std::uint8_t> out;
    auto const put = [&](std::uint64_t value, std::uint32_t bytes) { PutWidth(out, value, bytes, cFile, __LINE__); };
    std::uint32_t written = 0;
    for (pckd_add_llctn_type const& r : records) {
        out.clear();
        put(r.map_rnum, mapWidth);
        put(r.lbl, 3);
        if (nameStart) put(r.name_start, 1);
        put(r.body_flags, width);
        WriteFileBytes(position, out.data(), size);
        // Just the first record is placed explicitly; -1 lets the following ones continue where
        // the last write ended.
        position = -1;
        written += size;
    }
    return written;
}

// Writes one table and its descriptor. The streets must be packed before the localities, which by
// default take their body-flags width and prefix bits from the new street flags, and before the
// name index, which uses the street list filled here.
std::uint32_t Trimmer_t::pack_addr_lloc_tbl(Rnums_t kind) {
    StreetTable_t const t = TableOf(kind);
    Fail(mLists.regionAccCounts.has_value(), __LINE__);
    // Cleared on each call, so the counts describe the table packed last and must be used before
    // the next one is packed.
    mLists.regionAccCounts->clear();
    std::uint32_t const oldStreetFlags = mOldHdr.U32(cStreets + 10);
    // Consecutive streets with one index label are one name: the trimmer needs that label to tell names apart.
    Fail((oldStreetFlags & 1) != 0, __LINE__);
    bool const nameStart = oldStreetFlags & 0x20;
    mNewHdr.Set32(t.descriptor, static_cast<std::uint32_t>(mOutPosition));
    // Size 0 comes first, so that the early returns below leave the descriptor of an empty table.
    mNewHdr.Set32(t.descriptor + 4, 0);
    std::uint32_t const mapWidth = NewMapWidth();
    if (kind == Rnums_t::streets) {
        if (mV2) return 0;
        Fail(mLists.streetRnums.has_value(), __LINE__);
        mLists.streetRnums->clear();
        fetch_rnums(*mLists.streetRnums, Rnums_t::streets, 0);
        // Clears the accelerator number in bits 2 to 4. PackStreetRecords adds a new one with OR,
        // which would mix with an old number left there.
        std::uint32_t flags = (mNewHdr.U32(cStreets + 10) | 0x2) & ~0x1Cu;
        // A non-zero width means that the old streets already have body flags; their layout is
        // then reused, and otherwise it is computed from the names.
        bool const carries = ((oldStreetFlags >> 6) & 7) != 0;
        std::uint32_t width = (oldStreetFlags >> 6) & 7;
        std::uint32_t prefixBits = (oldStreetFlags >> 9) & 0x1F;
        if (!carries) {
            Fail(GetBodyFlagsFieldSize(width, prefixBits) == 0, __LINE__);
            // Replaces bits 6 to 13: three for the width, five for the prefix bits. Width 2 with 3
            // prefix bits gives 0x80 | 0x600 = 0x680. The 32-bit limit on the field keeps the
            // width at 4 or less and the prefix bits below 32, so both fit.
            flags = (flags & ~0x3FC0u) | width << 6 | prefixBits << 9;
        }
        mNewHdr.Set16(cStreets + 8, static_cast<std::uint16_t>(mapWidth + 3 + (nameStart ? 1 : 0) + width));
        // Must be stored before packing: the record writer reads these flags, and the packer adds
        // the accelerator number to them.
        mNewHdr.Set32(cStreets + 10, flags);
        std::uint32_t const bytes =
            PackStreetRecords(kind, *mLists.streetRnums, cNoBoundary, 0, carries, false, width, prefixBits);
        mNewHdr.Set32(cStreets + 4, bytes);
        return bytes;
    }
    if ((kind == Rnums_t::stateLocalities && mNoStates) || (kind == Rnums_t::countryLocalities && mNoCountries)) {
        return 0;
    }
    std::uint32_t const old = mOldHdr.U32(t.descriptor + 10);
    bool const city = kind == Rnums_t::cityLocalities;
    // City references into the state or country localities are not street references.
    if (city) Fail(!((old & 0x20000) && !(old & 0x40000)), __LINE__);
    bool const carries = ((old >> 3) & 7) != 0;
    // In such a table a record names a street record instead of holding the data itself. The
    // table's own body flags take precedence over this.
    bool const references = !carries && (old & (city ? 0x800 : 0x1000));
    std::uint32_t flags = mNewHdr.U32(t.descriptor + 10);
    // The references are resolved and full records written, so the reference bit must not survive
    // in the new flags.
    if (references) flags = city ? 0 : (old & 0x800);
    flags |= 0x2;
    // A shift of 0 means no such field; without the test, bits 0 to 2 would be wiped, including
    // the 0x2 just set.
    if (t.accelShift != 0) flags &= ~(7u << t.accelShift);
    // A reference to the member, so a list fetched below stays there for later users.
    std::optional<std::vector<std::uint32_t>>& list = kind == Rnums_t::cityLocalities    ? mLists.cityLlocRnums
                                                      : kind == Rnums_t::stateLocalities ? mLists.stateLlocRnums
                                                                                         : mLists.cntryLlocRnums;
    Fail(list.has_value(), __LINE__);
    if (list->empty()) fetch_rnums(*list, kind, 0);
    if (list->empty()) {
        mNewHdr.Set32(t.descriptor + 10, flags);
        return 0;
    }
    Fail(mLists.firstLlocRnums.has_value(), __LINE__);
    std::vector<std::uint32_t> const& firsts = *mLists.firstLlocRnums;
    if (city) Assert(!firsts.empty(), cFile, __LINE__);
    std::uint32_t boundary = FirstBoundary(firsts).first;
    if (kind == Rnums_t::countryLocalities && mLists.firstLlocRnums2 && !mLists.firstLlocRnums2->empty()) {
        // Both lists are indexed by the same region position, so their sizes must agree.
        Assert(mLists.firstLlocRnums2->size() == firsts.size(), cFile, __LINE__);
        boundary = std::min(boundary, FirstBoundary(*mLists.firstLlocRnums2).first);
    }
    std::uint32_t const streetFlags = mNewHdr.U32(cStreets + 10);
    std::uint32_t width = (streetFlags >> 6) & 7;
    std::uint32_t prefixBits = (streetFlags >> 9) & 0x1F;
    if (carries) {
        width = (old >> 3) & 7;
        prefixBits = (old >> 6) & 0x1F;
    } else if (references) {
        // Referenced records are read from the old street table, so their parts follow its layout,
        // not the new one. That table must have the field, hence the check.
        width = (oldStreetFlags >> 6) & 7;
        prefixBits = (oldStreetFlags >> 9) & 0x1F;
        Fail(width != 0, __LINE__);
    }
    // Replaces bits 2 to 10: the name-start mark, three width bits and five prefix bits. Width 2,
    // 3 prefix bits and the mark give 0x10 | 0xC0 | 0x4 = 0xD4.
    flags = (flags & ~0x7FCu) | width << 3 | prefixBits << 6 | (nameStart ? 0x4 : 0);
    // The record size is that of the fields written, which is the street record size unless the table's own
    // body-flags field is narrower or wider.
    std::uint32_t const size = mapWidth + 3 + (nameStart ? 1 : 0) + width;
    mNewHdr.Set16(t.descriptor + 8, static_cast<std::uint16_t>(size));
    mNewHdr.Set32(t.descriptor + 10, flags);
    std::uint32_t const bytes = PackStreetRecords(kind, *list, boundary, FirstBoundary(firsts).second,
                                                  carries || references, references, width, prefixBits);
    mNewHdr.Set32(t.descriptor + 4, bytes);
    return bytes;
}

// Walks the kept records in order and writes them in batches, one for each run of matching bodies
// within a region. With `prior` the body flags are reassembled from the parts stored in the old
// record; otherwise a whole group is collected first, because its numbers depend on all its
// members. Returns the bytes written.
std::uint32_t Trimmer_t::PackStreetRecords(Rnums_t kind, std::vector<std::uint32_t> const& kept, std::uint32_t boundary,
                                           std::size_t regionPos, bool prior, bool references, std::uint32_t width,
                                           std::uint32_t prefixBits) {
    StreetTable_t const t = TableOf(kind);
    MDB_srt_wa_type const* const srt = &mWorkArea.srt;
    // Streets have no regions; the empty list lets the reference bind without a copy.
    static std::vector<std::uint32_t> const cNoRegions;
    std::vector<std::uint32_t> const& firsts = kind == Rnums_t::streets ? cNoRegions : *mLists.firstLlocRnums;
    std::vector<std::uint32_t> const* seconds =
        kind == Rnums_t::countryLocalities && mLists.firstLlocRnums2 && !mLists.firstLlocRnums2->empty()
            ? &*mLists.firstLlocRnums2
            : nullptr;
    bool const nameStart = mOldHdr.U32(cStreets + 10) & 0x20;
    // Needs 64 bits: for width 4 the limit is 2^32. For width 1 it is 256.
    std::uint64_t const fieldLimit = std::uint64_t{1} << (8 * width);
    bool const accelerate = !mMultiByteSort && !mV2 && t.accelShift != 0;
    std::vector<std::uint32_t>& regionCounts = *mLists.regionAccCounts;
    pckd_acc_tbl_t table{.flags = 0, .second = 0, .kind = 255, .entries = {}};
    std::uint32_t regionEntries = 0;
    struct Member_t {
        pckd_add_llctn_type record;
        std::string body, prefix, suffix;
    };
    std::vector<Member_t> group;
    std::vector<pckd_add_llctn_type> records;
    std::string lastBody;
    std::uint32_t lastLabel = 0;
    std::uint8_t lastNameStart = 0;
    auto const start = static_cast<std::uint32_t>(mOutPosition);
    std::int64_t at = start;
    std::uint8_t last = 0;
    ltstr_lvls const less(srt);
    for (std::size_t j = 0; j <= kept.size(); ++j) {
        bool const final = j == kept.size();
        Member_t m;
        MDB_mdr_ustreet_type s{};
        bool newRegion = false;
        if (!final) {
            Fail(get_lloc_rec(&mWorkArea, &s, kept[j], kind) == 0, __LINE__);
            // Overwrites `s` with the street it refers to; map, label and parts then come from
            // that street, while the order and regions still follow kept[j].
            if (references) Fail(get_lloc_rec(&mWorkArea, &s, s.ref_rnum, Rnums_t::streets) == 0, __LINE__);
            // With >= a region also starts when the kept numbers step over the boundary without
            // hitting it.
            newRegion = kept[j] >= boundary;
            m.record.map_rnum = NewMapNumber(s.map_rnum);
            m.record.lbl = s.lbl_offset & cLabelBits;
            std::uint8_t const ns = nameStart ? s.prefix_len : 0;
            // Marks the start of a run of one name: labels 7, 7, 8 in one region with equal name
            // starts set the bit on the first and third record.
            if (j == 0 || s.lbl != lastLabel || ns != lastNameStart || newRegion) m.record.lbl |= cRunStart;
            m.record.name_start = ns;
            lastNameStart = ns;
            lastLabel = s.lbl;
            if (prior) {
                char name[cNameBuffer] = {};
                Fail(MDB_mdr_get_lbl(&mWorkArea, &s, MDB_MDR_LBL_BODY, name, cNameBuffer, cBodyOption) == 0, __LINE__);
                m.body = name;
            } else {
                StreetParts(s, m.body, m.prefix, m.suffix);
            }
            if (accelerate) {
                // Closes the count of the region just left. The first record has none to close,
                // and the last region is counted after the loop.
                if (newRegion && j != 0) {
                    regionCounts.push_back(regionEntries);
                    regionEntries = 0;
                }
                char const* lastKey =
                    table.entries.empty() ? "" : reinterpret_cast<char const*>(table.entries.back().key.data());
                // One entry covers neighbouring bodies whose first four characters match: "Main"
                // and "Maine" share one, "Maple" opens the next. The first record is forced, since
                // an empty body would match the empty key.
                if (j == 0 || newRegion || mdb_chr_strncmp_lvls(srt, m.body.c_str(), lastKey, cKeyLength, 0) != 0) {
                    pckd_acc_type entry;
                    // Shorter bodies are padded with zeros; longer ones leave the key without a
                    // terminator, which is why keys are compared with a length.
                    std::strncpy(reinterpret_cast<char*>(entry.key.data()), m.body.c_str(), cKeyLength);
                    entry.record = static_cast<std::uint32_t>(j + 1);
                    table.entries.push_back(entry);
                    ++regionEntries;
                }
            }
        }
        // Stored parts are reused per exact body, so the comparison is by bytes there; newly
        // numbered groups join all bodies equal at the primary level.
        bool const differs = prior ? m.body != lastBody : PrimaryDiffers(srt, m.body, lastBody);
        // Moves to the next region that has records. Zero entries are passed as well, being below
        // any record number: with firsts {0, 1, 0, 9}, position 1 and record 1, the position ends
        // at 3 and the boundary becomes 9.
        if (newRegion) {
            std::size_t const before = regionPos;
            while (regionPos < firsts.size() && firsts[regionPos] <= kept[j]) ++regionPos;
            boundary = regionPos < firsts.size() ? firsts[regionPos] : cNoBoundary;
            if (prior && seconds != nullptr) {
                for (std::size_t k = before + 1; k < seconds->size(); ++k) {
                    if ((*seconds)[k] == 0) continue;
                    boundary = std::min(boundary, (*seconds)[k]);
                    break;
                }
            }
        }
        if (final || newRegion || (j != 0 && differs)) {
            if (!prior && !group.empty()) {
                using Names_t = std::set<std::string, ltstr_lvls>;
                // All members must be entered before any is numbered, since a later name can shift
                // the positions of earlier ones.
                std::map<std::string, std::pair<Names_t, Names_t>, ltstr_lvls> bodies(less);
                for (Member_t const& g : group) {
                    auto& parts = bodies.try_emplace(g.body, Names_t(less), Names_t(less)).first->second;
                    parts.first.insert(g.prefix);
                    parts.second.insert(g.suffix);
                }
                for (Member_t& g : group) {
                    auto const& parts = bodies.at(g.body);
                    std::uint64_t const p = IndexIn(parts.first, g.prefix), x = IndexIn(parts.second, g.suffix);
                    // Without prefix bits a non-zero prefix position would run into the suffix
                    // position.
                    Fail(prefixBits != 0 || p == 0, __LINE__);
                    // Bit 0 stays free for the mark set below. Prefix position 1 and suffix
                    // position 3 with 2 prefix bits give (1 | 12) << 1 = 26.
                    std::uint64_t const flags = (p | x << prefixBits) << 1;
                    Fail(flags < fieldLimit, __LINE__);
                    g.record.body_flags = static_cast<std::uint32_t>(flags);
                    g.record.body_ndx = IndexIn(bodies, g.body);
                }
                // Brings records of one body together; a stable sort keeps the table order among
                // them.
                std::stable_sort(group.begin(), group.end(), [](Member_t const& a, Member_t const& b) {
                    return a.record.body_ndx < b.record.body_ndx;
                });
                for (std::size_t k = 0; k < group.size(); ++k) {
                    // Set after sorting, because only then is it known which record comes first
                    // for its body.
                    if (k == 0 || group[k].record.body_ndx != group[k - 1].record.body_ndx) {
                        group[k].record.body_flags |= 1;
                    }
                    records.push_back(group[k].record);
                }
                group.clear();
            }
            if (!records.empty()) {
                write_addr_lloc_records(records, at, width);
                at = -1;
                records.clear();
                ReportIfChanged(last);
            }
        }
        if (final) break;
        // Must precede the move into the group, which takes the string out of `m`.
        lastBody = m.body;
        if (prior) {
            // The batch was flushed when the body or region changed, so an empty list means that
            // this record opens a new body.
            bool const first = records.empty();
            if (first) m.record.lbl |= cRunStart;
            Fail(prefixBits != 0 || s.low_part == 0, __LINE__);
            // Same layout as for newly numbered groups: low part 1 and high part 3 with 2 prefix
            // bits give 1 | 2 | 24 = 27 for the first record.
            std::uint64_t const flags =
                (first ? 1u : 0u) | std::uint64_t{s.low_part} << 1 | std::uint64_t{s.high_part} << (prefixBits + 1);
            Fail(flags < fieldLimit, __LINE__);
            m.record.body_flags = static_cast<std::uint32_t>(flags);
            records.push_back(m.record);
        } else {
            group.push_back(std::move(m));
        }
    }
    if (!table.entries.empty()) {
        table.flags = get_acc_flags(static_cast<std::uint32_t>(kept.size()), cKeyLength, cKeyLength);
        mAccTbls.push_back(table);
        // The table number has three bits in the flags, and 0 there stands for no accelerator,
        // which leaves 1 to 7.
        Fail(mAccTbls.size() <= 7, __LINE__);
        regionCounts.push_back(regionEntries);
        std::uint32_t const flags = mNewHdr.U32(t.descriptor + 10);
        mNewHdr.Set32(t.descriptor + 10, flags | static_cast<std::uint32_t>(mAccTbls.size()) << t.accelShift);
    }
    return static_cast<std::uint32_t>(mOutPosition - start);
}

// Needs the street list that packing the streets filled. An empty old index still gets its section
// started.
std::uint32_t Trimmer_t::pack_addr_lloc_ndx() {
    std::uint32_t const size = mOldHdr.U32(cStreetIndex + 4);
    StartSection(cStreetIndex);
    if (size == 0) return 0;
    Fail(mLists.streetRnums.has_value(), __LINE__);
    return pack_name_ndx(cStreetIndex, *mLists.streetRnums);
}

// Thins the old index to suit the kept streets. It walks the old entries and writes one whenever
// enough kept streets have passed since the last, with its key unchanged and its record number
// translated. This needs ascending numbers in both `kept` and the old index.
std::uint32_t Trimmer_t::pack_name_ndx(std::size_t d, std::vector<std::uint32_t> const& kept) {
    Header_t const& h = mOldHdr;
    std::uint32_t const size = h.U32(d + 4);
    std::uint32_t const r = h.U16(d + 8);
    std::uint32_t const f = h.U32(d + 10);
    std::uint32_t const k = (f >> 8) & 0xFF;
    auto const start = static_cast<std::uint32_t>(mOutPosition);
    mNewHdr.Set32(d, start);
    mNewHdr.Set32(d + 4, 0);
    if (size == 0) return 0;
    // A key and an old record number of 1 to 4 bytes.
    Fail(r > k && r - k <= 4, __LINE__);
    std::uint32_t const oldWidth = r - k;
    std::uint8_t width = 0;
    Fail(mdb_mdr_get_rnum_fld_sz(static_cast<std::uint32_t>(kept.size()), &width) == 0, __LINE__);
    mNewHdr.Set16(d + 8, static_cast<std::uint16_t>(k + width));
    // The low byte of the flags counts the interval in units of 1024 records. A value of 1 gives a
    // threshold of 921, so at least 922 kept streets must lie between entries.
    std::uint64_t const interval = std::uint64_t{f & 0xFF} * 1024;
    std::uint64_t const threshold =
        std::min<std::uint64_t>(static_cast<std::uint64_t>(0.9 * double(interval)), 0xFFFFFFFF);
    std::uint32_t const count = size / r;
    std::vector<std::uint8_t> first(r), record(r), out;
    ReadFileBytes(h.U32(d), first.data(), r);
    // Appends the key and then the number, low byte first: 0x1234 in two bytes is 34 12. The width
    // was chosen for kept.size(), the largest number passed.
    auto const write = [&](std::vector<std::uint8_t> const& source, std::uint32_t number) {
        out.assign(source.begin(), source.begin() + k);
        for (std::uint32_t b = 0; b < width; ++b) out.push_back(static_cast<std::uint8_t>(number >> (8 * b)));
        WriteFileBytes(-1, out.data(), static_cast<std::uint32_t>(out.size()));
    };
    std::size_t cursor = 0;
    // Counts kept streets since the last written entry; skipped entries don't reset it, so thin
    // stretches add up.
    std::uint64_t total = 0;
    bool written = false;
    // Starts at 2 because the first entry was read above, and later reads continue from there.
    for (std::uint32_t n = 2; n <= count && cursor < kept.size(); ++n) {
        ReadFileBytes(-1, record.data(), r);
        std::uint32_t const old = LoadWidth(record.data() + k, oldWidth);
        // Leaves the cursor at the first kept street not below the old number. With kept {3, 5, 9}
        // and old number 6 it stops at 2, so the new number, counted from 1, is 3.
        for (; cursor < kept.size() && kept[cursor] < old; ++cursor) ++total;
        if (total > threshold && cursor < kept.size()) {
            // The first entry is held back until a second is due, so a street list too short for
            // two entries gets an empty index.
            if (!written) write(first, 1);
            written = true;
            write(record, static_cast<std::uint32_t>(cursor + 1));
            total = 0;
        }
    }
    auto const bytes = static_cast<std::uint32_t>(mOutPosition - start);
    mNewHdr.Set32(d + 4, bytes);
    return bytes;
}

}  // namespace mdr
