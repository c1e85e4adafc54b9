// Cuts a family's search index down to the maps that go to a receiver, and estimates the size of the result.
//
// The trimmer reads the source through the reader's work area that it is built over, and rebuilds every section that
// holds records of maps with the records of the kept maps, renumbered in the order of their old numbers. Which old
// records a kept map owns comes from the map's record-number block, named by its record in the maps section. The
// sections that do not depend on the maps are copied; the rest is dropped. A trimmer serves one output: the tables
// that a run gathers are not reset.
#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "MDR_Errors.h"
#include "core/MDB_Collation.h"
#include "index/MDB_MdrJapan.h"
#include "index/MDB_MdrRecords.h"
#include "index/MDB_MdrWorkArea.h"

namespace mdr {

using ProgressCallback_t = bool (*)(unsigned char percent, void* context);

// Opens `stream` on `path`, given as UTF-8 bytes in wide characters or as code points.
void OpenStdFstream(std::fstream& stream, std::wstring const& path, std::ios_base::openmode mode);

// The index header as the trimmer writes it: 668 bytes, little-endian, laid out as docs/map-format.md gives.
struct Header_t {
    static constexpr std::size_t cSize = 668;
    std::array<std::uint8_t, cSize> bytes{};

    std::uint8_t U8(std::size_t at) const { return bytes[at]; }
    std::uint16_t U16(std::size_t at) const;
    std::uint32_t U32(std::size_t at) const;
    void Set8(std::size_t at, std::uint8_t value) { bytes[at] = value; }
    void Set16(std::size_t at, std::uint16_t value);
    void Set32(std::size_t at, std::uint32_t value);
    void Clear(std::size_t at, std::size_t length);
};

// A reader of bits, least significant first, over whole bytes and then `extraBits` bits of one more byte.
class BitQueue_t {
public:
    struct BitAddr_t {
        std::uint32_t byte = 0;  // In the output file.
        std::uint8_t bit = 0;    // 0 to 7.
    };

    BitQueue_t(void const* data, std::uint32_t bytes, std::uint8_t extraBits);
    void reset() { mByte = mBit = 0; }
    bool end() const { return mByte == mBytes && mBit >= mExtraBits; }
    // Up to `bits` (at most 32) bits, fewer only at the end; `popped` gets how many were taken.
    std::uint32_t pop_uintx(std::uint8_t bits, std::uint8_t& popped);

private:
    std::uint8_t const* mData;
    std::uint32_t mBytes;
    std::uint8_t mExtraBits;
    std::uint32_t mByte = 0;
    std::uint8_t mBit = 0;
};

// The kinds of record-number lists of a map's block.
enum class Rnums_t : std::uint8_t {
    features,
    featuresByGroup,
    streets,
    cities,
    postcodes,
    cityLocalities,
    stateLocalities,
    countryLocalities,  // From both blocks.
    postcodeFinders,
};

class Trimmer_t {
public:
    // The work area must hold an open index; it stays the caller's, and the trimmer reads through a copy of it.
    explicit Trimmer_t(MDB_mdr_work_area_type& wa);
    Trimmer_t(Trimmer_t const&) = delete;
    Trimmer_t& operator=(Trimmer_t const&) = delete;

    // The estimated bytes of the index trimmed to `mapIds`, at most 0xFFFFFFFF. Reads the source, writes nothing.
    std::uint32_t EstimateSize(std::vector<std::uint32_t> const& mapIds);

    // One kept map: its old record number (from 1) and its record-number blocks as read, the first cut at 70 bytes,
    // the second at 10 (zero without second blocks).
    struct rnm_info_type {
        std::uint32_t old_map = 0;
        std::uint32_t position = 0;
        std::array<std::uint8_t, 70> block{};
        std::uint32_t Offset(Rnums_t kind) const;
        std::uint32_t Count(Rnums_t kind) const;
    };
    struct rnm2_info_type {
        std::uint32_t position = 0;
        std::array<std::uint8_t, 10> block{};
        std::uint32_t Offset() const;
        std::uint32_t Count() const;
    };
    // An accelerator entry: a key, zero-filled after its length, and the record where names with it start.
    struct pckd_acc_type {
        std::array<std::uint8_t, 16> key{};
        std::uint32_t record = 0;
    };
    // An accelerator table as a packer builds it. Kinds 6 and 7 have entries of the sizes of the spelled regions
    // whose blocks they follow; the others have fixed-size entries, as their flags word gives them.
    struct pckd_acc_tbl_t {
        std::uint16_t flags = 0;
        std::uint16_t second = 0;
        std::uint8_t kind = 0;
        std::vector<pckd_acc_type> entries;
    };
    // A kept spelled state or country of the second form, in the order of the old spelled section; its position
    // there, from 1, is its new number. Old numbers and references are the source's, new ones the output's; a range
    // is its first record and its count, 0 and 0 for none.
    struct v2_sc_spell_type {
        std::uint32_t old_spl_rnum = 0;
        std::uint32_t state_lbl = 0;  // All ones for a country.
        std::uint32_t cntry_lbl = 0;
        std::uint32_t lloc_start = 0, lloc_cnt = 0;    // Its state or country localities.
        std::uint32_t lloc2_start = 0, lloc2_cnt = 0;  // A country's second localities.
        std::uint32_t new_lloc_start = 0, new_lloc_cnt = 0;
        std::uint32_t new_lloc2_start = 0, new_lloc2_cnt = 0;
        // Its block of street-name keys in the spelled data: key length (0 for no block), bytes of a key's index and
        // the block's start.
        std::uint8_t acc_key_len = 0;
        std::uint8_t acc_ndx_size = 0;
        std::uint32_t acc_blk_ofs = 0;
        std::uint32_t acc_key_cnt = 0;
        std::uint8_t lloc_ofs_bits = 0;              // Of a city's locality offset into its localities.
        std::uint32_t fndr_start = 0, fndr_cnt = 0;  // Its entries of the state or country postcode-finder list.
        std::uint32_t new_fndr_start = 0, new_fndr_cnt = 0;
        std::uint8_t name_flags = 0;   // The 6 name bits, 0x80 for a name holder, 0x40 for the default name.
        std::uint32_t alias_rnum = 0;  // The old spelled record whose alias this is; 0 for a name holder.
        std::uint32_t alias_ndx = 0;   // That record's position here, 0 when it was not kept.
        std::uint32_t addr_frmt = 0;   // States only.
    };
    // A feature type that occurs in the kept maps, by list kind (0, 2, 3, 4, 5), type and subtype.
    using flist_info_type = std::tuple<std::uint8_t, std::uint8_t, std::uint8_t>;

    // The machinery the section packers share. Positions are file offsets of the source or the output.
    void InitHeaders();
    void UpdateHeader();
    void ReadFileBytes(std::int64_t position, void* buffer, std::uint32_t count);  // -1: the current position.
    std::uint64_t SourceSize();                                                    // Moves the source's position.
    // Fails unless the source holds `count` records of `size` bytes from `position`: what a count from a header
    // must be held against before it sizes memory or bounds a loop.
    void FailUnlessInSource(std::uint64_t position, std::uint64_t count, std::uint64_t size);
    void WriteFileBytes(std::int64_t position, void const* buffer, std::uint32_t count);  // Negative: the current.
    void UpdateFilePartialByte(std::uint32_t position, std::uint32_t shift, std::uint8_t value, std::uint8_t bits);
    void UpdateFileBits(BitQueue_t::BitAddr_t address, void const* data, std::uint32_t bits);  // Up to 32 bits.
    void set_rnum_sizes();
    // The sorted old record numbers of a kind, of all kept maps (map 0) or of kept map `map` (from 1).
    void fetch_rnums(std::vector<std::uint32_t>& list, Rnums_t kind, std::uint32_t map);
    // The 1-based position of `rnum` in the sorted `list`, or 0 when it is not there.
    static bool find_old_rnum_idx(std::vector<std::uint32_t> const& list, std::uint32_t rnum, std::uint32_t& index);
    std::uint32_t pack_map_id_tbl(std::vector<std::uint32_t> const& mapIds, bool estimateOnly);
    std::uint32_t pack_feat_list_tbl(std::uint8_t kind);
    std::uint32_t copy_tbl(std::uint32_t from, std::uint32_t bytes, std::uint32_t to);
    // The new number of an old map record number; a map that is not kept is an error.
    std::uint32_t NewMapNumber(std::uint32_t oldMap) const;

    // Accelerators: the key length for n records, a fixed-size table's flags word, a length field, and the section of
    // every table appended so far (descriptor 246), written at the current position.
    static std::uint32_t get_acc_elem_cnt_needed(std::uint32_t n);
    static std::uint16_t get_acc_flags(std::uint32_t n, std::uint32_t keyLength, std::uint32_t significant);
    static std::uint32_t form_var_sz_fld(std::uint32_t value, std::array<std::uint8_t, 4>& field);
    std::uint32_t pack_accel_tbls();
    std::uint32_t pack_var_sz_accel_tbl(pckd_acc_tbl_t const& table);
    std::vector<pckd_acc_tbl_t>& AccelTables() { return mAccTbls; }
    std::vector<v2_sc_spell_type>& V2Spelled() { return mV2ScSpell; }
    void SetV2SpellSize(std::uint32_t size) { mV2SpellSize = size; }

    // The sections that do not depend on the maps, copied to the current position with their header fields set:
    // street prefix and suffix tokens (426, 448), the word delimiters (620) and the address formats (624).
    std::uint32_t pack_prefix_token_tbls();
    std::uint32_t pack_suffix_token_tbls();
    std::uint32_t pack_word_delim_str();
    std::uint32_t pack_addr_frmt_tbl();

    // The lists that one packer leaves for the next. A packer that needs an absent one fails.
    struct Lists_t {
        std::optional<std::vector<std::uint32_t>> streetRnums;     // The kept old streets, sorted.
        std::optional<std::vector<std::uint32_t>> featRnums;       // The kept old features, sorted.
        std::optional<std::vector<std::uint32_t>> pcodeFndrRnums;  // The kept old postcode finders, sorted.
        // The kept entries (from 1) of the state and country postcode-finder sections, filled by their packers.
        std::optional<std::vector<std::uint32_t>> statePcodeFndrRnums, cntryPcodeFndrRnums;
        // Per kept region in the new order, the old number of its first record in the locality table that follows
        // (0 for none); a second such list at the country level.
        std::optional<std::vector<std::uint32_t>> firstLlocRnums, firstLlocRnums2;
        std::optional<std::vector<std::uint32_t>> stateLlocRnums, cntryLlocRnums;  // The kept old localities.
        std::optional<std::vector<std::uint32_t>> regionAccCounts;  // Accelerator entries per region of a table.
        // The kept states and countries by name, and the kept spelled states and countries (all from 1).
        std::optional<std::vector<std::uint32_t>> stateRnums, stateRnums2, cntryRnums, cntryRnums2;
        // Per kept spelled country its name label, per kept spelled state its (country, state) labels, in their new
        // order; and the new spelled states of each country label.
        std::optional<std::vector<std::uint32_t>> cntryCityRnums;
        std::optional<std::vector<std::pair<std::uint32_t, std::uint32_t>>> statePairs;
        std::optional<std::multimap<std::uint32_t, std::uint32_t>> cntryStateMap;
        std::optional<std::vector<std::uint32_t>> cityLlocRnums;  // The kept old city localities, sorted.
        std::optional<std::multimap<std::uint32_t, std::uint32_t>> cntryFirstCityMap;  // Country label: run starts.
        std::optional<std::multimap<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t>> stateFirstCityMap;
    };
    Lists_t& Lists() { return mLists; }
    // Old city record number to the new one, or to the map-local number when features name cities so.
    std::map<std::uint32_t, std::uint32_t> const& CityRnumMap() const { return mCityRnumMap; }

    // The postcodes (99) and cities (85) of the kept maps, at the current position.
    std::uint32_t pack_addr_pcode_tbl();
    std::uint32_t pack_addr_city_tbl();
    // The order of names: at all levels of the sort table, by bytes without one. Different strings never tie.
    struct ltstr_lvls {
        MDB_srt_wa_type const* table = nullptr;
        ltstr_lvls() = default;
        explicit ltstr_lvls(MDB_srt_wa_type const* sortTable) : table(sortTable) {}
        bool operator()(std::string const& a, std::string const& b) const;
    };
    // A street or locality record being rebuilt.
    struct pckd_add_llctn_type {
        std::uint32_t map_rnum = 0;
        std::uint32_t lbl = 0;  // The map-local label offset; bit 23 marks the first record of a run.
        std::uint8_t name_start = 0;
        std::uint32_t body_flags = 0;  // Bit 0: first of its body; the prefix index, then the suffix index.
        std::uint32_t body_ndx = 0;    // Among the distinct bodies of its group.
    };
    // The streets (113; Rnums_t::streets) or a street-locality table (286, 300, 314) of the kept records. Fills the
    // kept list of the kind, which must exist, and the accelerator counts by region, which must exist too.
    std::uint32_t pack_addr_lloc_tbl(Rnums_t kind);
    // The bytes of the body-flags field of the kept streets, and the bits of its prefix index: 0, or 1 when the field
    // would need more than 32 bits.
    int GetBodyFlagsFieldSize(std::uint32_t& width, std::uint32_t& prefixBits);
    // Writes the records in the new street record size, the first at `position` (−1: the current position).
    std::uint32_t write_addr_lloc_records(std::vector<pckd_add_llctn_type> const& records, std::int64_t position,
                                          std::uint32_t width);
    // The reader's status for old record `rnum` of the kind.
    static int get_lloc_rec(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out, std::uint32_t rnum, Rnums_t kind);
    // The street index (127) over the kept streets of Lists().streetRnums.
    std::uint32_t pack_addr_lloc_ndx();
    // Whether old map `oldMap` is kept, and the number that the city packer gave old city `oldCity`.
    bool have_map(std::uint32_t oldMap) const { return mMapRnumMap.contains(oldMap); }
    std::uint32_t get_feat_city_rnum(std::uint32_t oldCity) const;
    // The kept states (countries) by name and spelled, with the first locality of each kept spelled region appended
    // to Lists().firstLlocRnums (for countries also the second to firstLlocRnums2): 0, or 1 when a list is missing
    // or a record cannot be read.
    // With `v2` they also build the entries of V2Spelled().
    int fill_state_rnum_list(bool v2 = false);
    int fill_cntry_rnum_list(bool v2 = false);
    // The states (countries) by name, 328 (342), and spelled, 398 (412), of the kept maps, at the current position,
    // the spelled section right after the other; each gives the bytes written. They read the lists that the fills
    // above, the city packer and the locality packer of the level left, and they fill the keys of the city and
    // state lists below.
    void pack_state_alpha_tbls(std::uint32_t& byNameSize, std::uint32_t& spelledSize);
    void pack_cntry_alpha_tbls(std::uint32_t& byNameSize, std::uint32_t& spelledSize);
    std::uint32_t pack_state_alpha_tbl();
    std::uint32_t pack_cntry_alpha_tbl();
    // A spelled region held until the next one shows whether it starts a locality region of its own. Numbers are
    // new ones, from 1; 0 where there is none.
    struct pckd_alpha_spl_type {
        std::uint32_t first_alpha = 0;
        std::uint32_t first_lloc = 0;
        std::uint32_t first_city = 0;
        std::uint32_t first_state = 0;  // Of a country.
        std::uint32_t accel_start = 0;
    };
    // The widths of the fields of a spelled record, in the order written; a width of 0 writes no field.
    struct alpha_spl_widths_type {
        std::uint32_t alpha = 0, lloc = 0, city = 0, state = 0, accel = 0;
        std::uint32_t Sum() const { return alpha + lloc + city + state + accel; }
    };
    std::uint32_t write_state_alpha_spl_records(std::vector<pckd_alpha_spl_type> const& records,
                                                alpha_spl_widths_type const& widths);
    std::uint32_t write_cntry_alpha_spl_records(std::vector<pckd_alpha_spl_type> const& records,
                                                alpha_spl_widths_type const& widths);
    // The country-cities (356), state-cities (384) and country-states (370) lists over the kept regions, at the
    // current position, each entry as wide as the number of records it may name.
    std::uint32_t pack_state_city_tbl();
    std::uint32_t pack_cntry_city_tbl();
    std::uint32_t pack_cntry_state_tbl();
    // The state (540) and country (554) postcode-finder sections of the second form: the bits written.
    std::uint32_t pack_state_pcode_fndr_tbl();
    std::uint32_t pack_cntry_pcode_fndr_tbl();

    // The postcode-finder places (526), then the finders (512), of the kept maps, bit-packed at the current
    // position: the bits written. The places come first and decide the renumbering that the finders take; the
    // finders fill Lists().pcodeFndrRnums, which must exist.
    std::uint32_t pack_pcode_fndr_blk_tbl();
    std::uint32_t pack_pcode_fndr_tbl();

    // The sections of the second form, from the cities to the address formats, at the current position.
    void do_v2_packing();
    // The ranges of the kept localities and finder entries of each entry of V2Spelled(), and the aliases' targets.
    void set_v2_state_ranges();
    void set_v2_cntry_ranges();
    // The street-name keys of each spelled region's block as one accelerator table: the bytes of all blocks.
    std::uint32_t create_blocked_sc_accel_tbl();
    // The states (countries) by name, then the spelled ones, of the second form.
    void pack_v2_state_alpha_and_spell_tbls(std::uint32_t& byNameSize, std::uint32_t& spelledSize);
    void pack_v2_cntry_alpha_and_spell_tbls(std::uint32_t& byNameSize, std::uint32_t& spelledSize);
    // The country zones (644) between kept spelled countries: the bytes written.
    std::uint32_t pack_cntry_zone_tbl();
    // The index in V2Spelled() of the name holder of these labels (a state label of all ones at the country
    // level); an error when there is none.
    std::uint32_t get_sc_spl_match_for_city(std::uint32_t stateLabel, std::uint32_t countryLabel) const;
    // A kept city of the second form, in the new order.
    struct v2_city_type {
        std::uint32_t map_rnum = 0;
        std::uint32_t old_rnum = 0;
        std::uint32_t city_id = 0;  // With the region flag in its field's top bit where the source had it.
        std::uint32_t spelled = 0;  // From 1, into V2Spelled().
        std::uint32_t lbl = 0;      // The label offset, bit 23 for a run's first record.
        // An owner's block offset in the city localities; another city's owner, by its old number.
        std::uint32_t locality = 0;
        std::uint8_t name_flags = 0;
        std::uint8_t owner = 0;
        std::uint8_t second_flag = 0;
        std::uint32_t addr_frmt = 0;
    };
    // The city localities (286) as one block of offsets per owner city, at the current position, then the cities
    // (85) right behind: the bytes of the first, `citySize` those of the second.
    std::uint32_t pack_v2_city_and_city_lloc_tbls(std::uint32_t& citySize);
    // Stores the low `width` (up to 32) bits of `value` at bit `bitsUsed` of byte `byteIndex`, least significant
    // first, clearing the bytes it starts; both positions move past it.
    static void bit_pack_buffer(std::uint8_t* buffer, std::uint32_t& byteIndex, std::uint32_t& bitsUsed,
                                std::uint32_t width, std::uint32_t value);
    // The feature sections of the second form: those of the first form with extended features, else the features
    // of the first type group alone, in group order, with one header, their groups and their extras.
    void pack_v2_feature_tbls();

    // (level, old record) to the new record, and (level, old target) to the link fields that wait for it.
    using JapanRnums_t = std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t>;
    using JapanWaiting_t = std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<BitQueue_t::BitAddr_t>>;
    // The Japanese address levels (600) of the kept maps, highest level first, and their directory: the bytes.
    std::uint32_t pack_japan_addr_tbls();
    std::uint32_t pack_japan_addr_lvl(std::uint32_t level, MDB_mdr_packed_japan_addr_dir_type& entry,
                                      JapanRnums_t& rnums);
    void update_ha_first_rnums(JapanRnums_t const& rnums, JapanWaiting_t& waiting, std::uint32_t width);

    // The features (167) of the kept maps and after them their extras (498), at the current position; the size of
    // the features. Fills Lists().featRnums, which must exist, with the kept old features.
    std::uint32_t pack_feat_tbl();
    // The feature index (181) over the kept features.
    std::uint32_t pack_feat_ndx();
    // The feature-type headers (141), then the feature groups (155), of the kept features; gathers the feature types
    // for the type lists and the entries of the type-ordered list.
    void pack_feat_grp_and_hdr_tbls(std::uint32_t& groupsSize, std::uint32_t& headersSize);
    // The type-ordered list (272), then its index by type (258).
    void pack_feat_flist_tbls(std::uint32_t& indexSize, std::uint32_t& listSize);
    // The phone numbers of the kept maps (568) and their index (584): the bytes of both.
    std::uint32_t pack_phone_num_tbls();
    // The feature type of a feature of header group `group` with subtype `subtype`: list kind 255 when there is none.
    static flist_info_type set_flist_entry(std::uint8_t group, std::uint8_t subtype, bool extended);
    // An entry of the type-ordered list: the key of its type, and the feature's new number with its group mark.
    struct feat_flist_type {
        std::uint16_t key = 0;
        std::uint32_t value = 0;
    };
    std::vector<feat_flist_type> const& TypeOrderedList() const { return mFeatFlist; }

    // Writes the whole index trimmed to `mapIds` at `path`, reporting progress to `callback` (which may be null)
    // until it answers false, which raises Abort_t. On any failure the output is closed and stays as written.
    void TrimMdr(std::wstring const& path, std::vector<std::uint32_t> const& mapIds, ProgressCallback_t callback,
                 void* context);

    // The output, and progress against the estimate.
    void OpenOutput(std::wstring const& path);
    void CloseOutput();  // Flushes and closes; a failure of either is an error.
    void UpdateCallback(std::uint64_t position);
    void ReportIfChanged(std::uint8_t& last);  // At the output position, when its percentage is not `last`.
    std::uint8_t GetCompletionPercentage(std::uint64_t position) const;
    void SetProgress(ProgressCallback_t callback, void* context, std::uint32_t estimate);

    Header_t const& OldHeader() const { return mOldHdr; }
    Header_t& NewHeader() { return mNewHdr; }
    std::vector<rnm_info_type> const& KeptMaps() const { return mRnmInfo; }
    std::set<flist_info_type>& FeatureTypes() { return mFlistInfo; }
    std::uint8_t NewMapRnumSize() const { return mNewMapRnumSize; }
    std::uint8_t LabelRefSize() const { return mLblRefSize; }
    std::uint64_t OutputPosition() const { return mOutPosition; }

    // The kept records of each kind, summed over the kept maps, and the old widths of their record numbers.
    struct Counts_t {
        std::uint32_t city = 0, pcode = 0, street = 0, feat = 0, cityLloc = 0, stateLloc = 0, cntryLloc = 0,
                      pcodeFndr = 0;
    };
    Counts_t const& KeptCounts() const { return mCounts; }

private:
    std::uint32_t OldWidth(Rnums_t kind) const;
    // The records of a street table from the kept list, grouped by name within regions. With `prior` the source
    // records carry their prefix and suffix indexes (with `references`, through the streets they name); otherwise
    // they are numbered here.
    std::uint32_t PackStreetRecords(Rnums_t kind, std::vector<std::uint32_t> const& kept, std::uint32_t boundary,
                                    std::size_t regionPos, bool prior, bool references, std::uint32_t width,
                                    std::uint32_t prefixBits);
    // The body, prefix and suffix of a street name; a failed read is an error.
    void StreetParts(MDB_mdr_ustreet_type const& street, std::string& body, std::string& prefix, std::string& suffix);
    std::uint32_t pack_token_tbls(std::size_t descriptor);
    // A sparse index of name keys (the street or the feature index) over the kept records it points at.
    std::uint32_t pack_name_ndx(std::size_t descriptor, std::vector<std::uint32_t> const& kept);
    // Places the section of descriptor `d` at the output position, empty until its packer gives its size.
    void StartSection(std::size_t d);
    // Writes `bytes` at `position` of the output and returns to where the output stood.
    void PatchOutput(std::uint64_t position, void const* bytes, std::uint32_t count);
    // A copy of each of the source's extras records in `extras` (498), at the output position.
    void pack_feat_extras(std::vector<std::uint32_t> const& extras);
    void FreeLists();
    // The sections of the first form from the cities to the feature groups.
    void PackFirstForm();
    std::uint32_t pack_region_pcode_fndr_tbl(std::size_t descriptor, std::optional<std::vector<std::uint32_t>>& kept,
                                             bool dropped);
    std::uint32_t NewMapWidth() const;  // As the reader sizes the map field of the trimmed index: at least 1.
    std::uint32_t OldCount(Rnums_t kind) const;
    void ReadList(std::vector<std::uint32_t>& list, std::uint64_t position, std::uint32_t count, Rnums_t kind);
    void est_get_counts();
    std::uint64_t est_addr_frmt_tbl_sz() const;
    std::uint64_t est_city_tbl_sz() const;
    std::uint64_t est_pcode_tbl_sz() const;
    std::uint64_t est_lloc_tbl_sz() const;
    std::uint64_t est_lloc_ndx_sz() const;
    std::uint64_t est_city_lloc_tbl_sz() const;
    std::uint64_t est_region_lloc_tbl_sz(std::size_t descriptor, std::uint32_t count) const;
    std::uint64_t est_feat_tbl_sz();
    std::uint64_t est_feat_ndx_sz() const;
    std::uint64_t est_feat_hdr_tbl_sz();
    std::uint64_t est_feat_grp_tbl_sz();
    std::uint64_t est_feat_flist_tbl_sz() const;
    std::uint64_t est_feat_frecs_tbl_sz() const;
    std::uint64_t est_pcode_fndr_sz() const;
    std::uint64_t est_region_pcode_tbl_sz() const;
    std::uint64_t est_japan_addr_fndr_sz(std::uint32_t kept);
    std::uint64_t est_phone_num_fndr_sz(std::uint32_t kept) const;
    std::uint32_t get_old_feat_city_cnt();
    bool V2WithoutFeatExt() const { return mV2 && !mFeatExt; }
    std::optional<std::uint32_t> FindSpelled(std::uint32_t stateLabel, std::uint32_t countryLabel) const;

    MDB_mdr_work_area_type mWorkArea;
    ProgressCallback_t mProgressCb = nullptr;
    void* mProgressCtx = nullptr;
    std::uint32_t mEstimatedSize = 0;
    Header_t mOldHdr;
    Header_t mNewHdr;
    std::uint8_t mNewMapRnumSize = 0;
    std::uint8_t mOldMapRnumSize = 0;
    std::fstream mOutFile;
    std::uint64_t mOutPosition = 0;            // Where the next write without a position goes.
    std::optional<std::uint64_t> mSourceSize;  // Taken when first needed.
    std::uint8_t mLastPercent = 0;
    bool mMultiByteSort = false;
    std::map<std::uint32_t, std::uint32_t> mMapRnumMap;  // Old map record number to new, both from 1.
    std::vector<rnm_info_type> mRnmInfo;
    std::vector<rnm2_info_type> mRnm2Info;
    std::set<flist_info_type> mFlistInfo;
    std::vector<pckd_acc_tbl_t> mAccTbls;
    std::vector<feat_flist_type> mFeatFlist;
    std::uint32_t mFeatRnumChangedMask = 0;  // A new feature number without its group mark.
    Lists_t mLists;
    std::map<std::uint32_t, std::uint32_t> mCityRnumMap;
    std::vector<v2_sc_spell_type> mV2ScSpell;
    std::map<std::uint32_t, std::uint32_t> mPcodeFndrMap;  // Old finder place, from 0, to the new one.
    std::uint32_t mV2SpellSize = 0;
    std::array<std::uint32_t, 9> mRnumSizes{};  // Old widths by kind.
    bool mRnumSizesSet = false;
    Counts_t mCounts;
    std::uint32_t mCityLlocRnumWidth = 0, mStateLlocRnumWidth = 0, mCntryLlocRnumWidth = 0;
    std::uint32_t mMapCount = 0;  // Maps of the source.
    double mMapRatio = 0;
    std::uint8_t mLblRefSize = 3;
    bool mNoStates = false;
    bool mNoCountries = false;
    bool mV2 = false;
    bool mFeatExt = false;
};

}  // namespace mdr
