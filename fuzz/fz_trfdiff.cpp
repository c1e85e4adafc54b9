// The traffic-file reader against the tests' independent decoder: on a file that the decoder takes whole, the reader
// must give the same map table, countries, record counts, ids, positions, corners, references, parents, label texts
// and map infos. Input: a whole traffic file (fz_seeds writes the same seeds as for fz_trf).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "TRF_Errors.h"
#include "TRF_Labels.h"
#include "TRF_Reader.h"
#include "TRF_Records.h"
#include "TRF_TrafficMessaging.h"
#include "Test_TrafficModel.h"

namespace {

// Filters the input with Comparable, decodes it with the tests' decoder into a model, then writes
// it to a file and walks the reader through it, comparing value by value. Counts are compared
// before the items they count, because the loops index one side by the size of the other. A file
// that the decoder refuses is passed over; once it is taken, a difference, a failed opening or a
// refusal by the reader ends the process as a finding. The folder name carries the process id, so
// that parallel runs do not share a file.
std::string const& Folder() {
    static std::string const folder = [] {
        std::string f = (std::filesystem::temp_directory_path() / ("fz-trfdiff-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(f);
        return f;
    }();
    return folder;
}

// Does not return, and callers rely on that: they index with a value right after the range check
// that would have called it.
[[noreturn]] void Differ(char const* what, unsigned country, unsigned long record, std::uint64_t reader,
                         std::uint64_t decoder) {
    std::fprintf(stderr, "FINDING: %s differs (country %u, record %lu): reader %llu, decoder %llu\n", what, country,
                 record, static_cast<unsigned long long>(reader), static_cast<unsigned long long>(decoder));
    __builtin_trap();
}

// Both values are widened to 64 bits. A negative signed value becomes a very large number, so the
// two sides match only if both are signed or the value is not negative.
void Same(char const* what, unsigned country, unsigned long record, std::uint64_t reader, std::uint64_t decoder) {
    if (reader != decoder) Differ(what, country, record, reader, decoder);
}

// An offset outside the label section throws the reader's own exception, which the caller's catch
// turns into a finding: a label of a file that the decoder took has to be readable.
std::string Label(TRF_wa_type& wa, std::uint64_t offset) {
    std::uint64_t const size = wa.values.value35;
    std::uint64_t const start = std::uint64_t{wa.values.value31} + offset;
    mdb_fbitbuf_tag_type reader;
    if (offset >= size || start > 0xFFFFFFFFu ||
        mdb_fbitbuf_init(wa.file, static_cast<std::uint32_t>(start), 0, &reader) != 0) {
        throw trf::Assert_t("label", __FILE__, __LINE__);
    }
    std::string text;
    trf::TRF_Reader_t::ReadFileString(&reader, text, size - offset);
    return text;
}

void SameLabels(TRF_wa_type& wa, char const* what, unsigned c, unsigned long i, trf::LabelList_t const& reader,
                trfix::Labels_t const& decoder) {
    // Equal counts make decoder.items[k] valid below. Labels are compared in order, so the same
    // labels in another order differ.
    Same(what, c, i, reader.size(), decoder.items.size());
    for (std::size_t k = 0; k < reader.size(); ++k) {
        Same(what, c, i, (*reader[k])->Language(), decoder.items[k].lang);
        // The texts themselves are not printed; the label's index k stands in both number places
        // of the message.
        if (Label(wa, (*reader[k])->Offset()) != decoder.items[k].text) Differ(what, c, i, k, k);
    }
}

// A reference as the reader keeps it (1-based record number, or none) against the decoder's id (or -1).
void SameReference(char const* what, unsigned c, unsigned long i, unsigned long reference,
                   std::vector<std::uint16_t> const& ids, int decoder) {
    // With no reference in the reader the decoder must hold -1; the values 0 and 1 only make Same
    // pass or fail.
    if (reference == trf::cNoRecord) return Same(what, c, i, 0, decoder == -1 ? 0 : 1);
    // Zero is ruled out before the subtraction below, which would wrap. With ids 10, 20, 30 the
    // reference 2 means id 20. A decoder value of -1 widens to the largest 64-bit number and so
    // matches no 16-bit id.
    if (reference == 0 || reference > ids.size()) Differ(what, c, i, reference, static_cast<std::uint64_t>(decoder));
    Same(what, c, i, ids[reference - 1], static_cast<std::uint64_t>(decoder));
}

// Reads n bytes, lowest first, starting from the highest: 34 12 gives 0x1234. The result holds at
// most 4 bytes, and the caller must have checked that they lie inside the data.
std::uint32_t Le(std::uint8_t const* p, int n) {
    std::uint32_t v = 0;
    for (int i = n; i-- > 0;) v = v << 8 | p[i];
    return v;
}

// Files on which a difference says something. The decoder reads coordinate and link widths (header bytes 21, 22)
// of any size and shifts a 64-bit value by them, and reads a country's tables up to the next country's first table
// even beyond the file; the reader refuses a coordinate width of 0 and a map table whose offsets descend or pass the
// end of the info section, where the decoder does not look. Such files are left out.
bool Comparable(std::uint8_t const* data, std::size_t size) {
    // Covers the header fields read below, the last of which ends at byte 68.
    if (size < 73) return false;
    if (data[21] < 1 || data[21] > 32 || data[22] > 32) return false;
    std::uint32_t const dataSize = Le(data + 27, 4), countryAt = Le(data + 49, 4), countrySize = Le(data + 53, 2);
    std::uint32_t const countryTable = Le(data + 55, 4), mapAt = Le(data + 59, 4), mapRecord = Le(data + 63, 2);
    std::uint32_t const mapTable = Le(data + 65, 4), infoSize = Le(data + 45, 4);
    // The offset takes all but 4 bytes of a map record, so sizes 5 to 8 give it 1 to 4 bytes,
    // which is what Le can hold. The end of the table is added up in 64 bits, so it cannot wrap
    // past the check.
    if (mapRecord < 5 || mapRecord > 8 || std::uint64_t{mapAt} + mapTable > size) return false;
    std::uint32_t previous = 0;
    // Only whole records count: a table of 20 bytes with records of 6 has three, and the last 2
    // bytes are ignored.
    for (std::uint64_t at = mapAt; at + mapRecord <= std::uint64_t{mapAt} + mapTable; at += mapRecord) {
        std::uint32_t const offset = Le(data + at, static_cast<int>(mapRecord - 4));
        // Equal neighbours pass, and so does an offset exactly at the end of the info section.
        if (offset < previous || offset > infoSize) return false;
        previous = offset;
    }
    // A record size of 0 would keep the loop over the countries from ever advancing.
    if (countrySize == 0 || std::uint64_t{countryAt} + countryTable > size) return false;
    // An offset has as many bytes as the size of the data section needs: 0xFF takes 1, 0x100 takes
    // 2.
    unsigned const dataWidth = dataSize <= 0xFF ? 1 : dataSize <= 0xFFFF ? 2 : dataSize <= 0xFFFFFF ? 3 : 4;
    // The head has 3 bytes, and the four bounds have the coordinate width in bits each, rounded up
    // together to whole bytes. Width 17 gives 68 bits, so 9 bytes, and the first table's offset
    // starts at byte 12.
    std::uint64_t const first = 3 + (4ull * data[21] + 7) / 8;  // Head and bounds.
    for (std::uint64_t at = countryAt; at + countrySize <= std::uint64_t{countryAt} + countryTable; at += countrySize) {
        // The field is checked against the file before it is read; the short-circuit keeps Le
        // inside the data.
        if (at + first + dataWidth > size || Le(data + at + first, static_cast<int>(dataWidth)) > dataSize)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    if (!Comparable(data, size)) return 0;
    trfix::Model_t model;
    // The decoder reports a file it cannot take by throwing, and such an input has nothing to
    // compare with.
    try {
        model = trfix::DecodeTraffic(trfix::Bytes_t(data, data + size));
    } catch (std::runtime_error const&) {
        return 0;
    }
    std::string const path = Folder() + "/F.TRF";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // reader opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(size));
    mpl::TrafficMessaging_t traffic(std::wstring(path.begin(), path.end()));
    if (!traffic.IsOpen()) Differ("opening", 0, 0, 0, 1);
    TRF_wa_type& wa = traffic.WorkArea();
    using trf::TRF_Reader_t;
    // One try spans the whole comparison, because here any refusal is a finding and nothing after
    // it needs to run.
    try {
        std::vector<unsigned long> ids;
        TRF_Reader_t::GetMapIdList(wa, ids);
        Same("map count", 0, 0, ids.size(), model.maps.size());
        for (std::size_t m = 0; m < ids.size(); ++m) Same("map id", 0, m, ids[m], model.maps[m]);
        Same("country count", 0, 0, wa.values.country_count, model.countries.size());
        trf::LabelSet_t labels;
        for (unsigned c = 0; c < model.countries.size(); ++c) {
            trfix::Country_t const& expected = model.countries[c];
            trf_cntry_tbl_rec_type country{};
            TRF_Reader_t::ReadCountryRec(wa, static_cast<unsigned short>(c), country);
            // Puts the 18-bit code together from pieces of 8, 6 and 4 bits: 0x34, 0x12 and 1 give
            // 0x5234.
            Same("country code", c, 0, country.head_0_7 | country.head_8_13 << 8 | country.head_14_17 << 14,
                 expected.code);
            Same("coordinate width", c, 0, country.head_18_22, expected.width);
            // These three counts must agree first, since the loops below use the model's sizes as
            // the range of the reader's record indexes.
            Same("location count", c, 0, country.tables[0].count, expected.locations.size());
            Same("road count", c, 0, country.tables[1].count, expected.roads.size());
            Same("area count", c, 0, country.tables[2].count, expected.areas.size());
            // Ids by record position: 0 locations, 1 roads, 2 areas. All three are filled before
            // any record is compared, since a record may refer to another table or to a later
            // record of its own.
            std::vector<std::uint16_t> tableIds[3];
            for (auto const& l : expected.locations) tableIds[0].push_back(l.id);
            for (auto const& r : expected.roads) tableIds[1].push_back(r.id);
            for (auto const& a : expected.areas) tableIds[2].push_back(a.id);
            for (unsigned long i = 0; i < expected.locations.size(); ++i) {
                trfix::Location_t const& l = expected.locations[i];
                trf::LocationRecord_t location;
                location.Init(wa, country, i);
                Same("location id", c, i, location.locationId, l.id);
                Same("location latitude", c, i, location.position[0], l.position[0]);
                Same("location longitude", c, i, location.position[1], l.position[1]);
                trf::InfoTableRecord_t info;
                info.Init(wa, country, location, labels);
                // The second-to-last argument picks the table that the reference points into,
                // which differs from slot to slot.
                SameReference("location's area", c, i, info.references[0], tableIds[2], l.area);
                SameReference("location's road", c, i, info.references[1], tableIds[1], l.road);
                SameReference("location's location", c, i, info.references[2], tableIds[0], l.location);
                SameReference("location's second location", c, i, info.references[3], tableIds[0], l.second);
                SameLabels(wa, "location labels", c, i, info.labels, l.labels);
                Same("map info count", c, i, info.mapInfos.size(), l.maps.size());
                for (std::size_t k = 0; k < info.mapInfos.size(); ++k) {
                    auto const& got = info.mapInfos[k];
                    auto const& want = l.maps[k];
                    // The reader keeps a position in the map table, the decoder the map's id, so
                    // the index is checked and then translated through ids, which already matched
                    // the model.
                    if (got.mapIndex >= ids.size()) Differ("map index", c, i, got.mapIndex, ids.size());
                    Same("map info map", c, i, ids[got.mapIndex], want.mapId);
                    Same("map info direction", c, i, got.direction, want.direction);
                    Same("map info link", c, i, got.linkId, want.link);
                    Same("map info first segment", c, i, got.startSegment, want.firstSegment);
                    Same("map info last segment", c, i, got.endSegment, want.lastSegment);
                    for (int b = 0; b < 4; ++b) Same("map info bound", c, i, got.bounds[b], want.bounds[b]);
                }
            }
            for (unsigned long i = 0; i < expected.roads.size(); ++i) {
                trfix::Road_t const& r = expected.roads[i];
                trf::RoadRecord_t road;
                road.Init(wa, country, i);
                Same("road id", c, i, road.locationId, r.id);
                trf::InfoTableRoadRecord_t info;
                info.Init(wa, country, road, labels);
                SameReference("road's first road", c, i, info.references[0], tableIds[1], r.first);
                SameReference("road's second road", c, i, info.references[1], tableIds[1], r.second);
                SameReference("road's location", c, i, info.references[2], tableIds[0], r.location);
                // The five label lists of a road are compared one by one, so a label filed under
                // the wrong list shows up even if its text is right.
                SameLabels(wa, "road main labels", c, i, info.labels[0], r.main);
                SameLabels(wa, "road second labels", c, i, info.labels[1], r.second2);
                SameLabels(wa, "road third labels", c, i, info.labels[2], r.third);
                SameLabels(wa, "road fourth labels", c, i, info.labels[3], r.fourth);
                SameLabels(wa, "road fifth labels", c, i, info.labels[4], r.fifth);
                // Unlike the references, a parent counts from 0, so SameReference does not fit:
                // parent 2 is the third road, while reference 2 is the second. Hence also >= in
                // the range check.
                if (info.parent == trf::cNoRecord) {
                    Same("road parent", c, i, 0, r.parent == -1 ? 0 : 1);
                } else {
                    if (info.parent >= tableIds[1].size()) Differ("road parent", c, i, info.parent, 0);
                    Same("road parent", c, i, tableIds[1][info.parent], static_cast<std::uint64_t>(r.parent));
                }
            }
            for (unsigned long i = 0; i < expected.areas.size(); ++i) {
                trfix::Area_t const& a = expected.areas[i];
                trf::AreaRecord_t area;
                area.Init(wa, country, i);
                Same("area id", c, i, area.locationId, a.id);
                trf::InfoTableAreaRecord_t info;
                info.Init(wa, country, area, labels);
                // The reader's order of the four corners must match the decoder's as well as their
                // values.
                for (int k = 0; k < 4; ++k) Same("area corner", c, i, info.corners[k], a.corners[k]);
                SameLabels(wa, "area labels", c, i, info.labels, a.labels);
                // The same scheme as for a road's parent, with a position in the area table.
                if (info.parent == trf::cNoRecord) {
                    Same("area parent", c, i, 0, a.parent == -1 ? 0 : 1);
                } else {
                    if (info.parent >= tableIds[2].size()) Differ("area parent", c, i, info.parent, 0);
                    Same("area parent", c, i, tableIds[2][info.parent], static_cast<std::uint64_t>(a.parent));
                }
            }
        }
    } catch (trf::Assert_t const& e) {
        // Reached by a throw from the reader or from Label above; the message tells which check
        // refused.
        std::fprintf(stderr, "FINDING: the reader refuses a file that the decoder takes: %s\n", e.what());
        __builtin_trap();
    }
    return 0;
}
