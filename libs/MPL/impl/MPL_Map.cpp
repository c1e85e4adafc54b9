/*
 * Wraps the reader's work area for one map and answers questions about it. Both ways of opening
 * end in OpenWorkArea, which drops the old work area, creates a new one and lets MDB_open fill it;
 * the getters then read its header tables directly. Summary info is fetched on first use and kept
 * until Close, together with a cache of labels. Several getters check just that a work area
 * exists, so callers should open the map before asking anything.
 */
#include "MPL_Map.h"

#include "GLO_Assert.h"
#include "GLO_Encoding.h"
#include "MPB_FileHooks.h"
#include "MPL_Callbacks.h"
#include "MPL_CustomDrawTypes.h"
#include "TDB_ProductDir.h"
#include "TDB_ProductId.h"
#include "core/MDB_Open.h"
#include "core/MDB_Window.h"
#include "features/MDB_TypeLists.h"

namespace mpl {
namespace {

constexpr std::uint32_t cDefaultCodePage = 1252;
constexpr std::uint32_t cNotRouteable = 0x00120001;  // Its maps carry routing data that no route may use.
constexpr std::uint32_t cJpnAlternateSearch = 0x78;  // Flags of the prefecture table: a sort list exists.

// Summary flags.
constexpr std::uint32_t cPartial = 1u << 5;
constexpr std::uint32_t cNumberAfterStreet = 1u << 12;
constexpr std::uint32_t cPostcodeBeforeCity = 1u << 13;

// A level counts when it has a first subdivision and its bit in level_mask is clear. With a mask
// of 5, levels 0 and 2 are rejected, while level 1 passes if its subdivision is non-zero.
bool HasOwnData(MDB_tre_wa_type::values_type const& tre, int level) {
    return tre.first_subdivision[level] != 0 && (tre.level_mask >> level & 1) == 0;
}

// The levels from the lowest number present to the highest, clamped to the table.
std::pair<int, int> LevelRange(MDB_tre_wa_type::values_type const& tre) {
    int const last = static_cast<int>(tre.first_subdivision.size()) - 1;
    return {std::min<int>(tre.lowest_level, last), std::min<int>(tre.highest_level, last)};
}

}  // namespace

Map_t::Map_t() : mCodePage(win::AsciiEncoding()), mLabelCache(std::make_unique<LabelCache_t>()) {}

// Delegating to Map_t() first creates the label cache, which Close, called at the start of
// opening, dereferences.
Map_t::Map_t(std::uint32_t productId, MapsDatabase_t const& database, std::wstring const& mapName,
             MDB_srt_wa_type const& sort)
    : Map_t() {
    Open(productId, database, mapName, sort);
}

Map_t::Map_t(std::uint32_t productId, MapsDatabase_t const& database, std::wstring const& mapName,
             std::wstring const& sortName)
    : Map_t() {
    Open(productId, database, mapName, sortName);
}

// The label cache is new and empty, and mInfo is left out, so the copy reads its summary again
// when first asked.
Map_t::Map_t(Map_t const& other)
    : mProductId(other.mProductId),
      mWorkArea(other.mWorkArea),
      mCodePage(other.mCodePage),
      mLabelCache(std::make_unique<LabelCache_t>()) {}

Map_t& Map_t::operator=(Map_t const& other) {
    // Needed because Close below releases mWorkArea before it is read from the other map;
    // assigning a map to itself would lose it.
    if (this == &other) return *this;
    mProductId = other.mProductId;
    mCodePage = other.mCodePage;
    Close();
    mWorkArea = other.mWorkArea;
    return *this;
}

Map_t::~Map_t() = default;

void Map_t::Open(std::uint32_t productId, MapsDatabase_t const& database, std::wstring const& mapName,
                 MDB_srt_wa_type const& sort) {
    OpenWorkArea(productId, database, mapName, nullptr, {});
    // Must follow OpenWorkArea, which replaces the whole work area; a sort assigned earlier would
    // be discarded with the old one. The null sort name tells MDB_open that none is named.
    Work().srt = sort;
}

void Map_t::Open(std::uint32_t productId, MapsDatabase_t const& database, std::wstring const& mapName,
                 std::wstring const& sortName) {
    std::string const sort = glo::string(sortName, win::AsciiEncoding());
    OpenWorkArea(productId, database, mapName, sort.c_str(), sortName);
}

// Closes first, so a failed open does not bring the previous map back. On failure the exception
// carries the database path, the map name and, if one was given, the sort name.
void Map_t::OpenWorkArea(std::uint32_t productId, MapsDatabase_t const& database, std::wstring const& mapName,
                         char const* sortName, std::wstring const& sortText) {
    Close();
    mWorkArea = glo::MakeSmart<MapWorkArea_t>();
    mProductId = productId;
    MDB_user_hndl_type handle;
    handle.database = database;
    handle.family_id = tdb::GetIdFamilyComponent(productId);
    InstallCallbacks(handle);
    std::string const name = glo::string(mapName, win::AsciiEncoding());
    MDB_work_area_tag_type& wa = Work();
    // Clears any earlier failure, so that the line added to the exception below belongs to this
    // open.
    ForgetFileFailure();
    if (int const status = MDB_open(&wa, name.c_str(), sortName, handle); status != 0) {
        std::wstring message = L"Image: " + database.Path() + L"\n" + L"Map: " + mapName + L"\n";
        if (sortName) message += L"Sort: " + sortText + L"\n";
        throw MdbException_t(status, message + FileFailureLine());
    }
    // The default is written into the work area itself because Encoding reads it from there;
    // mCodePage is copied afterwards so that the two agree.
    if (wa.lbl.values.code_page == 0) wa.lbl.values.code_page = cDefaultCodePage;
    mCodePage = std::uint32_t{wa.lbl.values.code_page};
    wa.srch.point_types.make_inclusive();
    wa.srch.line_types.make_inclusive();
    wa.srch.area_types.make_inclusive();
}

// Info and labels were read from the work area being dropped, so they go with it; otherwise the
// next map opened would answer with the old one's data.
void Map_t::Close() {
    mWorkArea = nullptr;
    mInfo.MakeUnknown();
    mLabelCache->clear();
}

bool Map_t::IsOpen() const {
    return mWorkArea && mWorkArea->IsOpen();
}

void Map_t::AssertOpen() const {
    glo::Assert(IsOpen());
}

// Checks that a work area exists, not that it is open, because OpenWorkArea needs it before
// MDB_open has run.
MDB_work_area_tag_type& Map_t::Work() const {
    glo::Assert(static_cast<bool>(mWorkArea));
    return mWorkArea->WorkArea();
}

std::uint32_t Map_t::Id() const {
    AssertOpen();
    return Work().values.map_id;
}

std::wstring Map_t::Name() const {
    AssertOpen();
    // The length is bounded by the array size, since a name that fills the field may have no
    // terminator.
    MDB_work_area_tag_type const& wa = Work();
    return glo::wstring(std::string_view(wa.values.map_name, strnlen(wa.values.map_name, sizeof wa.values.map_name)),
                        Encoding());
}

std::uint32_t Map_t::Encoding() const {
    return Work().lbl.values.code_page;
}

MDB_work_area_tag_type* Map_t::WorkArea() const {
    return &Work();
}

MDB_srt_wa_type& Map_t::SortWorkArea() const {
    return Work().srt;
}

MapsDatabase_t& Map_t::Database() const {
    AssertOpen();
    return Work().user_hndl.database;
}

// Reads the summary once and caches it; mInfo is set after the status check, so a failed read that
// throws is tried again next time. The returned reference should not be kept across Close or Open.
MDB_map_info_type const& Map_t::Info() const {
    AssertOpen();
    if (!mInfo.IsKnown()) {
        MDB_map_info_type info{};
        MdbAssert(MDB_get_map_info(&Work(), &info, 0, nullptr), MdbReturnCodes_t::Strict, Id());
        mInfo = info;
    }
    return mInfo.Value();
}

std::uint16_t Map_t::Series() const {
    return Info().series;
}

// Tests bit 5. Flags of 0x1020 make this and AddrNumberIsAfterStreet true, and
// PostalCodeIsBeforeCity false.
bool Map_t::IsPartial() const {
    return (Info().flags & cPartial) != 0;
}

bool Map_t::AddrNumberIsAfterStreet() const {
    return (Info().flags & cNumberAfterStreet) != 0;
}

bool Map_t::PostalCodeIsBeforeCity() const {
    return (Info().flags & cPostcodeBeforeCity) != 0;
}

// Follows the search's current level, so the answer can change as a search moves to another level.
std::uint8_t Map_t::Resolution() const {
    AssertOpen();
    MDB_work_area_tag_type const& wa = Work();
    std::uint8_t const level = wa.srch.values.current_level;
    glo::Assert(level < wa.tre.values.effective_resolution.size());
    return wa.tre.values.effective_resolution[level];
}

// Walks from the highest level down and takes the first with data of its own, relying on higher
// levels having fewer bits. With 24, 22, 20 and 18 bits on levels 0 to 3 and level 3 masked out,
// this gives 20 and MaxResolution gives 24.
std::uint8_t Map_t::MinResolution() const {
    auto const& tre = Work().tre.values;
    auto const [lowest, highest] = LevelRange(tre);
    for (int level = highest; level >= lowest; --level) {
        if (HasOwnData(tre, level)) return tre.resolution_bits[level];
    }
    throw MdbException_t(1, L"Map: " + std::to_wstring(Work().values.map_id) + L"\n" + L"No level with data.\n");
}

std::uint8_t Map_t::MaxResolution() const {
    auto const& tre = Work().tre.values;
    auto const [lowest, highest] = LevelRange(tre);
    for (int level = lowest; level <= highest; ++level) {
        if (HasOwnData(tre, level)) return tre.resolution_bits[level];
    }
    throw MdbException_t(1, L"Map: " + std::to_wstring(Work().values.map_id) + L"\n" + L"No level with data.\n");
}

geo::Box_t Map_t::Extents() const {
    AssertOpen();
    return Work().values.bbox;
}

// The capacity sizes both buffers and is passed to the reader as its limit. Status 0 decides by
// the count, and 3 means false at once; other statuses go through MdbAssert and give false if it
// returns.
bool Map_t::HaveTypes(TypeList_t list, std::uint32_t capacity) const {
    std::vector<std::uint16_t> types(capacity);
    std::vector<std::uint32_t> subtypes(capacity);
    std::uint32_t count = 0;
    int const status = list(&Work(), types.data(), capacity, &count, subtypes.data());
    if (status == 0) return count != 0;
    if (status == 3) return false;
    MdbAssert(status, MdbReturnCodes_t::EndAllowed, Work().values.map_id);
    return false;
}

bool Map_t::HavePointData() const {
    return HaveTypes(MDB_get_pnt_flist, 512);
}

bool Map_t::HaveLineData() const {
    return HaveTypes(MDB_get_line_flist, 320);
}

bool Map_t::HaveAreaData() const {
    return HaveTypes(MDB_get_area_flist, 384);
}

std::uint32_t Map_t::CityCount() const {
    return Work().lbl.values.tables[MDB_LBL_CITIES].count;
}

std::uint32_t Map_t::StateCount() const {
    return Work().lbl.values.tables[MDB_LBL_STATES].count;
}

std::uint32_t Map_t::CountryCount() const {
    return Work().lbl.values.tables[MDB_LBL_COUNTRIES].count;
}

bool Map_t::HasJpnAddressTable() const {
    return Work().lbl.values.tables[MDB_LBL_PREFECTURES].size != 0;
}

bool Map_t::HasJpnAddressAlternateSearch() const {
    // One of bits 3 to 6 is enough: flags of 0x08 give true, 0x07 gives false.
    return (Work().lbl.values.tables[MDB_LBL_PREFECTURES].flags & cJpnAlternateSearch) != 0;
}

// The product test comes before AssertOpen, so that product gets false even when no map is open.
// Otherwise the answer is whether the first routing file is open.
bool Map_t::IsRouteable() const {
    tdb::Product_t const& product = tdb::ProductDir().FindProduct(mProductId);
    if (product.Id() == cNotRouteable) return false;
    AssertOpen();
    return MDB_fopen_chk(Work().nod.files[0]);
}

// The callback is registered with the current work area, which Open replaces, so set it after
// opening. The context is passed on as given and must stay valid while searches can call back.
void Map_t::SetSearchProgressCallback(ProgressCallback_t callback, void* context) const {
    MDB_set_srch_prg_cb(&Work(), callback, context);
}

}  // namespace mpl
