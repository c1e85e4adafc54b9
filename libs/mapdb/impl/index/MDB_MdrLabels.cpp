// Labels of a search index and of its maps.
#include "index/MDB_MdrLabels.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "MPB_FileHooks.h"
#include "MPB_TextHooks.h"
#include "bits/MDB_Huffman.h"
#include "bits/MDB_Search.h"
#include "bits/MDB_Status.h"
#include "core/MDB_Collation.h"
#include "impl/index/MDB_MdrRecord.h"
#include "index/MDB_MdrAccel.h"
#include "labels/MDB_Labels.h"
#include "labels/MDB_Places.h"
#include "labels/MDB_PostcodeFinders.h"

namespace {

constexpr std::uint32_t cKept = 151;  // Coded bytes read of a Huffman-coded label; a typed text's working copy.
// Map label offsets fill the low 22 bits, and higher bits are masked off before a lookup: 0xC12345
// becomes 0x012345.
constexpr std::uint32_t cMapLabelBits = 0x3FFFFF;
constexpr std::uint32_t cCountryRef = 0x4000;

// Covers 8 to 26 and 127 only. The codes 27 to 31 stay in the text because get_street_lbl later
// looks for 0x1B and 0x1E to find where a prefix ends.
bool IsControl(unsigned char c) {
    return (c >= 8 && c <= 26) || c == 127;
}

// Releases the map of the index whatever happened in between.
struct LoadedMap_t {
    // Loading replaces wa->current_map, so one index work area has one map at a time. A second
    // LoadedMap_t inside the life of a first drops the first one's map and leaves none when it
    // ends.
    LoadedMap_t(MDB_mdr_work_area_type* index, std::uint32_t rnum) : wa(index) {
        status = MDB_mdr_load_usr_data(wa, rnum, 1);
    }
    ~LoadedMap_t() { MDB_mdr_rel_usr_data(wa, 0); }
    // A copy would release the shared current map in its own destructor, while the original still
    // relies on it.
    LoadedMap_t(LoadedMap_t const&) = delete;
    LoadedMap_t& operator=(LoadedMap_t const&) = delete;
    // Use this only after status was found to be MDB_DONE; a failed load leaves no current map
    // behind.
    MDB_work_area_tag_type* map() const { return wa->current_map.get(); }

    MDB_mdr_work_area_type* wa;
    int status;
};

// Wraps the pair for get_zmap_lbl, which loads and releases the map itself. Callers therefore must
// not hold a LoadedMap_t that they still need afterwards.
int MapLabel(MDB_mdr_work_area_type* wa, std::uint32_t map, std::uint32_t label, char* buffer, std::uint16_t length,
             std::uint32_t options) {
    MDB_mdr_zmap_lbl_info_type const info{map, label};
    return get_zmap_lbl(wa, &info, buffer, length, options);
}

// A label from the map of a feature: its map label reference as a label offset of that map.
int FeatureMapLabel(MDB_mdr_work_area_type* wa, MDB_mdr_ufeat_type const& feature, char* buffer, std::uint16_t length,
                    std::uint32_t options) {
    LoadedMap_t loaded(wa, feature.map_rnum);
    if (loaded.status != MDB_DONE) return loaded.status;
    std::uint16_t codePage = 0;
    // The mask keeps bit 31 of the reference besides the 22 offset bits, unlike cMapLabelBits, and
    // hands both to the lookup.
    return mdb_get_lbl_offset(loaded.map(), feature.lbl_ref & 0x803FFFFF, buffer, length, options, &codePage);
}

// With table flag 4 the label comes straight from the index. Otherwise the postcode's id is first
// turned into a label offset of its map, and that offset is then read as a map label.
int PostcodeLabel(MDB_mdr_work_area_type* wa, MDB_mdr_upcode_type const& postcode, char* buffer, std::uint16_t length,
                  std::uint32_t options) {
    if (mdb::MdrTable(wa, MDB_MDR_POSTCODES).flags & 4) return get_mdr_lbl(wa, postcode.lbl, buffer, length, options);
    std::uint32_t label = 0;
    {
        // The inner block ends this load before MapLabel loads the same map again. Only the plain
        // number in label has to outlive it.
        LoadedMap_t loaded(wa, postcode.map_rnum);
        if (loaded.status != MDB_DONE) return loaded.status;
        int const status = mdb_pcode2lbl_id(loaded.map(), postcode.pcode_id, &label);
        if (status != MDB_DONE) return status;
    }
    return MapLabel(wa, postcode.map_rnum, label, buffer, length, options);
}

// Table flag 1 means that the index holds the finder's text. Without it the map must be loaded,
// and the text is found there by the finder's index and code.
int FinderLabel(MDB_mdr_work_area_type* wa, MDB_mdr_upcode_fndr_type const& finder, char* buffer, std::uint16_t length,
                std::uint32_t options) {
    if (mdb::MdrTable(wa, MDB_MDR_PCODE_FNDRS).flags & 1) return get_mdr_lbl(wa, finder.lbl, buffer, length, options);
    LoadedMap_t loaded(wa, finder.map_rnum);
    if (loaded.status != MDB_DONE) return loaded.status;
    return MDB_get_pcode_fndr_info(loaded.map(), finder.fndr_ndx, finder.code, nullptr, nullptr, nullptr, buffer,
                                   length, options, nullptr);
}

// Needs count to be at least 1, since count - 1 would wrap for an empty table. The result is not
// the position but the label and country that the compare function stores in search on a match.
int FindRegion(mdb_mdr_region_ctx_type* search, std::uint32_t count, bool states) {
    std::uint32_t at = 0;
    if (mdb_binary_search(states ? state_bscf : cntry_bscf, search, 0, count - 1, &at) != 0) return MDB_DONE;
    // A search without a match has two causes: a record that could not be read, whose status the
    // compare function left in search, or a region that is not in the table, which gives MDB_NONE.
    return search->status != MDB_DONE ? search->status : MDB_NONE;
}

void SetSource(MDB_mdr_lbl_src_type* out, MDB_mdr_lbl_src_type source) {
    if (out) *out = source;
}

// The labels of a map-local region reference: a country with bit 14, else a state; 0 names nothing.
int RegionLabels(MDB_mdr_work_area_type* wa, std::uint32_t map, std::uint32_t region, std::uint32_t* stateLabel,
                 std::uint32_t* countryLabel, MDB_mdr_csc_lbl_src_type* sources) {
    // Reports success without touching the labels or sources, so the caller must have cleared
    // them; MDB_mdr_get_city_st_cntry does that.
    if (region == 0) return MDB_DONE;
    // For example 0x4005 has bit 14 set and names country 5, while 0x0005 names state 5. A state
    // also brings the label of its country.
    if (region & cCountryRef) return cntry2lbl_id(wa, map, region & 0x3FFF, countryLabel, &sources->country);
    return state2lbl_id(wa, map, region, stateLabel, countryLabel, &sources->state, &sources->country);
}

// The labels of a city that its map names, where the index holds no labels of the city's own: without the index
// flag all three from the map's city record; with it the city's map label, and its state or country through the
// region spelled in the index.
int MapCityLabels(MDB_mdr_work_area_type* wa, std::uint32_t map, MDB_mdr_ucity_type const& city, bool indexFlag,
                  std::uint32_t* cityLabel, std::uint32_t* stateLabel, std::uint32_t* countryLabel,
                  MDB_mdr_csc_lbl_src_type* sources) {
    if (!indexFlag) {
        LoadedMap_t loaded(wa, map);
        if (loaded.status != MDB_DONE) return loaded.status;
        MDB_ucity_type info{};
        info.index = city.city_ndx;
        int const status = MDB_get_city_info(loaded.map(), &info, 0);
        if (status != MDB_DONE) return status;
        *cityLabel = info.label;
        *stateLabel = info.state_label == 0xFFFFFFFF ? 0 : info.state_label;
        *countryLabel = info.country_label == 0xFFFFFFFF ? 0 : info.country_label;
        sources->city = MDB_mdr_lbl_src_type::map;
        // The map's city record marks a missing label with 0xFFFFFFFF, which was turned into 0
        // above. A label of 0 gets no source, so the source stays as the caller cleared it.
        if (*stateLabel) sources->state = MDB_mdr_lbl_src_type::map;
        if (*countryLabel) sources->country = MDB_mdr_lbl_src_type::map;
        return MDB_DONE;
    }
    *cityLabel = city.lbl_offset & cMapLabelBits;
    sources->city = MDB_mdr_lbl_src_type::map;
    // The region can only be found with table flag 0x400 and a spelled record to start from. The
    // city label and its source are already written here, so they stay filled even when a later
    // step returns an error.
    if (!(mdb::MdrTable(wa, MDB_MDR_CITIES).flags & 0x400) || city.spelled_rnum == 0) return MDB_FAILED;
    // The same field spelled_rnum counts in the spelled states when that table has records, and in
    // the spelled countries otherwise. The state way gives state and country, the country way only
    // the country.
    if (mdb::MdrTable(wa, MDB_MDR_SPELLED_STATES).count != 0) {
        std::uint32_t first = 0, count = 0, id = 0, rnum = 0, run = 0;
        std::uint8_t flag = 0;
        int status = mdb_mdr_get_state_spell_range(wa, city.spelled_rnum, &first, &count);
        if (status == MDB_DONE) status = mdb_mdr_get_zmap_id_for_map(wa, map, first, count, &id, 9, &flag, &rnum, &run);
        // An id of 0xFFFFFFFF with a good status means that no state was found for this map. The
        // call then succeeds with the city label alone.
        if (status != MDB_DONE || id == 0xFFFFFFFF) return status;
        return state2lbl_id(wa, map, id, stateLabel, countryLabel, &sources->state, &sources->country);
    }
    std::vector<MDB_mdr_ucntry_alpha_type> countries;
    int status = mdb_mdr_get_cntry_alpha_range(wa, city.spelled_rnum, &countries);
    if (status != MDB_DONE) return status;
    if (countries.empty()) return MDB_NO_ROOM;
    std::uint32_t first = 0, last = 0;
    // Finding no country for this map is no error here: the city label stands and the call
    // succeeds. On success first is the position in countries of the entry to use.
    if (mdb_mdr_get_zmap_cntry_ids_for_maps(wa, map, countries.data(), static_cast<std::uint32_t>(countries.size()),
                                            &first, &last) != MDB_DONE) {
        return MDB_DONE;
    }
    return cntry2lbl_id(wa, map, countries[first].cntry_id, countryLabel, &sources->country);
}

// The answer of a region compare: map record number first, then the map-local id.
int RegionOrder(mdb_mdr_region_ctx_type* search, std::uint32_t map, std::uint32_t id, std::uint32_t label,
                std::uint32_t country) {
    // The tables must be sorted by map and then by id for the search to work. The answer places
    // the wanted key relative to the record: looking for map 3, id 7 and meeting map 3, id 9 gives
    // MDB_BSCF_BEFORE.
    if (search->map != map) return search->map < map ? MDB_BSCF_BEFORE : MDB_BSCF_AFTER;
    if (search->id != id) return search->id < id ? MDB_BSCF_BEFORE : MDB_BSCF_AFTER;
    // Keeps the values of the matching record, so that the caller need not read it a second time.
    search->label = label;
    search->country = country;
    return MDB_BSCF_MATCH;
}

}  // namespace

int cntry_bscf(void* context, std::uint32_t index) {
    auto* search = static_cast<mdb_mdr_region_ctx_type*>(context);
    MDB_mdr_ucountry_type record{};
    // The search counts positions from 0 and the table counts records from 1. The status is kept
    // in the context because the return value can only say that the compare failed, not why.
    search->status = MDB_mdr_get_country(search->wa, &record, index + 1);
    if (search->status != MDB_DONE) return MDB_BSCF_FAIL;
    return RegionOrder(search, record.map_rnum, record.cntry_id, record.lbl, 0);
}

int state_bscf(void* context, std::uint32_t index) {
    auto* search = static_cast<mdb_mdr_region_ctx_type*>(context);
    MDB_mdr_ustate_type state{};
    search->status = MDB_mdr_get_state(search->wa, &state, index + 1);
    if (search->status != MDB_DONE) return MDB_BSCF_FAIL;
    // Passes on the state's country id, which state2lbl_id needs to go on to the country label. A
    // country record passes 0 there.
    return RegionOrder(search, state.map_rnum, state.state_id, state.lbl, state.cntry_id);
}

// Relies on the maps table being sorted by ascending map id. Each step reads one record through
// MDB_mdr_map_rnum_to_id.
int map_id_bscf(void* context, std::uint32_t index) {
    auto* search = static_cast<mdb_mdr_map_id_ctx_type*>(context);
    std::uint32_t id = 0;
    search->status = MDB_mdr_map_rnum_to_id(search->wa, index + 1, &id);
    if (search->status != MDB_DONE) return MDB_BSCF_FAIL;
    return search->id == id ? MDB_BSCF_MATCH : search->id < id ? MDB_BSCF_BEFORE : MDB_BSCF_AFTER;
}

int MDB_mdr_map_rnum_to_id(MDB_mdr_work_area_type* wa, std::uint32_t rnum, std::uint32_t* id) {
    *id = 0;
    mdb::MdrRecord_t record;
    MDB_mdr_tbl_type const& maps = mdb::MdrTable(wa, MDB_MDR_MAPS);
    // The map id takes four bytes, so a table with shorter records cannot hold one. The id stays 0
    // on this failure.
    if (maps.record_size < 4 || record.Read(wa, maps, rnum) != 0) return MDB_FAILED;
    return record.Take(4, id);
}

int MDB_mdr_map_id_to_rnum(MDB_mdr_work_area_type* wa, std::uint32_t id, std::uint32_t* rnum) {
    *rnum = 0xFFFFFFFF;
    std::uint32_t const count = mdb::MdrTable(wa, MDB_MDR_MAPS).count;
    // Without this check count - 1 would wrap to 0xFFFFFFFF and the search would run over records
    // that do not exist.
    if (count == 0) return MDB_NONE;
    mdb_mdr_map_id_ctx_type search{wa, id, 0};
    // Receives the position of the match, counted from 0; the record number is one more, so
    // position 4 gives record 5. Without a match rnum stays 0xFFFFFFFF.
    std::uint32_t at = 0;
    if (mdb_binary_search(map_id_bscf, &search, 0, count - 1, &at) == 0)
        return search.status != MDB_DONE ? search.status : MDB_NONE;
    *rnum = at + 1;
    return MDB_DONE;
}

// Makes the map with this record number the current one. With any status other than MDB_DONE no
// map is current afterwards, because each failure either comes before the map is created or resets
// it.
int MDB_mdr_load_usr_data(MDB_mdr_work_area_type* wa, std::uint32_t rnum, std::uint8_t /*unused*/) {
    MDB_mdr_rel_usr_data(wa, rnum);
    std::uint32_t id = 0;
    int status = MDB_mdr_map_rnum_to_id(wa, rnum, &id);
    if (status != MDB_DONE) return status;
    // The map is created inside the work area and opened in place. The reference ends with
    // current_map.reset(), so it must not be used after a failure or a release.
    MDB_work_area_tag_type& map = wa->current_map.emplace();
    if (MDB_user_open_map(wa->user_hndl, id, map) != 0) {
        wa->current_map.reset();
        return MDB_FAILED;
    }
    // A map without a sort file of its own uses the one of the index. It gets its own sort work
    // area on that file, opened with the sort ids from the map's label section, which may differ
    // from those of the index.
    if (MDB_fopen_chk(wa->srt.file) && !MDB_fopen_chk(map.srt.file)) {
        MDB_init_srt_work_area(&map.srt);
        map.srt.file = wa->srt.file;
        status = MDB_open_srt_work_area(&map.srt, map.lbl.values.sort_id,
                                        static_cast<std::uint16_t>(map.lbl.values.second_sort_id & 0x7FFF));
        if (status != MDB_DONE) wa->current_map.reset();
    }
    return status;
}

// Also runs when no map is loaded: LoadedMap_t calls it after failed loads, and
// MDB_mdr_load_usr_data calls it before every load. The second argument has no effect.
int MDB_mdr_rel_usr_data(MDB_mdr_work_area_type* wa, std::uint32_t /*unused*/) {
    wa->current_map.reset();
    return MDB_DONE;
}

// Reads a label at a byte offset into the index's label section, plain or Huffman-coded. It then
// blanks control characters, applies the options and converts the text to the system's format, in
// that order. Most label kinds end up here when a table flag says that the index holds the text.
int get_mdr_lbl(MDB_mdr_work_area_type* wa, std::uint32_t reference, char* buffer, std::uint16_t length,
                std::uint32_t options) {
    // Later steps write to buffer[0] and buffer[length - 1], and both need at least one byte.
    if (length == 0) return MDB_NO_ROOM;
    buffer[0] = 0;
    auto const& v = wa->mdr.values;
    // A record without a label is not an error: the buffer is empty and MDB_NONE tells it apart
    // from a bad reference. This test must come before the range check, which could otherwise
    // report a failure.
    if (reference == MDB_MDR_NO_LABEL) return MDB_NONE;
    if (reference >= v.labels_size || v.label_coding > 1) return MDB_FAILED;
    std::uint32_t const left = v.labels_size - reference;
    // Added in 64 bits, since the sum of two 32-bit values can wrap.
    std::uint64_t const at = std::uint64_t{v.labels_offset} + reference;
    if (v.label_coding == 1) {
        // Never reads past the buffer size, the end of the label section or the array. With a
        // length of 200 and 5000 bytes left it reads 151 bytes; with 20 bytes left it reads 20.
        std::uint32_t const n = std::min({std::uint32_t{length}, left, cKept});
        std::array<std::uint8_t, cKept> coded{};
        // A longest code of 0 means that there is no code table to decode with.
        if (wa->huffman.longest == 0 ||
            mdb_fread(wa->mdr.file, static_cast<std::int64_t>(at), coded.data(), n, nullptr))
            return MDB_FAILED;
        std::uint32_t written = 0, bits = 0;
        std::uint8_t ended = 0;
        if (mdb_unpack_huffman(reinterpret_cast<std::uint8_t*>(buffer), length, &wa->huffman, coded.data(), n, &written,
                               &bits, &ended) != MDB_DONE) {
            buffer[0] = 0;
            return MDB_FAILED;
        }
    } else {
        std::uint32_t const n = std::min(std::uint32_t{length}, left);
        if (mdb_fread(wa->mdr.file, static_cast<std::int64_t>(at), buffer, n, nullptr) != 0) {
            buffer[0] = 0;
            return MDB_FAILED;
        }
        // Ends the text inside the bytes read, because the rest of the buffer was never written. n
        // is at least 1, as length is not 0 and the reference lies below the section's size. With
        // a length of 80 and 30 bytes left, the zero goes to buffer[29].
        buffer[n - 1] = 0;
    }
    // The decoder is given the full length and may fill the buffer to its last byte, so the end is
    // set here before the text is measured.
    buffer[length - 1] = 0;
    std::uint32_t const bytes = static_cast<std::uint32_t>(strnlen(buffer, length));
    for (std::uint32_t k = 0; k < bytes; ++k) {
        if (IsControl(static_cast<unsigned char>(buffer[k]))) buffer[k] = ' ';
    }
    int const status = mdb_lbl_apply_options(&wa->srt, buffer, length, options);
    // Conversion comes last, so the options work on the text in the index's own code page. Callers
    // that still have to cut by byte counts ask to keep that code page.
    if (status == MDB_DONE && !(options & MDB_LBL_OPT_KEEP_CODE_PAGE))
        mdb_cnvt_str_to_sys_frmt(buffer, length, wa->mdr.code_page);
    return status;
}

int get_zmap_lbl(MDB_mdr_work_area_type* wa, MDB_mdr_zmap_lbl_info_type const* label, char* buffer,
                 std::uint16_t length, std::uint32_t options) {
    if (length == 0) return MDB_NO_ROOM;
    buffer[0] = 0;
    LoadedMap_t loaded(wa, label->map_rnum);
    if (loaded.status != MDB_DONE) return loaded.status;
    // A local copy is needed because the lookup takes a pointer to a value it may change, while
    // the caller's label is const.
    std::uint32_t offset = label->lbl_id & cMapLabelBits;
    return MDB_get_lbl_id(loaded.map(), &offset, MDB_LBL_OFFSET, buffer, length, options);
}

int get_street_lbl(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type const* street, char* buffer, std::uint16_t length,
                   std::uint32_t options, bool body) {
    if (length == 0) return MDB_NO_ROOM;
    // Cut in the code page of the name's source, then convert. The prefix cuts are made here, by the prefix length.
    bool const dropPrefix = body && (options & MDB_LBL_OPT_BODY_ONLY) && street->prefix_len != 0;
    // The cut at the prefix needs the name's marks, which the whole-name option would turn into blanks.
    std::uint32_t const read = (options | MDB_LBL_OPT_KEEP_CODE_PAGE) & ~MDB_LBL_OPT_PREFIX &
                               ~(dropPrefix ? MDB_LBL_OPT_BODY_ONLY : 0u) &
                               ~(options & MDB_LBL_OPT_PREFIX ? MDB_LBL_OPT_WHOLE_NAME : 0u);
    // Table flag 1 says that the index holds the street names; otherwise the name comes from the
    // street's map. The code page starts as that of the index and is replaced when the map is the
    // source.
    bool const fromIndex = mdb::MdrTable(wa, MDB_MDR_STREETS).flags & 1;
    std::uint16_t codePage = wa->mdr.code_page;
    int status = 0;
    if (fromIndex) {
        status = get_mdr_lbl(wa, street->lbl, buffer, length, read);
    } else {
        LoadedMap_t loaded(wa, street->map_rnum);
        status = loaded.status;
        if (status == MDB_DONE) {
            std::uint32_t offset = street->lbl_offset & cMapLabelBits;
            status = MDB_get_lbl_id(loaded.map(), &offset, MDB_LBL_OFFSET, buffer, length, read);
            // Must be copied while the map is loaded: the map is released at the end of this
            // block, and the conversion happens after it.
            codePage = loaded.map()->lbl.values.code_page;
        }
    }
    if (status != MDB_DONE) return status;
    std::uint32_t const p = street->prefix_len;
    std::size_t const textLength = strnlen(buffer, length);
    if (dropPrefix) {
        if (p > textLength) return MDB_FAILED;
        // Moves the terminating zero along with the text. With a prefix length of 4, "Rue Foch"
        // has 8 bytes, and 5 are moved to leave "Foch".
        std::memmove(buffer, buffer + p, textLength - p + 1);
    } else if (options & MDB_LBL_OPT_PREFIX) {
        if (p > textLength) return MDB_FAILED;
        std::size_t cut = 0;
        // The first mark decides where the prefix ends. 0x1E becomes a blank that still belongs to
        // the prefix, so the cut is behind it; 0x1B is removed, the text closes up and the cut is
        // at its place. Without a mark the cut stays 0.
        for (std::size_t k = 0; k < textLength; ++k) {
            if (buffer[k] == 0x1E) {
                buffer[k] = ' ';
                cut = k + 1;
                break;
            }
            if (buffer[k] == 0x1B) {
                std::memmove(buffer + k, buffer + k + 1, textLength - k);
                cut = k;
                break;
            }
        }
        // For a body the result also keeps the first p bytes behind the cut. Take "N", 0x1E,
        // "Main": the cut is 2, so a street gives "N ", and a body with a prefix length of 3 gives
        // "N Mai".
        std::size_t const end = body ? cut + p : cut;
        // An end at or beyond the buffer size could not be terminated inside the buffer. An end
        // past the text but within the buffer leaves the text whole.
        if (end >= length) return MDB_FAILED;
        if (end < strnlen(buffer, length)) buffer[end] = 0;
    }
    // Converted only now because the prefix length counts bytes in the source's code page, and
    // conversion can change how many bytes a character takes.
    if (!(options & MDB_LBL_OPT_KEEP_CODE_PAGE)) mdb_cnvt_str_to_sys_frmt(buffer, length, codePage);
    return MDB_DONE;
}

// Copies the zero-terminated delimiter string of the index. Its length is not known beforehand, so
// it is read byte by byte until the zero. An offset of 0 means that there is no such string.
int MDB_mdr_get_delims(MDB_mdr_work_area_type* wa, char* buffer, std::uint16_t length) {
    if (length == 0) return MDB_NO_ROOM;
    buffer[0] = 0;
    std::uint32_t const at = wa->mdr.values.delims_offset;
    if (at == 0) return MDB_NONE;
    for (std::uint32_t k = 0; k < length; ++k) {
        if (mdb_fread(wa->mdr.file, std::int64_t{at} + k, buffer + k, 1, nullptr) != 0) {
            buffer[k] = 0;
            return MDB_FAILED;
        }
        if (buffer[k] == 0) return MDB_DONE;
    }
    // No terminator came within length bytes. The caller gets a shortened but terminated string:
    // with a length of 4, "abcd" leaves "abc" and MDB_NO_ROOM.
    buffer[length - 1] = 0;
    return MDB_NO_ROOM;
}

// Takes the label from the index's country table if the index has labels and that table is not
// empty, else from the map. The label is an offset in one or the other, so callers need source to
// read it, as MDB_mdr_get_lbl_by_src does. A country absent from a filled index table is not
// looked up in the map.
int cntry2lbl_id(MDB_mdr_work_area_type* wa, std::uint32_t map, std::uint32_t country, std::uint32_t* label,
                 MDB_mdr_lbl_src_type* source) {
    std::uint32_t const count = mdb::MdrTable(wa, MDB_MDR_COUNTRIES).count;
    if (wa->mdr.values.labels_size != 0 && count != 0) {
        mdb_mdr_region_ctx_type search{wa, map, country, 0, 0, 0};
        int const status = FindRegion(&search, count, false);
        if (status != MDB_DONE) return status;
        *label = search.label;
        SetSource(source, MDB_mdr_lbl_src_type::index);
        return MDB_DONE;
    }
    LoadedMap_t loaded(wa, map);
    if (loaded.status != MDB_DONE) return loaded.status;
    std::uint32_t state = 0;
    // The map's lookup takes states and countries in one 16-bit number, so bit 14 is put back to
    // ask for a country. The state result is not used.
    int const status =
        mdb_get_st_cntry(loaded.map(), static_cast<std::uint16_t>((country & 0x3FFF) | cCountryRef), label, &state);
    if (status == MDB_DONE) SetSource(source, MDB_mdr_lbl_src_type::map);
    return status;
}

int state2lbl_id(MDB_mdr_work_area_type* wa, std::uint32_t map, std::uint32_t state, std::uint32_t* stateLabel,
                 std::uint32_t* countryLabel, MDB_mdr_lbl_src_type* stateSource, MDB_mdr_lbl_src_type* countrySource) {
    std::uint32_t const count = mdb::MdrTable(wa, MDB_MDR_STATES).count;
    if (wa->mdr.values.labels_size != 0 && count != 0) {
        mdb_mdr_region_ctx_type search{wa, map, state, 0, 0, 0};
        int const status = FindRegion(&search, count, true);
        if (status != MDB_DONE) return status;
        *stateLabel = search.label;
        SetSource(stateSource, MDB_mdr_lbl_src_type::index);
        // A state without a country leaves countryLabel and its source untouched. If the country
        // lookup fails, its status is returned although the state label is already set.
        return search.country == 0 ? MDB_DONE : cntry2lbl_id(wa, map, search.country, countryLabel, countrySource);
    }
    LoadedMap_t loaded(wa, map);
    if (loaded.status != MDB_DONE) return loaded.status;
    // One lookup in the map gives both labels, so unlike the index way no second step for the
    // country is needed.
    int const status = mdb_get_st_cntry(loaded.map(), static_cast<std::uint16_t>(state), countryLabel, stateLabel);
    if (status == MDB_DONE) {
        SetSource(stateSource, MDB_mdr_lbl_src_type::map);
        SetSource(countrySource, MDB_mdr_lbl_src_type::map);
    }
    return status;
}

// Resolves a city reference to up to three labels, each with its source. With direct set, city is
// a record number of the index's cities table; otherwise it is a reference as features hold it,
// which may name a region instead. Labels that are not found stay 0.
int MDB_mdr_get_city_st_cntry(MDB_mdr_work_area_type* wa, std::uint32_t map, std::uint32_t city,
                              std::uint32_t* cityLabel, std::uint32_t* stateLabel, std::uint32_t* countryLabel,
                              bool direct, MDB_mdr_csc_lbl_src_type* sources) {
    *cityLabel = *stateLabel = *countryLabel = 0;
    // Stands in when the caller passes no sources, because the helpers below write through the
    // pointer without checking it.
    MDB_mdr_csc_lbl_src_type ignored{};
    MDB_mdr_csc_lbl_src_type* src = sources ? sources : &ignored;
    *src = {};
    std::uint32_t const e = mdb::MdrTable(wa, MDB_MDR_FEATURES).flags;
    // Bits 2 and 3 of the feature flags give the width of a city reference, from 2 to 5 bytes.
    // Flags of 0x14 give 1 + 2 = 3 bytes.
    std::uint32_t const width = ((e >> 2) & 3) + 2;
    bool indexCity = direct;
    if (!direct) {
        if (width > 4) return MDB_FAILED;  // A city reference of 5 bytes is no field of 32 bits.
        // The top bit of the reference tells a city from a region. At 3 bytes the mark is
        // 0x800000, so 0x800012 is city 0x12, while 0x000012 is passed on as a region.
        std::uint32_t const mark = 1u << (8 * width - 1);
        if (!(city & mark)) return RegionLabels(wa, map, city, stateLabel, countryLabel, src);
        city &= ~mark;
        // Feature flag 0x10 decides whether the remaining number is a record of the index's cities
        // table or a city number within the map.
        indexCity = (e & 0x10) != 0;
    }
    MDB_mdr_ucity_type record{};
    bool indexFlag = false;
    if (indexCity) {
        int const status = MDB_mdr_get_city(wa, &record, city);
        if (status != MDB_DONE) return status;
        // Both bits are needed to answer from the index alone. The region is then looked up with
        // the record's own map and not the caller's, as region ids are local to a map.
        if ((mdb::MdrTable(wa, MDB_MDR_CITIES).flags & 0xC) == 0xC) {
            *cityLabel = record.lbl;
            src->city = MDB_mdr_lbl_src_type::index;
            // Its 16-bit field is the map-local region of the city, as a reference without the mark is.
            return RegionLabels(wa, record.map_rnum, record.field16, stateLabel, countryLabel, src);
        }
        indexFlag = record.index_flag != 0;
    } else {
        // No index record is read, so only the city number is set. With indexFlag false,
        // MapCityLabels uses nothing else of the record.
        record.city_ndx = city;
    }
    return MapCityLabels(wa, map, record, indexFlag, cityLabel, stateLabel, countryLabel, src);
}

// Reads a label found by the lookups above, with the source they reported. The map number matters
// only for map labels. A source of none gives an empty text and MDB_NONE.
int MDB_mdr_get_lbl_by_src(MDB_mdr_work_area_type* wa, MDB_mdr_lbl_src_type source, std::uint32_t map,
                           std::uint32_t label, char* buffer, std::uint16_t length, std::uint32_t options) {
    if (length == 0) return MDB_NO_ROOM;
    buffer[0] = 0;
    switch (source) {
        case MDB_mdr_lbl_src_type::index: return get_mdr_lbl(wa, label, buffer, length, options);
        case MDB_mdr_lbl_src_type::map: return MapLabel(wa, map, label, buffer, length, options);
        case MDB_mdr_lbl_src_type::none: break;
    }
    return MDB_NONE;
}

// The type behind record depends on kind, and nothing checks that the two match, so a wrong pair
// would read the wrong memory. Most kinds take a filled record; a feature and an index label take
// a pointer to a 32-bit number.
int MDB_mdr_get_lbl(MDB_mdr_work_area_type* wa, void const* record, std::uint8_t kind, char* buffer,
                    std::uint16_t length, std::uint32_t options) {
    if (length == 0) return MDB_NO_ROOM;
    buffer[0] = 0;
    switch (kind) {
        case MDB_MDR_LBL_FEATURE: {
            MDB_mdr_ufeat_type feature{};
            // The number is a feature's record number, so the record is read here before its label
            // can be found.
            int const status = MDB_mdr_get_feat(wa, &feature, *static_cast<std::uint32_t const*>(record));
            if (status != MDB_DONE) return status;
            if (mdb::MdrTable(wa, MDB_MDR_FEATURES).flags & 2)
                return get_mdr_lbl(wa, feature.lbl, buffer, length, options);
            return FeatureMapLabel(wa, feature, buffer, length, options);
        }
        case MDB_MDR_LBL_CITY: {
            auto const& city = *static_cast<MDB_mdr_ucity_type const*>(record);
            if (mdb::MdrTable(wa, MDB_MDR_CITIES).flags & 8) return get_mdr_lbl(wa, city.lbl, buffer, length, options);
            return MapLabel(wa, city.map_rnum, city.lbl_offset, buffer, length, options);
        }
        case MDB_MDR_LBL_STREET:
        case MDB_MDR_LBL_BODY:
            // Both kinds take the same street record. They differ in the last argument, which
            // decides how the prefix options cut the name.
            return get_street_lbl(wa, static_cast<MDB_mdr_ustreet_type const*>(record), buffer, length, options,
                                  kind == MDB_MDR_LBL_BODY);
        case MDB_MDR_LBL_POSTCODE:
            return PostcodeLabel(wa, *static_cast<MDB_mdr_upcode_type const*>(record), buffer, length, options);
        case MDB_MDR_LBL_COUNTRY:
            // Countries and states have no way to a map label here, so an index without labels
            // cannot answer.
            if (wa->mdr.values.labels_size == 0) return MDB_FAILED;
            return get_mdr_lbl(wa, static_cast<MDB_mdr_ucountry_type const*>(record)->lbl, buffer, length, options);
        case MDB_MDR_LBL_STATE:
            if (wa->mdr.values.labels_size == 0) return MDB_FAILED;
            return get_mdr_lbl(wa, static_cast<MDB_mdr_ustate_type const*>(record)->lbl, buffer, length, options);
        case MDB_MDR_LBL_INDEX:
            return get_mdr_lbl(wa, *static_cast<std::uint32_t const*>(record), buffer, length, options);
        case MDB_MDR_LBL_MAP:
            return get_zmap_lbl(wa, static_cast<MDB_mdr_zmap_lbl_info_type const*>(record), buffer, length, options);
        case MDB_MDR_LBL_SPELLED_STATE: {
            auto const& spelled = *static_cast<MDB_mdr_ustate_alpha_spl_type const*>(record);
            if (mdb::MdrTable(wa, MDB_MDR_SPELLED_STATES).flags & 1)
                return get_mdr_lbl(wa, spelled.lbl, buffer, length, options);
            // Without a label in the index, the spelled name is read through the first state
            // record it points to, which supplies the map and the label offset there. Spelled
            // countries below work the same way.
            MDB_mdr_ustate_alpha_type state{};
            int const status = MDB_mdr_get_state_alpha(wa, &state, spelled.first_state_alpha);
            return status != MDB_DONE ? status : MapLabel(wa, state.map_rnum, state.lbl_id, buffer, length, options);
        }
        case MDB_MDR_LBL_SPELLED_CNTRY: {
            auto const& spelled = *static_cast<MDB_mdr_ucntry_alpha_spl_type const*>(record);
            if (mdb::MdrTable(wa, MDB_MDR_SPELLED_CNTRIES).flags & 1) {
                return get_mdr_lbl(wa, spelled.lbl, buffer, length, options);
            }
            MDB_mdr_ucntry_alpha_type country{};
            int const status = MDB_mdr_get_cntry_alpha(wa, &country, spelled.first_cntry_alpha);
            return status != MDB_DONE ? status
                                      : MapLabel(wa, country.map_rnum, country.lbl_id, buffer, length, options);
        }
        case MDB_MDR_LBL_PCODE_FNDR:
            return FinderLabel(wa, *static_cast<MDB_mdr_upcode_fndr_type const*>(record), buffer, length, options);
        default: return MDB_FAILED;
    }
}
