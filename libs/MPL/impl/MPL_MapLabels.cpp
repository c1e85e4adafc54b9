/*
 * Turns the records of a map into text and follows the road links beneath them. The label
 * overloads hand a private copy of their record to the reader, which resolves a label id in it,
 * and share one cache keyed by label id and options. A failed read gains a line of context at each
 * WithContext it passes on the way out. The road functions start from a link header, which
 * GetLnkHdr reads after checking the link id, and use it to step through the lines of a link or to
 * number them. They work on the map's own work area, while the search for the next exit runs on a
 * copy of it.
 */
#include <cmath>
#include <cstring>
#include <sstream>

#include "GLO_Assert.h"
#include "GLO_Cast.h"
#include "GLO_Encoding.h"
#include "GLO_HexDump.h"
#include "MPL_Map.h"
#include "MPL_MapDetail.h"
#include "MPL_SearchCriteria.h"
#include "bits/MDB_HouseNumbers.h"
#include "core/MDB_WorkArea.h"
#include "guidance/MDB_RoadSigns.h"
#include "labels/MDB_Labels.h"
#include "roads/MDB_LinkLines.h"

namespace mpl {
namespace {

// The room for shape points announced to the reader with a line buffer; it must not exceed what
// the shape of that buffer holds.
constexpr std::uint16_t cCapacity = 257;
// Counts characters, not bytes. The reader is told bytes, so 151 becomes 302 where wchar_t has two
// bytes and 604 where it has four.
constexpr std::uint16_t cLabelCharacters = 151;
constexpr std::uint32_t cTitleCase = 0x800;
constexpr std::uint32_t cDirection = 0x8000;  // The text depends on the line, not only on its label.
// A label id that the reader has yet to work out from the record. An id of 0 is different: it
// needs no resolving, but its text stays out of the cache.
constexpr std::uint32_t cUnresolved = 0xFFFFFFFF;

// Appends context to a failed label read and raises it again. The context is built only then.
template <class Read, class Context>
auto WithContext(Read read, Context context) {
    // The bare throw raises the same exception object again, so appended text travels with it and
    // nested calls each add their own line.
    try {
        return read();
    } catch (MdbException_t& failure) {
        failure.AppendMessage(context());
        throw;
    }
}

std::wstring Decimal(std::uint32_t value) {
    return std::to_wstring(value);
}

}  // namespace

// Scales degrees to 256 steps a turn: 90 gives 64, and -90 gives -64, which is lifted to 192. NaN
// and the infinities have no bearing.
std::optional<std::uint8_t> BearingOf(double degrees) {
    if (!std::isfinite(degrees)) return std::nullopt;
    // Rounding comes before the wrap. 359.9 degrees scale to about 255.93 and round to 256, which
    // fmod brings back to 0; rounded after the wrap, 256 would not fit the eight bits of the
    // result.
    double turn = std::fmod(std::round(degrees * 256.0 / 360.0), 256.0);
    // fmod keeps the sign of its first argument, so a negative heading is still negative here.
    if (turn < 0) turn += 256.0;
    return static_cast<std::uint8_t>(turn);
}

// The read that the other label calls end in. `length` does not reach the reader; it sets how much
// of the record is dumped when the read fails. The record is not const because the reader may
// write the resolved id into it, so callers pass a copy.
void Map_t::GetLabel(void* record, std::uint32_t length, std::uint8_t kind, wchar_t* destination,
                     std::uint16_t capacity, std::uint32_t options) const {
    AssertOpen();
    int const status = MDB_get_lbl_id(&Work(), record, kind, reinterpret_cast<char*>(destination),
                                      std::uint32_t{capacity} * sizeof(wchar_t), options);
    if (status == 0) return;
    std::wostringstream dump;
    auto const* bytes = static_cast<char const*>(record);
    // Dumps the record as the reader left it, with whatever the failed call changed in it.
    glo::HexValueDump(bytes, bytes + length, dump, true);
    throw MdbException_t(status, L"Product id: " + Decimal(mProductId) + L"\n" + L"Map id: " + Decimal(Id()) + L"\n" +
                                     L"Image: " + Database().Path() + L"\n" + L"Record type: " + Decimal(kind) + L"\n" +
                                     L"Record:\n" + dump.str());
}

// The array is zeroed and the length is bounded by it, so a text that fills all 151 places is
// still taken without running past the end.
std::wstring Map_t::GetLabel(void* record, std::uint32_t length, std::uint8_t kind, std::uint32_t options) const {
    wchar_t text[cLabelCharacters] = {};
    GetLabel(record, length, kind, text, cLabelCharacters, options);
    return std::wstring(text, wcsnlen(text, cLabelCharacters));
}

// The text of a record whose private copy the caller passes: its label id resolved into `label`, then read through
// the cache unless it is 0 or `bypass`.
std::wstring Map_t::CachedLabel(void* record, std::uint32_t length, std::uint8_t kind, std::uint32_t& label,
                                std::uint32_t options, bool bypass) const {
    // `label` refers to a field inside `record`, so an id that the reader resolves there shows up
    // here at once. The null destination with size 0 asks for no text yet.
    if (label == cUnresolved) {
        AssertOpen();
        int const status = MDB_get_lbl_id(&Work(), record, kind, nullptr, 0, options);
        if (status != 0) GetLabel(record, length, kind, nullptr, 0, options);  // Raises with the record dump.
    }
    // A point named by its details keeps an unresolved id: the id names no one text, so it cannot be a key.
    if (label == 0 || label == cUnresolved || bypass) return GetLabel(record, length, kind, options);
    // The options belong to the key because one label reads differently under different options,
    // as with title case.
    CacheKey_t const key{label, options};
    if (auto const found = mLabelCache->find(key); found != mLabelCache->end()) return found->second;
    // The text is read before the cache is touched, so a read that throws leaves no empty entry to
    // be found next time.
    std::wstring text = GetLabel(record, length, kind, options);
    return mLabelCache->emplace(key, std::move(text)).first->second;
}

// Here the id itself is the record: `copy` is both the four bytes given to the reader and the
// label that CachedLabel inspects.
std::wstring Map_t::GetLabel(std::uint32_t label, std::uint32_t options) const {
    return WithContext(
        [&] {
            std::uint32_t copy = label;
            return CachedLabel(&copy, sizeof copy, MDB_LBL_OFFSET, copy, options, false);
        },
        [&] { return L"Error while finding label " + Decimal(label) + L"\n"; });
}

// The id returned is the resolved one, which differs from the point's own when that was
// 0xFFFFFFFF. It stays 0xFFFFFFFF for a point named by its details.
std::pair<std::wstring, std::uint32_t> Map_t::GetLabelAndId(MDB_upnt_type const& point, std::uint32_t options) const {
    return WithContext(
        [&] {
            // The caller's point keeps its unresolved id; resolving happens in this copy.
            MDB_upnt_type copy = point;
            std::wstring text =
                CachedLabel(&copy, sizeof copy.values, MDB_LBL_POINT, copy.values.label, options, false);
            // The id is taken in a statement after the read. As arguments of one call, the two
            // could be evaluated in either order, and the old id returned.
            return std::pair(std::move(text), copy.values.label);
        },
        [&] {
            return L"mpl::Map_t::GetLabelAndId\n" + (L"Point id: " + Decimal(point.values.point_id) + L"\n") +
                   L"Point lbl id: " + Decimal(point.values.label) + L"\n";
        });
}

std::wstring Map_t::GetLabel(MDB_upnt_type const& point, std::uint32_t options) const {
    return GetLabelAndId(point, options).first;
}

// With cDirection set the cache is passed by: two lines that share a label can then read
// differently, and a cached text of the first would be returned for the second.
std::pair<std::wstring, std::uint32_t> Map_t::GetLabelAndId(MDB_uline_type const& line, std::uint32_t options) const {
    return WithContext(
        [&] {
            MDB_uline_type copy;  // Without the shape, which no label needs.
            copy.values = line.values;
            std::wstring text = CachedLabel(&copy, sizeof copy.values, MDB_LBL_LINE, copy.values.label, options,
                                            (options & cDirection) != 0);
            return std::pair(std::move(text), copy.values.label);
        },
        [&] {
            return L"mpl::Map_t::GetLabelAndId\n" + (L"Line feature link id: " + Decimal(line.values.link_id) + L"\n");
        });
}

std::wstring Map_t::GetLabel(mdb_ual_type_tag const& area, std::uint32_t options) const {
    return WithContext(
        [&] {
            mdb_ual_type_tag copy = area;
            // The length covers the fixed values and not the shape, which keeps the dump of a
            // failed read short.
            return CachedLabel(&copy, sizeof copy.values, MDB_LBL_AREA, copy.values.label, options, false);
        },
        [&] {
            return L"Error while finding area label\n" + (L"Area id: " + Decimal(area.values.area_id) + L"\n") +
                   L"Area lbl id: " + Decimal(area.values.label) + L"\n";
        });
}

std::wstring Map_t::GetLabel(MDB_nrst_linfo_type const& nearest, std::uint32_t options) const {
    return WithContext(
        [&] {
            MDB_nrst_linfo_type copy = nearest;
            return CachedLabel(&copy, sizeof copy, MDB_LBL_NEAREST_LINE, copy.label, options, false);
        },
        [&] {
            return L"Error while finding line label\n" + (L"Line id: " + Decimal(nearest.line) + L"\n") + L"Link id: " +
                   Decimal(nearest.link) + L"\n";
        });
}

// Translates the postcode id to a label id, then reads that label in title case. If the read
// fails, the message holds the label's context first and the postcode's after it; a failed
// translation raises before either is added.
std::wstring Map_t::PostalCode(std::uint32_t postcode) const {
    AssertOpen();
    std::uint32_t label = 0;
    MdbAssert(mdb_pcode2lbl_id(&Work(), postcode, &label), MdbReturnCodes_t::Strict, Id());
    return WithContext([&] { return GetLabel(label, cTitleCase); },
                       [&] { return L"mpl::Map_t::PostalCode\n" + (L"PostalCodeId: " + Decimal(postcode) + L"\n"); });
}

namespace {

std::uint32_t PlaceLabel(MDB_work_area_tag_type& wa, std::uint32_t number, std::uint8_t kind, std::uint32_t mapId) {
    mdb_csc_rec_type record;
    record.number = number;
    record.kind = kind;
    // Set beforehand, so a record that comes back without a label reports 0xFFFFFFFF and not a
    // leftover value.
    record.label = cUnresolved;
    MdbAssert(mdb_csc_get_rec(&wa, &record), MdbReturnCodes_t::Strict, mapId);
    return record.label;
}

}  // namespace

std::uint32_t Map_t::GetCountryLabelId(std::uint32_t country) const {
    return PlaceLabel(Work(), country, MDB_CSC_COUNTRY, Work().values.map_id);
}

std::uint32_t Map_t::GetStateLabelId(std::uint32_t state) const {
    return PlaceLabel(Work(), state, MDB_CSC_STATE, Work().values.map_id);
}

// Addresses.

std::wstring Map_t::MakeAddress(std::int32_t number, std::uint8_t format, std::wstring const& street) const {
    // The number is formatted as narrow text and widened with the map's encoding before it is
    // joined. A number that formats as 12 gives "12 Main St", or "Main St 12" on a map that puts
    // numbers last.
    char text[20] = {};
    MDB_bld_adr_nmbr_str(text, sizeof text, number, format);
    std::wstring const wide = glo::wstring(std::string_view(text, strnlen(text, sizeof text)), Encoding());
    return AddrNumberIsAfterStreet() ? street + L" " + wide : wide + L" " + street;
}

// A nonzero status of whatever kind gives false, unlike GetNrstAddressInfo, which raises for an
// error. `request` is passed on by reference, so the reader can change it.
bool Map_t::ExtractAddress(bool nearest, mdb_extract_adr_type& request, MDB_nrst_adrs_type& answer) const {
    AssertOpen();
    MDB_uline_type scratch;
    return mdb_extract_adr(&Work(), &scratch, cCapacity, nearest ? 1 : 0, &request, &answer) == 0;
}

// The line and the nearest result come by value because the reader takes them as changeable; the
// caller's records stay as they were. A closed map gives false.
bool Map_t::GetNrstAddressInfo(MDB_uline_type line, MDB_nrst_linfo_type nearest, MDB_nrst_adrs_type& answer) const {
    if (!IsOpen()) return false;
    int const status = MDB_get_nrst_adr(&Work(), &line, cCapacity, &nearest, &answer);
    MdbAssert(status, MdbReturnCodes_t::EndAllowed, Id());
    return status == 0;
}

// The road network.

void Map_t::GetLnkHdr(std::uint32_t link, bool reverse, MDB_ulnk_hdr_type& header) const {
    AssertOpen();
    // This one value counts as a caller's mistake, while other ids out of range raise an exception
    // below.
    glo::Assert(link != 0xFFFFFFFF);
    MDB_net_wa_type::values_type const& net = Work().net.values;
    // The id comes from the file as often as from us: one beyond the sections is bad data, not our mistake.
    bool inside = false;
    // An id shifted left is an offset that must fall before the end of the section. With a shift
    // of 3 and a size of 80, link 9 lands on 72 and passes, link 10 lands on 80 and fails. The
    // 64-bit shift keeps a large id from wrapping back into range. The second section counts when
    // the first is empty; if both are, no id is inside.
    if (net.link_size != 0) {
        inside = net.link_shift < 32 && (std::uint64_t{link} << net.link_shift) < net.link_size;
    } else if (net.value71 != 0) {
        inside = net.value75 < 32 && (std::uint64_t{link} << net.value75) < net.value71;
    }
    if (!inside) {
        throw MdbException_t(1, L"Map: " + Decimal(Id()) + L"\n" + L"Link id: " + Decimal(link) + L"\n");
    }
    header = {};
    header.lnk_id = link;
    MdbAssert(MDB_get_lnk_hdr(&Work(), &header, reverse ? 1 : 0, nullptr, cCapacity), MdbReturnCodes_t::Strict, Id());
}

Map_t::LinkLineItems_t Map_t::FindLinkLines(MDB_ulnk_hdr_type const& header) const {
    return {header, *this, &Map_t::GetFirstLinkLine, &Map_t::GetNextLinkLine};
}

// Steps change the workspace, so it starts as a copy and the header can begin another walk. The
// line is held by unique_ptr until the status is known: an error frees it, success passes it to
// the caller, and the end gives null.
MDB_uline_type* Map_t::GetFirstLinkLine(MDB_ulnk_hdr_type& workspace, MDB_ulnk_hdr_type const& header) const {
    workspace = header;
    auto line = std::make_unique<MDB_uline_type>();
    int const status = MDB_get_lnk_1st_line(&Work(), &workspace, line.get(), cCapacity);
    MdbAssert(status, MdbReturnCodes_t::EndAllowed, Work().values.map_id);
    return status == 0 ? line.release() : nullptr;
}

// Refills the same item. At the end it is deleted and the caller's pointer set to null; an error
// throws before that, and the item still belongs to the caller.
void Map_t::GetNextLinkLine(MDB_uline_type*& item, MDB_ulnk_hdr_type& workspace) const {
    int const status = MDB_get_lnk_next_line(&Work(), &workspace, item, cCapacity);
    MdbAssert(status, MdbReturnCodes_t::EndAllowed, Work().values.map_id);
    if (status != 0) {
        delete item;
        item = nullptr;
    }
}

std::uint16_t Map_t::GetLinkLineIndex(MDB_ulnk_hdr_type& header, std::uint32_t line) const {
    std::uint32_t index = 0;
    MdbAssert(MDB_line_2_lnk_feat_ndx(&Work(), &header, line, &index), MdbReturnCodes_t::Strict, Work().values.map_id);
    return glo::small_cast<std::uint16_t>(index);
}

// Finds the id of the line that has number `index` within `link`, by looking through up to 25
// lines near the position. Returns 0xFFFFFFFF if the search finds nothing or none of its lines
// fits.
std::uint32_t Map_t::GetLineId(std::uint32_t link, geo::Position_t const& position, std::uint16_t index) const {
    AssertOpen();
    SearchCriteria_t criteria(*this);
    constexpr std::uint16_t cResults = 25;
    criteria.Resolution(32);
    criteria.BoundingCircle(geo::Circle_t(position, geo::Semidiff_t(250)));
    MDB_uline_type line;
    MDB_nrst_linfo_type results[cResults];
    if (!GetNrstLines(position, line, results, cResults)) return 0xFFFFFFFF;
    MDB_ulnk_hdr_type header{};
    GetLnkHdr(link, false, header);
    for (MDB_nrst_linfo_type const& result : results) {
        // Marks the first unused place, so fewer than 25 results end the loop there.
        if (result.line == 0xFFFFFFFF) break;
        // The link is compared first, because an index has meaning just for a line of the link
        // whose header is asked.
        if (result.link == link && GetLinkLineIndex(header, result.line) == index) return result.line;
    }
    return 0xFFFFFFFF;
}

// The reader turns link and node into a position and a line index, and GetLineId then turns these
// into a line id, kept in aseg_res. A line that isn't found is stored there as -1, the signed form
// of 0xFFFFFFFF.
MDB_rte_aseg_info_type Map_t::GetNodeSegpoint(std::uint32_t link, std::uint32_t node) const {
    AssertOpen();
    MDB_rte_aseg_info_type answer;
    answer.lnk_id = link;
    answer.node_id = node;
    MDB_uline_type scratch;
    MdbAssert(MDB_get_node_segpoint(&Work(), &scratch, cCapacity, &answer), MdbReturnCodes_t::Strict, Id());
    answer.aseg_res = static_cast<std::int32_t>(GetLineId(link, answer.posn, answer.line_ndx));
    return answer;
}

std::uint16_t Map_t::GetNodeSegpointIdx(std::uint32_t link, std::uint32_t node) const {
    AssertOpen();
    glo::Assert(node != 0xFFFFFFFF);
    MDB_ulnk_hdr_type header{};
    GetLnkHdr(link, false, header);
    std::uint16_t index = 0;
    MdbAssert(MDB_get_node_segpoint_idx(&Work(), node, &header, &index, nullptr), MdbReturnCodes_t::Strict, Id());
    return index;
}

// Looks along the road for the next sign. The three texts and `exit` are overwritten whether or
// not one is found.
bool Map_t::GetNextExit(MDB_nrst_linfo_type const& nearest, geo::Position_t const& position, double heading,
                        std::wstring& first, std::wstring& second, std::wstring& third, bool& exit) const {
    auto state = std::make_unique<MDB_rte_nxt_sign_sws_type>();
    MDB_init_work_area(&state->map);
    // The search works on this copy, so its progress does not move the state of the map's own work
    // area.
    MDB_copy_work_area(&state->map, &Work());
    MDB_nrst_linfo_type const line = nearest;
    state->start.posn.cvt(position);
    // The state keeps a pointer to `line`, which must therefore outlive the search call.
    state->start.nrst_line = &line;
    state->start.origin = 1;
    // A heading that isn't finite sets neither field, and the search starts without a known
    // bearing.
    if (std::optional<std::uint8_t> const bearing = BearingOf(heading)) {
        state->start.bearing = *bearing;
        state->start.bearing_known = 1;
    }
    constexpr std::uint32_t cText = 150 * sizeof(wchar_t);
    // The reader takes char pointers but writes wide text, hence byte arrays aligned for wchar_t
    // and sizes given in bytes.
    alignas(wchar_t) char texts[3][cText] = {};
    std::uint8_t flag = 0;
    // The search takes its separator in the texts' system form, wide characters like the texts it joins.
    static constexpr wchar_t cSeparator[] = L" ";
    int const found = MDB_get_nxt_road_sign_along_road(state.get(), texts[0], cText, texts[1], cText, texts[2], cText,
                                                       reinterpret_cast<char const*>(cSeparator), &flag);
    auto wide = [&](char const* text) {
        auto const* characters = reinterpret_cast<wchar_t const*>(text);
        return std::wstring(characters, wcsnlen(characters, cText / sizeof(wchar_t)));
    };
    first = wide(texts[0]);
    second = wide(texts[1]);
    third = wide(texts[2]);
    exit = flag != 0;
    // Nonzero means found here, the reverse of the status codes above, where 0 is success.
    return found != 0;
}

}  // namespace mpl
