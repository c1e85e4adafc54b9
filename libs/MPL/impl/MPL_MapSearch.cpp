/*
 * Sets what a map search covers and walks the features, label-file names and Japanese addresses
 * that it yields. A collection pairs a first step, which prepares the state and allocates an item,
 * with a next step, which refills that item or, at the end, deletes it and nulls the pointer.
 * Resolution, box and filters live in the map's work area and are written when a feature walk
 * takes its first step, so a second walk started meanwhile changes them for both. Single and
 * nearest reads need no walk. MdbAssert raises errors, and where the end is allowed it lets that
 * status through as an ordinary answer.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "GLO_Assert.h"
#include "GLO_Encoding.h"
#include "GLO_NoCase.h"
#include "GLO_Text.h"
#include "MPL_Map.h"
#include "MPL_MapDetail.h"
#include "MPL_NameCompare.h"
#include "address/MDB_NearestAddress.h"
#include "bits/MDB_FixedPoint.h"
#include "core/MDB_Collation.h"
#include "core/MDB_Window.h"
#include "features/MDB_Features.h"
#include "guidance/MDB_RoadSigns.h"
#include "roads/MDB_LinkLines.h"

namespace mpl {
namespace {

constexpr std::uint16_t cCapacity = 257;      // Points of a feature read.
constexpr std::uint16_t cAreaCapacity = 258;  // Of a single area.
constexpr std::uint32_t cTextBuffer = 151;
// As a signed number this is -1073741825. It stands in the latitudes of an inner box to say that
// there is none.
constexpr std::int32_t cNoLatitude = static_cast<std::int32_t>(0xBFFFFFFF);

MDB_bbox_type_tag const cNoExclusion{cNoLatitude, 0x7FFFFFFF, cNoLatitude, 0x7FFFFFFF};

MDB_bbox_type_tag ReaderBox(geo::Box_t const& box) {
    MDB_bbox_type_tag result;
    result.cvt(box);
    return result;
}

scposn_type ReaderPosition(geo::Position_t const& position) {
    scposn_type result;
    result.cvt(position);
    return result;
}

// These three are passed as function pointers to ApplyCriteria, which can so replace one filter
// and leave the other two alone.
Filter_t& PointFilter(MDB_srch_wa_type& search) {
    return search.point_types;
}
Filter_t& LineFilter(MDB_srch_wa_type& search) {
    return search.line_types;
}
Filter_t& AreaFilter(MDB_srch_wa_type& search) {
    return search.area_types;
}

// Runs a next step: keeps the item on 0, else deletes it.
template <class Item>
void Advance(Item*& item, int status, std::uint32_t mapId) {
    // Comes before the delete: an error throws here and leaves the item with its owner, while the
    // end status passes and is handled below.
    MdbAssert(status, MdbReturnCodes_t::EndAllowed, mapId);
    if (status != 0) {
        delete item;
        item = nullptr;
    }
}

// Owns the item while the status is checked, so an exception frees it. Status 0 hands it to the
// caller, and the end gives null.
template <class Item>
Item* First(std::unique_ptr<Item> item, int status, std::uint32_t mapId) {
    MdbAssert(status, MdbReturnCodes_t::EndAllowed, mapId);
    return status == 0 ? item.release() : nullptr;
}

}  // namespace

// Moves the house number behind the street in place. "12 Main St Springfield", with lengths 2, 7
// and 11, becomes "Main St 12 Springfield"; whatever follows the three parts stays where it is.
void PutNumberAfterStreet(wchar_t* text, std::size_t capacity, std::size_t number, std::size_t street,
                          std::size_t trailing) {
    std::size_t const length = wcsnlen(text, capacity);
    // The parts and the single characters between them must fit the text: 2 + 1 + 7 + 1 + 11 = 22
    // in the example. Lengths that claim more leave the text unchanged, since reading by them
    // would run past its end.
    if (number + 1 + street + (trailing != 0 ? 1 + trailing : 0) > length) return;
    // Built apart from `text`, because the parts would overwrite each other if they were moved
    // directly.
    std::wstring rewritten = std::wstring(text + number + 1, street) + L" " + std::wstring(text, number);
    if (trailing != 0) rewritten += L" " + std::wstring(text + number + 1 + street + 1, trailing);
    // As many characters go back as were taken out, so the terminator needs no rewriting.
    std::copy(rewritten.begin(), rewritten.end(), text);
}

// The state points into this object's own buffer, which is why copying can't be left to the
// default members.
TextEntityWorkspace_t::TextEntityWorkspace_t() {
    state.buffer = buffer;
    state.size = sizeof buffer;
}

TextEntityWorkspace_t::TextEntityWorkspace_t(TextEntityWorkspace_t const& other) : state(other.state) {
    std::memcpy(buffer, other.buffer, sizeof buffer);
    // The copied state still points to the other object's buffer. Without this line the copy would
    // read its pieces there, even after that object is gone.
    state.buffer = buffer;
}

TextEntityWorkspace_t& TextEntityWorkspace_t::operator=(TextEntityWorkspace_t const& other) {
    state = other.state;
    std::memcpy(buffer, other.buffer, sizeof buffer);
    // The pointer is redirected as in the copy constructor; the size needs no change, as both
    // buffers are equally long.
    state.buffer = buffer;
    return *this;
}

// Tests the position against the shape and box already loaded. An answer other than 1 counts as
// outside.
bool Area_t::Contains(geo::Position_t const& position) const {
    scposn_type const at = ReaderPosition(position);
    return MDB_pnt_in_polygon(area.shape.data(), static_cast<std::uint32_t>(area.shape.size()), &area.values.bbox,
                              &at) == 1;
}

void TextEntity_t::Type(std::uint8_t kind) {
    // Kinds 0 to 4 are accepted. The check precedes the assignment, so a refused kind leaves the
    // old one in place.
    if (kind > 4) throw MdbException_t(1, L"Text entity kind: " + std::to_wstring(kind) + L"\n");
    mKind = kind;
}

// Search settings.

void Map_t::Resolution(std::uint8_t resolution) const {
    // A closed map ignores this setting, as it does the boxes below, while the functions that read
    // the boxes back assert that it is open.
    if (IsOpen()) MDB_set_rsltn(&Work(), resolution, 0);
}

// Setting the outer box also drops the inner one, so an exclusion has to be set after the box and
// not before.
void Map_t::BoundingBox(geo::Box_t const& box) const {
    if (!IsOpen()) return;
    Work().srch.values.box = ReaderBox(box);
    Work().srch.values.inner_box = cNoExclusion;
}

// The work area holds boxes, so the circle is turned into one. Like other boxes set this way, it
// drops the exclusion.
void Map_t::SearchCircle(geo::Circle_t const& circle) const {
    BoundingBox(geo::Box_t(circle));
}

geo::Box_t Map_t::BoundingBox() const {
    AssertOpen();
    return Work().srch.values.box;
}

// An unknown box lifts the exclusion.
void Map_t::ExclusionaryBoundingBox(glo::Optional_t<geo::Box_t> const& box) const {
    if (!IsOpen()) return;
    Work().srch.values.inner_box = box.IsKnown() ? ReaderBox(box.Value()) : cNoExclusion;
}

void Map_t::ExclusionarySearchCircle(glo::Optional_t<geo::Circle_t> const& circle) const {
    // Handled apart because an unknown circle has no value from which to make a box.
    if (!circle.IsKnown()) return ExclusionaryBoundingBox(glo::Optional_t<geo::Box_t>());
    ExclusionaryBoundingBox(geo::Box_t(circle.Value()));
}

glo::Optional_t<geo::Box_t> Map_t::ExclusionaryBoundingBox() const {
    AssertOpen();
    MDB_bbox_type_tag const& inner = Work().srch.values.inner_box;
    // One marked latitude is enough to report no exclusion, so what the setter stored for an
    // unknown box comes back as unknown.
    if (inner.north == cNoLatitude || inner.south == cNoLatitude) return {};
    return geo::Box_t(inner);
}

// Returns a reference into the work area and not a snapshot: when a search replaces the filter,
// the reference shows the new one. The line and area versions do the same.
Filter_t const& Map_t::PointTypes() const {
    return Work().srch.point_types;
}
Filter_t const& Map_t::LineTypes() const {
    return Work().srch.line_types;
}
Filter_t const& Map_t::AreaTypes() const {
    return Work().srch.area_types;
}
void Map_t::ValidPointTypes(Filter_t const& filter) const {
    Work().srch.point_types = filter;
}
void Map_t::ValidLineTypes(Filter_t const& filter) const {
    Work().srch.line_types = filter;
}
void Map_t::ValidAreaTypes(Filter_t const& filter) const {
    Work().srch.area_types = filter;
}

// Narrows area searches to one type. Clearing comes first, so types from an earlier filter don't
// remain beside the new one.
void Map_t::ValidAreaType(std::uint16_t type) const {
    Filter_t& filter = Work().srch.area_types;
    filter.clear();
    filter.make_inclusive();
    filter.insert(type);
}

// Copies the resolution, box and filter in force, so that a search can be repeated with them
// later. The exclusion is not part of the criteria.
Criteria_t Map_t::PointCriteria() const {
    return {Resolution(), BoundingBox(), PointTypes()};
}
Criteria_t Map_t::LineCriteria() const {
    return {Resolution(), BoundingBox(), LineTypes()};
}
Criteria_t Map_t::AreaCriteria() const {
    return {Resolution(), BoundingBox(), AreaTypes()};
}

// The box goes in through BoundingBox, which resets the inner box: an exclusion set before a
// walk's first step is gone once that step has applied its criteria.
void Map_t::ApplyCriteria(Criteria_t const& criteria, Filter_t& (*select)(MDB_srch_wa_type&)) const {
    Resolution(criteria.resolution);
    BoundingBox(criteria.box);
    select(Work().srch) = criteria.filter;
}

// Collections.

Map_t::PointItems_t Map_t::FindPoints(Criteria_t const& criteria) const {
    // Criteria and steps travel together; the work area receives the criteria in GetFirstPoint.
    return {criteria, *this, &Map_t::GetFirstPoint, &Map_t::GetNextPoint};
}
Map_t::LineItems_t Map_t::FindLines(Criteria_t const& criteria) const {
    return {criteria, *this, &Map_t::GetFirstLine, &Map_t::GetNextLine};
}
Map_t::AreaItems_t Map_t::FindAreas(Criteria_t const& criteria) const {
    return {criteria, *this, &Map_t::GetFirstArea, &Map_t::GetNextArea};
}
Map_t::NrstAreaItems_t Map_t::FindNrstAreas(NrstCriteria_t const& criteria) const {
    return {criteria, *this, &Map_t::GetFirstNrstArea, &Map_t::GetNextNrstArea};
}
Map_t::ServiceItems_t Map_t::FindServices(std::uint32_t exit) const {
    return {exit, *this, &Map_t::GetFirstService, &Map_t::GetNextService};
}
Map_t::LightSectorItems_t Map_t::FindLightSectors(MDB_aux_info_type const& light) const {
    return {light, *this, &Map_t::GetFirstLightSector, &Map_t::GetNextLightSector};
}
Map_t::LightFlashItems_t Map_t::FindLightFlashes(MDB_aux_info_type const& light) const {
    return {light, *this, &Map_t::GetFirstLightFlash, &Map_t::GetNextLightFlash};
}
Map_t::TextEntityItems_t Map_t::FindTextEntities(std::uint32_t offset) const {
    return {offset, *this, &Map_t::GetFirstTextEntity, &Map_t::GetNextTextEntity};
}

// The unnamed Map_t parameter is the place where other walks keep their state. Points, lines and
// areas keep theirs in the work area and have no use for it.
Point_t* Map_t::GetFirstPoint(Map_t&, Criteria_t const& criteria) const {
    ApplyCriteria(criteria, PointFilter);
    auto item = std::make_unique<Point_t>();
    // The status is fetched in its own statement. Within the call to First, the item could be
    // moved away before its members were reached.
    int const status = MDB_get_1st_pnt(&Work(), &item->point, &item->aux);
    return First(std::move(item), status, Work().values.map_id);
}

// Needs a live item to refill, so it must not be called again once a walk has ended and left null.
void Map_t::GetNextPoint(Point_t*& item, Map_t&) const {
    Advance(item, MDB_get_nxt_pnt(&Work(), &item->point, &item->aux), Work().values.map_id);
}

Line_t* Map_t::GetFirstLine(Map_t&, Criteria_t const& criteria) const {
    ApplyCriteria(criteria, LineFilter);
    auto item = std::make_unique<Line_t>();
    int const status = MDB_get_1st_line(&Work(), &item->line, cCapacity, &item->aux);
    return First(std::move(item), status, Work().values.map_id);
}

void Map_t::GetNextLine(Line_t*& item, Map_t&) const {
    Advance(item, MDB_get_nxt_line(&Work(), &item->line, cCapacity, &item->aux), Work().values.map_id);
}

Area_t* Map_t::GetFirstArea(Map_t&, Criteria_t const& criteria) const {
    ApplyCriteria(criteria, AreaFilter);
    auto item = std::make_unique<Area_t>();
    int const status = MDB_get_1st_area(&Work(), &item->area, cCapacity, &item->aux);
    return First(std::move(item), status, Work().values.map_id);
}

void Map_t::GetNextArea(Area_t*& item, Map_t&) const {
    Advance(item, MDB_get_nxt_area(&Work(), &item->area, cCapacity, &item->aux), Work().values.map_id);
}

// The position is converted once and kept as the state of the walk, since each later step passes
// it to the reader again.
Area_t* Map_t::GetFirstNrstArea(scposn_type& position, NrstCriteria_t const& criteria) const {
    ApplyCriteria(criteria, AreaFilter);
    position = ReaderPosition(criteria.position);
    auto item = std::make_unique<Area_t>();
    int const status = MDB_get_1st_nrst_area(&Work(), &position, &item->area, cCapacity);
    return First(std::move(item), status, Work().values.map_id);
}

void Map_t::GetNextNrstArea(Area_t*& item, scposn_type& position) const {
    Advance(item, MDB_get_nxt_nrst_area(&Work(), &position, &item->area, cCapacity), Work().values.map_id);
}

// Services of an exit have consecutive indexes. With `exit` 40 and a count of 3, the walk covers
// 40, 41 and 42, and `end` is 43. A first read that fails gives null without an exception, while a
// failed count raises.
MDB_ex_srvc_type* Map_t::GetFirstService(ServiceSearch_t& search, std::uint32_t const& exit) const {
    std::uint16_t count = 0;
    MdbAssert(MDB_get_n_exit_srvcs(&Work(), exit, &count), MdbReturnCodes_t::Strict, 0);
    search.current = exit;
    search.end = exit + count;
    auto item = std::make_unique<MDB_ex_srvc_type>();
    item->index = search.current;
    return MDB_get_exit_srvc(&Work(), item.get()) == 0 ? item.release() : nullptr;
}

void Map_t::GetNextService(MDB_ex_srvc_type*& item, ServiceSearch_t& search) const {
    ++search.current;
    // The status that Advance takes as the end. It stays when the indexes run out, so the item is
    // deleted without another read.
    int status = 3;
    if (search.current < search.end) {
        item->index = search.current;
        status = MDB_get_exit_srvc(&Work(), item);
    }
    Advance(item, status, Work().values.map_id);
}

// The light is needed for this first step alone; `state` carries the walk from then on.
MDB_light_sctr_type* Map_t::GetFirstLightSector(MDB_light_sctr_sws_type& state, MDB_aux_info_type const& light) const {
    auto item = std::make_unique<MDB_light_sctr_type>();
    int const status = MDB_get_1st_light_sctr(&Work(), &light, &state, item.get());
    return First(std::move(item), status, Work().values.map_id);
}

void Map_t::GetNextLightSector(MDB_light_sctr_type*& item, MDB_light_sctr_sws_type& state) const {
    Advance(item, MDB_get_nxt_light_sctr(&Work(), &state, item), Work().values.map_id);
}

MDB_light_flash_type* Map_t::GetFirstLightFlash(MDB_light_flash_sws_type& state, MDB_aux_info_type const& light) const {
    auto item = std::make_unique<MDB_light_flash_type>();
    int const status = MDB_get_1st_light_flash(&Work(), &light, &state, item.get());
    return First(std::move(item), status, Work().values.map_id);
}

void Map_t::GetNextLightFlash(MDB_light_flash_type*& item, MDB_light_flash_sws_type& state) const {
    Advance(item, MDB_get_nxt_light_flash(&Work(), &state, item), Work().values.map_id);
}

// The pieces of the current entity after the first, then its kind.
void Map_t::ReadTextEntity(TextEntity_t& item, TextEntityWorkspace_t& workspace) const {
    MDB_txt_unpck_ws_type& state = workspace.state;
    // The caller's step has already put the first piece in the buffer, so it must be saved before
    // the loop reuses that buffer for the next one.
    item.text.assign(workspace.buffer, strnlen(workspace.buffer, sizeof workspace.buffer));
    // Each piece delivers bits of the entity, so a walk of pieces ends within the entity's own length.
    while (state.more != 0) {
        // Strict, because the state has announced more: an end in the middle of an entity is an
        // error and not the end of the walk.
        MdbAssert(MDB_get_nxt_txt_entity(&Work(), &state), MdbReturnCodes_t::Strict, Work().values.map_id);
        item.text.append(workspace.buffer, strnlen(workspace.buffer, sizeof workspace.buffer));
    }
    // Taken from the state after the last piece. A kind above 4 raises here.
    item.Type(state.kind);
}

// The offset goes in through the state. No item is allocated until an entity is found, and
// unique_ptr frees it if one of its further pieces can't be read.
TextEntity_t* Map_t::GetFirstTextEntity(TextEntityWorkspace_t& workspace, std::uint32_t const& offset) const {
    workspace.state.reference = offset;
    int const status = MDB_get_1st_txt_entity(&Work(), &workspace.state);
    MdbAssert(status, MdbReturnCodes_t::EndAllowed, Work().values.map_id);
    if (status != 0) return nullptr;
    auto item = std::make_unique<TextEntity_t>();
    ReadTextEntity(*item, workspace);
    return item.release();
}

void Map_t::GetNextTextEntity(TextEntity_t*& item, TextEntityWorkspace_t& workspace) const {
    // The same reader call fetches both the further pieces of an entity and the next entity.
    // ReadTextEntity must have read the current one to its end, or this would return one of its
    // pieces.
    int const status = MDB_get_nxt_txt_entity(&Work(), &workspace.state);
    Advance(item, status, Work().values.map_id);
    if (item) ReadTextEntity(*item, workspace);  // A step that throws leaves the item to its iterator.
}

// Single reads.

Point_t Map_t::Point(std::uint32_t reference) const {
    AssertOpen();
    Point_t result;
    // The wanted id goes in through the record itself, and the reader fills in the rest. Line and
    // Area work the same way.
    result.point.values.point_id = reference;
    MdbAssert(MDB_get_pnt(&Work(), &result.point, &result.aux), MdbReturnCodes_t::Strict, Id());
    return result;
}

Line_t Map_t::Line(std::uint32_t reference) const {
    AssertOpen();
    Line_t result;
    result.line.values.line_id = reference;
    // Strict, since a caller who names an id expects a record: one that can't be read raises,
    // where a walk would just end.
    MdbAssert(MDB_get_line(&Work(), &result.line, cCapacity, &result.aux), MdbReturnCodes_t::Strict, Id());
    return result;
}

Area_t Map_t::Area(std::uint32_t reference) const {
    AssertOpen();
    Area_t result;
    result.area.values.area_id = reference;
    // Room for 258 points, one more than the walks and nearest searches allow.
    MdbAssert(MDB_get_area(&Work(), &result.area, cAreaCapacity, &result.aux), MdbReturnCodes_t::Strict, Id());
    return result;
}

MDB_chart_meta_type Map_t::ChartMetaData(std::uint32_t index) const {
    AssertOpen();
    MDB_chart_meta_type result;
    result.index = index;
    MdbAssert(MDB_get_chart_metadata(&Work(), &result), MdbReturnCodes_t::Strict, Id());
    return result;
}

MDB_ex_rd_type Map_t::ExitRoad(std::uint32_t number) const {
    AssertOpen();
    MDB_ex_rd_type result;
    result.number = number;
    MdbAssert(MDB_get_road_exit_list(&Work(), &result), MdbReturnCodes_t::Strict, Id());
    return result;
}

// Fills the caller's record by index. A failure is reported with 0 in place of the map id, as in
// the Japanese record reads that follow.
void Map_t::GetCityInfo(std::uint32_t index, MDB_ucity_type& city) const {
    city.index = index;
    MdbAssert(MDB_get_city_info(&Work(), &city, 0), MdbReturnCodes_t::Strict, 0);
}

void Map_t::GetJpnPrefectureInfo(std::uint32_t id, MDB_unpacked_prefecture_type& record) const {
    MdbAssert(MDB_get_prefecture_rec(&Work(), id, &record), MdbReturnCodes_t::Strict, 0);
}

void Map_t::GetJpnCityInfo(std::uint32_t id, MDB_unpacked_prefecture_city_type& record) const {
    MdbAssert(MDB_get_prefecture_city_rec(&Work(), id, &record), MdbReturnCodes_t::Strict, 0);
}

void Map_t::GetJpnHousingAreaInfo(std::uint32_t id, MDB_unpacked_housing_area_type& record) const {
    MdbAssert(MDB_get_housing_area_rec(&Work(), id, &record), MdbReturnCodes_t::Strict, 0);
}

// Nearest searches.

namespace {

// Separates nothing found, which gives false, from a failed read, which raises.
bool Found(int status, std::uint32_t mapId) {
    MdbAssert(status, MdbReturnCodes_t::EndAllowed, mapId);
    return status == 0;
}

}  // namespace

bool Map_t::GetNrstArea(geo::Position_t const& position, mdb_ual_type_tag& area) const {
    if (!IsOpen()) return false;
    scposn_type const at = ReaderPosition(position);
    return Found(MDB_get_nrst_area(&Work(), &at, &area, cCapacity), Id());
}

// `line` serves the reader as a buffer, and `results` must have room for `count` entries. False
// can also mean that the map is closed.
bool Map_t::GetNrstLines(geo::Position_t const& position, MDB_uline_type& line, MDB_nrst_linfo_type* results,
                         std::uint16_t count) const {
    if (!IsOpen()) return false;
    scposn_type const at = ReaderPosition(position);
    return Found(MDB_get_nrst_lines(&Work(), &at, &line, cCapacity, results, count), Id());
}

bool Map_t::GetNrstLines(geo::Position_t const& position, MDB_uline_type& line, MDB_nrst_linfo_type* results,
                         std::uint16_t count, MDB_nrst_adrs_type& address) const {
    if (!IsOpen()) return false;
    scposn_type const at = ReaderPosition(position);
    return Found(MDB_get_nrst_lines(&Work(), &at, &line, cCapacity, results, count, &address), Id());
}

// `value` packs two arguments: its low 15 bits go on as a number and its top bit as a flag. 0x8005
// is passed as 5 and 1.
bool Map_t::GetNrstXLines(geo::Position_t const& position, MDB_uline_type& first, MDB_uline_type& second,
                          MDB_nrst_xinfo_type& crossing, std::uint16_t value) const {
    if (!IsOpen()) return false;
    scposn_type const at = ReaderPosition(position);
    return Found(MDB_get_nrst_xlines(&Work(), &at, &first, &second, cCapacity, &crossing, value & 0x7FFF,
                                     static_cast<std::uint8_t>(value >> 15)),
                 Id());
}

bool Map_t::XrefLine(geo::Position_t const& position, MDB_uline_type& line, MDB_nrst_linfo_type& result) const {
    if (!IsOpen()) return false;
    scposn_type const at = ReaderPosition(position);
    return Found(MDB_get_lnk_xref(&Work(), &at, &line, cCapacity, &result), Id());
}

// The size of `results` on entry says how many points are wanted, and it isn't changed. With an
// empty text points are searched without regard to a name; otherwise the text is upper-cased and
// narrowed to the map's encoding first.
bool Map_t::GetNrstPoints(geo::Position_t const& position, std::vector<MDB_nrst_pinfo_type>& results,
                          std::wstring const& text) const {
    if (!IsOpen()) return false;
    MDB_nrst_pnt_input_type input{};
    // Declared outside the branch because `input` keeps pointers to this string and to the scratch
    // buffer until the search has run.
    std::string narrow;
    char scratch[64] = {};
    if (text.empty()) {
        input.kind = MDB_NRST_ALL;
    } else {
        input.kind = MDB_NRST_TEXT;
        narrow = glo::string(glo::toupperstr(text), Encoding());
        input.text = narrow.c_str();
        input.flags = 1;
        input.scratch = scratch;
        input.scratch_size = sizeof scratch;
    }
    scposn_type const at = ReaderPosition(position);
    // The reader counts in 16 bits. Without the limit, 65536 places would be passed as 0; with it,
    // places beyond 65535 are left as they were.
    std::uint16_t const count = static_cast<std::uint16_t>(std::min<std::size_t>(results.size(), 0xFFFF));
    return Found(MDB_get_nrst_pnts(&Work(), &at, &input, results.data(), count), Id());
}

// Label-file searches.

int Map_t::SplfndNearestCity(std::string const& text, MDB_city_sws_type& state, std::uint32_t first,
                             std::uint32_t second) const {
    // Lent to the state for the length of the call, as the place for the name that is found.
    char name[cTextBuffer] = {};
    state.text = name;
    state.size = sizeof name;
    state.flags = 0;
    state.typed = TypedElements(SortWorkArea(), text, Encoding());
    std::uint32_t count = 0;
    int status = MDB_splfnd_nrst_city(&Work(), text.c_str(), 1, first, second, &state, &count);
    if (status == 0) {
        std::string_view const found(name, strnlen(name, sizeof name));
        std::string_view const typed(text);
        glo::NoCaseEqualTo_t const equal{Locale()};
        // The nearest name need not begin with what was typed. For "Spring", "Springfield" is
        // kept, while "Sprague" turns the status to 3, as does a name shorter than the text. Case
        // is ignored.
        if (found.size() < typed.size() || !equal(found.substr(0, typed.size()), typed)) status = 3;
    }
    // The buffer ends with this function, so the caller's state must not keep a pointer to it.
    state.text = nullptr;
    state.size = 0;
    return status;
}

Map_t::CityItems_t Map_t::FindCities(MdbCityCriteria_t const& criteria) const {
    return {criteria, *this, &Map_t::FindFirstCity, &Map_t::FindNextCity};
}
Map_t::JpnPrefectureItems_t Map_t::FindJpnPrefectures(MdbJpnPrefectureCriteria_t const& criteria) const {
    return {criteria, *this, &Map_t::FindFirstJpnPrefecture, &Map_t::FindNextJpnPrefecture};
}
Map_t::JpnCityItems_t Map_t::FindJpnCities(MdbJpnCityCriteria_t const& criteria) const {
    return {criteria, *this, &Map_t::FindFirstJpnCity, &Map_t::FindNextJpnCity};
}
Map_t::JpnHousingAreaItems_t Map_t::FindJpnHousingAreas(MdbJpnHousingAreaCriteria_t const& criteria) const {
    return {criteria, *this, &Map_t::FindFirstJpnHousingArea, &Map_t::FindNextJpnHousingArea};
}

namespace {

constexpr std::uint32_t cPartialNames = 3;  // Both low bits of a city search's type.
constexpr std::uint32_t cAnyRegion = 0xFFFFFFFF;

// Both bits have to be set: flags of 3 or 7 qualify, 1 or 2 do not. A plain test for nonzero would
// accept either bit alone.
bool PartialNames(MdbCitySearch_t const& search) {
    return (search.Current().flags & cPartialNames) == cPartialNames;
}

}  // namespace

// Compares the label just found with the name that FindFirstCity stored in the map. That text is
// shared, so partial-name searches on one map must follow one another and not be interleaved.
bool Map_t::CityMatches(MdbCitySearch_t const& search) const {
    return NamePartialEqual_t(SortWorkArea())(mCitySearchText, search.Label());
}

FoundMdbCity_t* Map_t::FindFirstCity(MdbCitySearch_t& search, MdbCityCriteria_t const& criteria) const {
    // Has to come first, as it prepares the state that the reader searches with.
    search.AcceptCriteria(criteria, SortWorkArea());
    std::uint32_t count = 0;
    int status =
        MDB_splfnd_nrst_city(&Work(), criteria.Name().c_str(), 1, cAnyRegion, cAnyRegion, &search.Current(), &count);
    // The reader may settle on a neighbouring name. In a partial-name search a name that doesn't
    // match becomes status 3, and the walk is empty from the start.
    if (status == 0 && PartialNames(search)) {
        mCitySearchText = criteria.Name();
        if (!CityMatches(search)) status = 3;
    }
    MdbAssert(status, MdbReturnCodes_t::EndAllowed, 0);
    if (status != 0) return nullptr;
    FoundMdbCity_t* item = nullptr;
    search.ProduceResult(item);
    return item;
}

// In a partial-name search the first name that no longer matches ends the walk; later names are
// not tried.
void Map_t::FindNextCity(FoundMdbCity_t*& item, MdbCitySearch_t& search) const {
    int status = MDB_splfnd_nxt_city(&Work(), &search.Current(), 0);
    if (status == 0 && PartialNames(search) && !CityMatches(search)) status = 3;
    Advance(item, status, 0);
    // The item is null once Advance has ended the walk, and otherwise takes the new index.
    if (item) search.ProduceResult(item);
}

namespace {

// The label of a Japanese record itself, which names a result found by another label.
std::uint32_t OwnLabel(Map_t const& map, MDB_prefecture_sws_type const& state) {
    // The search state gives the id of the current record, and the record gives its label. The
    // overloads below do this for cities and housing areas, chosen by the type of the state.
    MDB_unpacked_prefecture_type record;
    map.GetJpnPrefectureInfo(state.current, record);
    return record.first_name;
}
std::uint32_t OwnLabel(Map_t const& map, MDB_prefecture_city_sws_type const& state) {
    MDB_unpacked_prefecture_city_type record;
    map.GetJpnCityInfo(state.current, record);
    return record.first_name;
}
std::uint32_t OwnLabel(Map_t const& map, MDB_housing_area_sws_type const& state) {
    MDB_unpacked_housing_area_type record;
    map.GetJpnHousingAreaInfo(state.current, record);
    return record.first_name;
}

// With alternate search the label matched names the result too; without, the record's own label does.
template <class Search, class Found>
void ProduceJpnResult(Map_t const& map, Search const& search, Found*& item) {
    if (map.HasJpnAddressAlternateSearch()) {
        search.ProduceResult(item);
    } else {
        search.ProduceResult(item, OwnLabel(map, search.Current()));
    }
}

// Shapes of the reader's first and next steps. With the state as a parameter, FirstJpn and NextJpn
// each serve prefectures, cities and housing areas alike.
template <class State>
using JpnNearest_t = int (*)(MDB_work_area_tag_type*, char const*, State*, std::uint8_t);
template <class State>
using JpnNext_t = int (*)(MDB_work_area_tag_type*, State*);

template <class Found, class Search, class Criteria, class State>
Found* FirstJpn(Map_t const& map, Search& search, Criteria const& criteria, JpnNearest_t<State> nearest) {
    // Prepares the state from the criteria before the reader uses it.
    search.AcceptCriteria(criteria, map.SortWorkArea());
    int const status = nearest(map.WorkArea(), criteria.Name().c_str(), &search.Current(),
                               static_cast<std::uint8_t>(map.HasJpnAddressAlternateSearch()));
    MdbAssert(status, MdbReturnCodes_t::EndAllowed, 0);
    if (status != 0) return nullptr;
    // Notes where the walk began, which NextJpn needs to tell when it has come round. It must
    // follow a successful first step and precede the next one.
    search.NoteFirst();
    Found* item = nullptr;
    ProduceJpnResult(map, search, item);
    return item;
}

// The table of the label file that a search walks.
constexpr MDB_lbl_tbl_index LevelOf(MDB_prefecture_sws_type const*) {
    return MDB_LBL_PREFECTURES;
}
// The argument is there for its type and isn't dereferenced, so NextJpn can pass null to pick the
// table.
constexpr MDB_lbl_tbl_index LevelOf(MDB_prefecture_city_sws_type const*) {
    return MDB_LBL_PREFECTURE_CITIES;
}
constexpr MDB_lbl_tbl_index LevelOf(MDB_housing_area_sws_type const*) {
    return MDB_LBL_HOUSING_AREAS;
}

// A step that comes back to the first result ends the results.
template <class Found, class Search, class State>
void NextJpn(Map_t const& map, Found*& item, Search& search, JpnNext_t<State> next) {
    int status = next(map.WorkArea(), &search.Current());
    MDB_lbl_tbl_type const& level = map.WorkArea()->lbl.values.tables[LevelOf(static_cast<State const*>(nullptr))];
    // A table of 1200 bytes with records of 12 holds 100 records. A record size of 0 gives 0 and
    // avoids the division.
    std::uint32_t const records = level.record_size == 0 ? 0 : level.size / level.record_size;
    // Coming round is turned into the end status, so that Advance deletes the item; without this
    // test, a walk that wraps past the last record could go on without end.
    if (status == 0 && search.HasGoneRound(records)) status = 3;
    Advance(item, status, 0);
    if (item) ProduceJpnResult(map, search, item);
}

}  // namespace

FoundMdbJpnPrefecture_t* Map_t::FindFirstJpnPrefecture(MdbJpnPrefectureSearch_t& search,
                                                       MdbJpnPrefectureCriteria_t const& criteria) const {
    // The type of the search state is deduced from the reader function passed, so the template
    // needs just the result type spelled out.
    return FirstJpn<FoundMdbJpnPrefecture_t>(*this, search, criteria, MDB_splfnd_nrst_prefecture);
}

void Map_t::FindNextJpnPrefecture(FoundMdbJpnPrefecture_t*& item, MdbJpnPrefectureSearch_t& search) const {
    NextJpn(*this, item, search, MDB_splfnd_nxt_prefecture);
}

FoundMdbJpnCity_t* Map_t::FindFirstJpnCity(MdbJpnCitySearch_t& search, MdbJpnCityCriteria_t const& criteria) const {
    return FirstJpn<FoundMdbJpnCity_t>(*this, search, criteria, MDB_splfnd_nrst_prefecture_city);
}

void Map_t::FindNextJpnCity(FoundMdbJpnCity_t*& item, MdbJpnCitySearch_t& search) const {
    NextJpn(*this, item, search, MDB_splfnd_nxt_prefecture_city);
}

FoundMdbJpnHousingArea_t* Map_t::FindFirstJpnHousingArea(MdbJpnHousingAreaSearch_t& search,
                                                         MdbJpnHousingAreaCriteria_t const& criteria) const {
    AssertOpen();
    return FirstJpn<FoundMdbJpnHousingArea_t>(*this, search, criteria, MDB_splfnd_nrst_housing_area);
}

void Map_t::FindNextJpnHousingArea(FoundMdbJpnHousingArea_t*& item, MdbJpnHousingAreaSearch_t& search) const {
    NextJpn(*this, item, search, MDB_splfnd_nxt_housing_area);
}

// Expands criteria into full sets of prefecture, city and housing area, where 0 means not given.
// Complete criteria come back as they are, without a read; a prefecture and city yield the areas
// of that city, a prefecture alone those of all its cities, and no prefecture those of the whole
// map. A level given without the ones above it is ignored.
std::vector<FoundMdbJpnAddress_t> Map_t::FindJpnAddresses(MdbJpnAddressCriteria_t const& criteria) const {
    std::vector<FoundMdbJpnAddress_t> found;
    auto areasOf = [&](std::uint32_t prefecture, std::uint32_t city) {
        MDB_unpacked_prefecture_city_type record;
        GetJpnCityInfo(city, record);
        // The range includes both ends: 5 to 7 yields 5, 6 and 7, and a first id of 0 means no
        // areas. The 64-bit counter can pass 0xFFFFFFFF, where a 32-bit one would wrap to 0 and
        // keep the loop running.
        for (std::uint64_t area = record.first_area; area <= record.last_area && record.first_area != 0; ++area) {
            found.push_back({prefecture, city, static_cast<std::uint32_t>(area)});
        }
    };
    auto citiesOf = [&](std::uint32_t prefecture) {
        MDB_unpacked_prefecture_type record;
        GetJpnPrefectureInfo(prefecture, record);
        // The same inclusive range and wide counter, one level up.
        for (std::uint64_t city = record.first_city; city <= record.last_city && record.first_city != 0; ++city) {
            areasOf(prefecture, static_cast<std::uint32_t>(city));
        }
    };
    if (criteria.prefecture != 0 && criteria.city != 0 && criteria.housingArea != 0) {
        found.push_back(criteria);
    } else if (criteria.prefecture != 0 && criteria.city != 0) {
        areasOf(criteria.prefecture, criteria.city);
    } else if (criteria.prefecture != 0) {
        citiesOf(criteria.prefecture);
    } else {
        MDB_lbl_tbl_type const& table = Work().lbl.values.tables[MDB_LBL_PREFECTURES];
        // A map without the table has a record size of 0, and so no prefectures.
        std::uint32_t const count = table.record_size == 0 ? 0 : table.size / table.record_size;
        // Prefectures are numbered from 1, which leaves 0 free to mean not given, so the last one
        // equals the count.
        for (std::uint32_t prefecture = 1; prefecture <= count; ++prefecture) citiesOf(prefecture);
    }
    return found;
}

MDB_upinfo_type Map_t::ExtendedPoint(Point_t const& point, std::uint32_t options) const {
    AssertOpen();
    MDB_upinfo_type details;
    // Raises with the ids of the point and the options, so a failure can be traced to its record.
    if (int const status = MDB_get_pinfo_with_opts(&Work(), &details, &point.point, options); status != 0) {
        MDB_upnt_type::values_type const& p = point.point.values;
        throw MdbException_t(
            status, L"Map: " + std::to_wstring(Id()) + L"\n" + L"Error getting extended point info.\n" + L"Id: " +
                        std::to_wstring(p.point_id) + L" LblId: " + std::to_wstring(p.label) + L" ExtId: " +
                        std::to_wstring(p.details) + L" Opts: " + std::to_wstring(options) + L"\n");
    }
    // Without both a number and a street there is nothing to swap.
    if (details.house_length == 0 || details.street_length == 0 || !AddrNumberIsAfterStreet()) return details;
    // The address is wide text, and its lengths come from the file.
    constexpr std::size_t capacity = MDB_ADDRESS_TEXT / sizeof(wchar_t);
    wchar_t text[capacity];
    // The address is copied to a wchar_t array and back, so its stored bytes aren't read through a
    // pointer of another type. The lengths in `details` stay unchanged: they give the size of each
    // part, not its new place.
    std::memcpy(text, details.address.data(), sizeof text);
    PutNumberAfterStreet(text, capacity, details.house_length, details.street_length, details.trailing_length);
    std::memcpy(details.address.data(), text, sizeof text);
    return details;
}

std::vector<EntryPoint_t> Map_t::GetEntryPoints(Point_t const& point) const {
    std::vector<EntryPoint_t> entries;
    // A point without details has no entry points, and there would be nothing for the reader to
    // look up.
    if (point.point.values.details == 0xFFFFFFFF) return entries;
    // Called for its check: details that can't be read raise an exception before the walk starts.
    // The result itself isn't needed.
    MDB_upinfo_type const details = ExtendedPoint(point, 0x804);
    (void)details;
    MDB_entry_pnt_sws_type state;
    state.details = point.point.values.details;
    // The first nonzero status ends the loop, and what was gathered up to then is returned.
    for (int status = MDB_get_1st_entry_point(&Work(), &state); status == 0;
         status = MDB_get_nxt_entry_point(&Work(), &state)) {
        entries.emplace_back(state.position_out, state.reference, state.flag, state.code);
    }
    return entries;
}

}  // namespace mpl
