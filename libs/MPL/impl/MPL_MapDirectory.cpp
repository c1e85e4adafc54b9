/*
 * Keeps one map index open in a work area and answers numbered record, label and map id queries
 * from it. Open fills the work area and the getters read through it, turning a reader status into
 * an exception unless a method hands the status or a fallback value back. Labels are fetched as
 * raw index bytes and converted here. The table at the end creates a directory on first request
 * for a family and thread, so callers normally reach an instance through MapDirectory. The work
 * area is changed even by const methods, so one directory must not serve two threads at once.
 */
#include "MPL_MapDirectory.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "GLO_Encoding.h"
#include "MPB_Exception.h"
#include "MPB_FileHooks.h"
#include "MPL_Callbacks.h"
#include "MPL_Databases.h"
#include "MPV_TitleCase.h"
#include "TDB_Exception.h"
#include "TDB_ProductId.h"
#include "TDB_Registry.h"
#include "THR_CriticalSection.h"
#include "WIN_Application.h"
#include "index/MDB_MdrCities.h"
#include "index/MDB_MdrLabels.h"
#include "index/MDB_MdrOpen.h"
#include "index/MDB_MdrRegionWalks.h"

namespace mpl {
namespace {

// Size of the label buffer with its terminator: FetchLabel forces the last byte to zero, so at
// most 150 bytes of text come back.
constexpr std::uint16_t gcLabelBytes = 151;
// Handled here, not by the reader: FetchLabel strips this bit from the flags and changes the case
// itself.
constexpr std::uint32_t gcTitleCase = 0x800;
constexpr std::uint32_t gcIndexCodePage = 0x800000;  // The reader leaves the text as the index stores it.
// Makes the street overload of GetLabel hand over the whole record instead of its label offset.
constexpr std::uint32_t gcComposedStreet = 0x2;
// Marks the number given to the city lookup as a country: country 5 is passed as 0x4005.
constexpr std::uint32_t gcCountryOfCity = 0x4000;

// Any failure of the reader raises.
void Strict(int status) {
    MdbAssert(status, MdbReturnCodes_t::Strict, 0);
}

// Clears the record, then reads record n into it.
template <class Record, class Read>
void ReadRecord(Record& record, Read read) {
    // Nothing from the caller's previous record can survive into a short read. After an exception
    // the record is cleared or partly filled, not what it was before the call.
    record = Record{};
    Strict(read(&record));
}

}  // namespace

// Leaves a valid directory with no index. The work area must be initialised here because the first
// Open begins with Close, which works on it.
MapDirectory_t::MapDirectory_t() {
    MDB_init_mdr_work_area(&mWorkArea);
}

// The delegated constructor has finished before Open runs, so if Open throws, the destructor still
// runs and closes whatever had been opened.
MapDirectory_t::MapDirectory_t(std::uint16_t family, MapsDatabase_t const& database, std::wstring const& name)
    : MapDirectory_t() {
    Open(family, database, name);
}

MapDirectory_t::~MapDirectory_t() {
    Close();
}

void MapDirectory_t::Open(std::uint16_t family, MapsDatabase_t const& database, std::wstring const& name) {
    // Lets one object be opened again: files, decoding tables and cached names of the previous
    // index go before the new one is read. If the new open fails, the old index is not restored.
    Close();
    // An exact search: listings are sorted ignoring case, so a binary search could miss the name.
    std::vector<std::wstring> const sorts = database.FindAllSort();
    // The sort is named to the reader only when the database lists one under the index's own name;
    // otherwise the reader gets a null pointer for it.
    bool const hasSort = std::find(sorts.begin(), sorts.end(), name) != sorts.end();
    MDB_user_hndl_type handle;
    handle.database = database;
    handle.family_id = family;
    InstallCallbacks(handle);
    std::string const narrow = glo::string(name, win::AsciiEncoding());
    // Clears any earlier file failure, so that the line added to the message below can only
    // concern this open.
    ForgetFileFailure();
    if (int const status = MDB_mdr_open(&mWorkArea, narrow.c_str(), hasSort ? narrow.c_str() : nullptr, handle);
        status != 0) {
        throw MdbException_t(
            status, L"Family: " + std::to_wstring(family) + L"\nMdr file name: " + name + L"\n" + FileFailureLine());
    }
    // A sort without a code page would leave labels with nothing to be decoded by. The default has
    // to be in place before the locale is taken from the same field.
    if (mWorkArea.srt.values.code_page == 0) mWorkArea.srt.values.code_page = gcDefaultCodePage;
    mLocale = std::uint32_t{mWorkArea.srt.values.code_page};
    // The reader checks the table's size against the file before it allocates.
    Strict(MDB_mdr_init_huff_tbl(&mWorkArea));
}

// Also runs on a work area that was initialised but never opened, from the first Open and from the
// destructor. The name maps belong to the index being closed and would otherwise answer for the
// next one.
void MapDirectory_t::Close() {
    MDB_mdr_close(&mWorkArea);
    mWorkArea.huffman_buffer = {};
    mWorkArea.huffman = {};
    mStateNames.clear();
    mStateSecondaries.clear();
    mCountryNames.clear();
    mCountrySecondaries.clear();
}

bool MapDirectory_t::IsOpen() const {
    return MDB_fopen_chk(mWorkArea.mdr.file);
}

// Only resets the work area: it closes no file and leaves the cached names and decoding buffers
// alone, so it is meant for a directory that holds no open index.
void MapDirectory_t::Init() {
    MDB_init_mdr_work_area(&mWorkArea);
}

// The family is stored in the handle when the index is opened, so asking a closed directory is a
// caller's error and asserts.
std::uint16_t MapDirectory_t::FamilyId() const {
    glo::Assert(IsOpen());
    return mWorkArea.user_hndl.family_id;
}

void MapDirectory_t::SetSearchProgressCallback(MDB_progress_callback callback, void* context) const {
    MDB_mdr_set_srch_prg_cb(&mWorkArea, callback, context);
}

void MapDirectory_t::GetFeatureInfo(std::uint32_t n, MDB_mdr_ufeat_type& record) const {
    ReadRecord(record, [&](auto* r) { return MDB_mdr_get_feat(&mWorkArea, r, n); });
}

void MapDirectory_t::GetStreetInfo(std::uint32_t n, MDB_mdr_ustreet_type& record, std::uint8_t kind, bool useBlock,
                                   MDB_mdr_city_lloc_blk_info_type const* block) const {
    ReadRecord(record, [&](auto* r) { return mdb_mdr_get_lloc_rec(&mWorkArea, r, n, kind, useBlock, block); });
}

void MapDirectory_t::GetCityInfo(std::uint32_t n, MDB_mdr_ucity_type& record) const {
    ReadRecord(record, [&](auto* r) { return MDB_mdr_get_city(&mWorkArea, r, n); });
}

void MapDirectory_t::GetStateOldInfo(std::uint32_t n, MDB_mdr_ustate_type& record) const {
    ReadRecord(record, [&](auto* r) { return MDB_mdr_get_state(&mWorkArea, r, n); });
}

void MapDirectory_t::GetStateAlphaInfo(std::uint32_t n, MDB_mdr_ustate_alpha_type& record) const {
    ReadRecord(record, [&](auto* r) { return MDB_mdr_get_state_alpha(&mWorkArea, r, n); });
}

void MapDirectory_t::GetStateSpellInfo(std::uint32_t n, MDB_mdr_ustate_alpha_spl_type& record) const {
    ReadRecord(record, [&](auto* r) { return MDB_mdr_get_state_alpha_spl(&mWorkArea, r, n); });
}

void MapDirectory_t::GetPostalCodeInfo(std::uint32_t n, MDB_mdr_upcode_type& record) const {
    ReadRecord(record, [&](auto* r) { return MDB_mdr_get_pcode(&mWorkArea, r, n); });
}

void MapDirectory_t::GetCountryOldInfo(std::uint32_t n, MDB_mdr_ucountry_type& record) const {
    ReadRecord(record, [&](auto* r) { return MDB_mdr_get_country(&mWorkArea, r, n); });
}

void MapDirectory_t::GetCountryAlphaInfo(std::uint32_t n, MDB_mdr_ucntry_alpha_type& record) const {
    ReadRecord(record, [&](auto* r) { return MDB_mdr_get_cntry_alpha(&mWorkArea, r, n); });
}

void MapDirectory_t::GetCountrySpellInfo(std::uint32_t n, MDB_mdr_ucntry_alpha_spl_type& record) const {
    ReadRecord(record, [&](auto* r) { return MDB_mdr_get_cntry_alpha_spl(&mWorkArea, r, n); });
}

void MapDirectory_t::GetPlsStateInfo(std::uint32_t n, MDB_mdr_pls_ustate_type& record) const {
    // The PLS readers take the number before the record, the reverse of the other readers; the
    // lambdas here and below hide that difference.
    ReadRecord(record, [&](auto* r) { return MDB_mdr_get_pls_state(&mWorkArea, n, r); });
}

void MapDirectory_t::GetPlsTownshipInfo(std::uint32_t n, MDB_mdr_pls_utownship_type& record) const {
    ReadRecord(record, [&](auto* r) { return MDB_mdr_get_pls_township(&mWorkArea, n, r); });
}

void MapDirectory_t::GetPlsRangeInfo(std::uint32_t n, MDB_mdr_pls_urange_type& record) const {
    ReadRecord(record, [&](auto* r) { return MDB_mdr_get_pls_range(&mWorkArea, n, r); });
}

void MapDirectory_t::GetPlsSectionInfo(std::uint32_t n, MDB_mdr_pls_usection_type& record) const {
    ReadRecord(record, [&](auto* r) { return MDB_mdr_get_pls_section(&mWorkArea, n, r); });
}

void MapDirectory_t::GetPlsObjectInfo(std::uint32_t n, MDB_mdr_pls_uobj_type& record) const {
    ReadRecord(record, [&](auto* r) { return MDB_mdr_get_pls_obj(&mWorkArea, n, r); });
}

// The reader finds the run of cities that match this one exactly and gives its start and length;
// the start is dropped.
std::uint32_t MapDirectory_t::GetCityNumMatches(std::uint32_t city) const {
    std::uint32_t first = 0, count = 0;
    Strict(mdb_mdr_find_exact_city_matches(&mWorkArea, city, &first, &count));
    return count;
}

// Hands back the reader's status instead of raising, so the caller must test it before using the
// three labels.
int MapDirectory_t::GetContainerLabelIds(std::uint32_t map, std::uint32_t city, std::uint32_t& cityLabel,
                                         std::uint32_t& stateLabel, std::uint32_t& countryLabel) const {
    return MDB_mdr_get_city_st_cntry(&mWorkArea, map, city, &cityLabel, &stateLabel, &countryLabel, false);
}

// Borrows the city lookup with the country mark set and throws away the city and state it reports.
// A failure gives MDB_MDR_NO_LABEL, not an exception.
std::uint32_t MapDirectory_t::GetCountryLabelId(std::uint32_t map, std::uint32_t country) const {
    std::uint32_t city = MDB_MDR_NO_LABEL, state = MDB_MDR_NO_LABEL, label = MDB_MDR_NO_LABEL;
    int const status =
        MDB_mdr_get_city_st_cntry(&mWorkArea, map, country | gcCountryOfCity, &city, &state, &label, false);
    return status == 0 ? label : MDB_MDR_NO_LABEL;  // A failed read may have cleared it.
}

std::uint32_t MapDirectory_t::CityFeatureIndex(std::uint32_t group) const {
    MDB_mdr_ufeat_grp_type record{};
    Strict(MDB_mdr_get_feat_grp_rec(&mWorkArea, &record, group));
    // The field takes all but one byte of the feature reference; its top bit is the mark.
    std::uint32_t const bits = 8u * (mWorkArea.mdr.values.feat_width - 1u);
    // With a feature width of 4, bits is 24 and bit 23 is cleared, so 0x800012 becomes 0x000012. A
    // width of 1 leaves no bits, and a width of 0 wraps to a huge count; both, like widths above
    // 5, skip the mask because the shift would be out of range.
    return bits == 0 || bits > 32 ? record.feat_ref : record.feat_ref & ~(1u << (bits - 1));
}

// The status is deliberately not checked: the header starts as zeros, so a read that fills in
// nothing answers false.
bool MapDirectory_t::HasFeatureCityTable() const {
    MDB_mdr_ufeat_hdr_type header{};
    MDB_mdr_get_feat_hdr_rec(&mWorkArea, &header, 1);
    return header.type == 1;
}

// City features count only when the first header has type 1. They then run up to the first group
// of the second header, or to the end of the table when there is no second: first groups 1 and 41
// give 40.
std::uint32_t MapDirectory_t::CityFeatureCount() const {
    std::uint32_t const headers = Table(MDB_MDR_FEAT_HEADERS).count;
    if (headers == 0) return 0;
    MDB_mdr_ufeat_hdr_type first{};
    Strict(MDB_mdr_get_feat_hdr_rec(&mWorkArea, &first, 1));
    if (first.type != 1) return 0;
    if (headers == 1) return Table(MDB_MDR_FEATURES).count;
    MDB_mdr_ufeat_hdr_type second{};
    Strict(MDB_mdr_get_feat_hdr_rec(&mWorkArea, &second, 2));
    return second.first_grp - first.first_grp;
}

// Trims the header's count to the records that fit in the file, where GetMapIds raises instead.
// With the table at 1000, a file of 1100 bytes and records of 8, a count of 50 becomes 100 / 8 =
// 12. The open test must come before the file is dereferenced.
std::uint32_t MapDirectory_t::HeldMapCount() const {
    MDB_mdr_tbl_type const& maps = Table(MDB_MDR_MAPS);
    if (!IsOpen() || maps.count == 0) return 0;
    std::uint64_t const size = mWorkArea.mdr.file->Size();
    std::uint64_t const room = size > maps.offset ? size - maps.offset : 0;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(maps.count, room / maps.record_size));
}

// A closed directory or an empty table gives an empty set, and repeated ids collapse into one. If
// a read fails midway, the ids collected so far stay in the set.
void MapDirectory_t::GetMapIds(std::set<std::uint32_t>& ids) const {
    ids.clear();
    MDB_mdr_tbl_type const& maps = Table(MDB_MDR_MAPS);
    if (!IsOpen() || maps.count == 0) return;
    // The header's count is held to the file before the walk, so that a damaged size cannot set its length.
    std::uint64_t const size = mWorkArea.mdr.file->Size();
    // Worked out in 64 bits so the product cannot wrap. Only the four id bytes of the last record
    // must fit: offset 1000, 3 records of 8 bytes, puts the last at 1016 and needs 1020 bytes.
    std::uint64_t const last = std::uint64_t{maps.offset} + std::uint64_t{maps.count - 1} * maps.record_size;
    if (last + sizeof(std::uint32_t) > size) Strict(1);  // As the reader fails a read past the end.
    for (std::uint32_t i = 0; i < maps.count; ++i) {
        std::uint8_t bytes[4] = {};
        std::int64_t const at = std::int64_t{maps.offset} + std::int64_t{i} * maps.record_size;
        Strict(mdb_fread(mWorkArea.mdr.file, at, bytes, sizeof bytes, nullptr));
        // The id is stored low byte first: 78 56 34 12 reads as 0x12345678. Widening before the
        // shift keeps a high top byte out of the sign bit of an int.
        ids.insert(std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
                   std::uint32_t{bytes[3]} << 24);
    }
}

std::uint32_t MapDirectory_t::ConvertMapIdToRNum(std::uint32_t mapId) const {
    std::uint32_t n = 0;
    if (int const status = MDB_mdr_map_id_to_rnum(&mWorkArea, mapId, &n); status != 0)
        throw MdbException_t(status, L"MapId: " + std::to_wstring(mapId) + L"\nBad map id\n");
    return n;
}

std::uint32_t MapDirectory_t::ConvertMapRNumToId(std::uint32_t n) const {
    std::uint32_t id = 0;
    if (int const status = MDB_mdr_map_rnum_to_id(&mWorkArea, n, &id); status != 0)
        throw MdbException_t(status, L"RecNum: " + std::to_wstring(n) + L"\nBad record num\n");
    // Zero is not accepted as a map id, even when the reader reports success.
    if (id == 0) throw Exception_t(L"RecNum: " + std::to_wstring(n) + L"\nBad map id result\n");
    return id;
}

// The record is untyped, so its kind must agree with what it points to: MDB_MDR_LBL_INDEX goes
// with a label offset, MDB_MDR_LBL_BODY with a whole street record.
std::wstring MapDirectory_t::FetchLabel(void const* record, std::uint8_t kind, std::uint32_t flags) const {
    char text[gcLabelBytes] = {};
    Strict(MDB_mdr_get_lbl(&mWorkArea, record, kind, text, gcLabelBytes, (flags & ~gcTitleCase) | gcIndexCodePage));
    // TitleCase receives the buffer without a length, so a terminator has to be there before it
    // runs.
    text[gcLabelBytes - 1] = 0;
    // Case is changed on the index's own bytes, so this must happen before the conversion to wide
    // text, with the same encoding.
    if (flags & gcTitleCase) TitleCase(text, Encoding());
    return glo::wstring(std::string_view(text, strnlen(text, gcLabelBytes)), Encoding());
}

std::wstring MapDirectory_t::GetLabel(std::uint32_t offset, std::uint32_t flags) const {
    return FetchLabel(&offset, MDB_MDR_LBL_INDEX, flags);
}

std::wstring MapDirectory_t::GetLabel(MDB_mdr_ustreet_type street, std::uint32_t flags) const {
    if (flags & gcComposedStreet) return FetchLabel(&street, MDB_MDR_LBL_BODY, flags);
    return FetchLabel(&street.lbl, MDB_MDR_LBL_INDEX, flags);
}

namespace {

// The directories of every family and thread. Entries are never removed: a directory that failed to open stays.
class DirectoryTable_t {
public:
    ~DirectoryTable_t() {
        for (auto& [key, directory] : mDirectories) {
            try {
                directory.reset();
            } catch (...) {  // NOLINT(bugprone-empty-catch): a closing file must not end the process at its exit.
            }
        }
    }

    // Looks up by family and calling thread, and opens under the lock on a miss. Make runs before
    // anything is inserted, so when it throws no entry is left and the next request tries again.
    // An entry outlives its thread; a later thread that is given the same id finds it.
    MapDirectory_t& Get(std::uint16_t family) {
        thr::SmartCriticalSection_t const lock(mSection);
        Key_t const key{family, win::GetThreadId()};
        if (auto const found = mDirectories.find(key); found != mDirectories.end()) return *found->second;
        mDirectories.emplace(key, Make(family));
        auto const found = mDirectories.find(key);
        glo::Assert(found != mDirectories.end() && found->second != nullptr);
        return *found->second;
    }

private:
    using Key_t = std::pair<std::uint16_t, std::uint32_t>;

    // Family 0 and a family with no known index folder get a directory that is not open, so
    // callers should ask IsOpen. An unregistered family, or a folder without any index, raises.
    static std::unique_ptr<MapDirectory_t> Make(std::uint16_t family) {
        if (family == 0) return std::make_unique<MapDirectory_t>();
        tdb::Families_t const& families = tdb::Registry().Families();
        auto const found = families.find(family);
        if (found == families.end()) throw tdb::Exception_t(L"Looking for Family ID: " + std::to_wstring(family));
        tdb::Family_t const& info = found->second;
        if (!info.MdrFolder().IsKnown()) return std::make_unique<MapDirectory_t>();
        MapsDatabase_t const database = OpenMdrDatabase(info, thr::Event_t());
        std::vector<std::wstring> const names = database.FindAllDirectories();
        if (names.empty()) {
            throw MapException_t(L"No map directory files found.\nFamily: " + std::to_wstring(family) +
                                 L"\nMdr file name: " + info.MdrFolder().Value() + L"\n");
        }
        // Only the first listed index is used, however many the folder holds; the empty list was
        // ruled out above.
        return std::make_unique<MapDirectory_t>(family, database, names.front());
    }

    thr::CriticalSection_t mSection;
    std::map<Key_t, std::unique_ptr<MapDirectory_t>> mDirectories;
};

}  // namespace

// The singleton lock covers the construction of the table and is held while the directory is
// opened, and it is taken before the table's own lock. The reference stays good after both are
// released, because entries are not removed.
MapDirectory_t& MapDirectory(std::uint16_t family) {
    thr::SmartCriticalSection_t const lock(glo::SingletonCriticalSection());
    static DirectoryTable_t table;
    return table.Get(family);
}

// The argument's type picks the overload: 16 bits are a family, 32 bits an id whose family part is
// taken out first. A family held in a 32-bit variable would be read as an id.
MapDirectory_t& MapDirectory(std::uint32_t id) {
    return MapDirectory(tdb::GetIdFamilyComponent(id));
}

}  // namespace mpl
