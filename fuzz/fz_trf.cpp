// The traffic-file reader on its own: open, header, map table, map lookups, every country record, the records of
// each country's three tables, their info records and the labels those name. Input: a whole traffic file.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "TRF_Errors.h"
#include "TRF_Labels.h"
#include "TRF_Reader.h"
#include "TRF_Records.h"
#include "TRF_TrafficMessaging.h"
#include "traffic/MDB_Traffic.h"

namespace {

// Writes the input to a file in a folder of this process and opens it through the traffic object,
// whose work area all later calls share. Map ids are read first, because stripping a location's
// map entries takes them; labels gather in one set while the records are read and are looked up at
// the end. Reader calls that may refuse damaged data run inside Attempt, so one refusal does not
// stop the rest. This cap bounds the records tried per table, since a damaged count can be huge.
constexpr unsigned long cMaxRecords = 400;

// The process id in the name keeps parallel fuzzing processes from overwriting each other's file.
// The folder is made once, on the first call.
std::string const& Folder() {
    static std::string const folder = [] {
        std::string f = (std::filesystem::temp_directory_path() / ("fz-trf-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(f);
        return f;
    }();
    return folder;
}

// Swallows only the reader's own refusal. Any other exception leaves the harness and ends the run
// as a finding.
template <class Action>
void Attempt(Action&& action) {
    try {
        action();
    } catch (trf::Assert_t const&) {
    }
}

// A label as the trimmer's copy reads it: NUL-terminated within the label section.
void ReadLabel(TRF_wa_type& wa, std::uint64_t offset) {
    std::uint64_t const size = wa.values.value35;
    // Offsets count from the start of the label section. The sum is made in 64 bits, so 0xFFFFFFF0
    // + 0x20 gives 0x100000010 and is turned away, where 32 bits would wrap to 0x10.
    std::uint64_t const start = std::uint64_t{wa.values.value31} + offset;
    if (offset >= size || start > 0xFFFFFFFFu) return;
    mdb_fbitbuf_tag_type reader;
    if (mdb_fbitbuf_init(wa.file, static_cast<std::uint32_t>(start), 0, &reader) != 0) return;
    std::string text;
    Attempt([&] { trf::TRF_Reader_t::ReadFileString(&reader, text, size - offset); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::string const path = Folder() + "/F.TRF";
    {
        // The inner scope closes the stream, so that all bytes are in the file before it is opened
        // for reading.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(size));
    }
    mpl::TrafficMessaging_t traffic(std::wstring(path.begin(), path.end()));
    if (!traffic.IsOpen()) return 0;
    TRF_wa_type& wa = traffic.WorkArea();
    using trf::TRF_Reader_t;

    trf_pckd_trf_hdr_type header;
    Attempt([&] { TRF_Reader_t::ReadHeader(wa, header); });
    std::vector<unsigned long> ids;
    Attempt([&] { TRF_Reader_t::GetMapIdList(wa, ids); });
    Attempt([&] { (void)TRF_Reader_t::GetInfoBytesForMapId(wa, {}); });
    Attempt([&] { (void)TRF_Reader_t::GetInfoBytesForMapId(wa, ids); });
    if (!ids.empty()) Attempt([&] { (void)TRF_Reader_t::GetInfoBytesForMapId(wa, {ids.front()}); });
    std::uint64_t const info = wa.values.value41, range = wa.values.range45;
    // Keys at and around the edges of the range: with info 1000 and range 200 they are 0, 1000,
    // 1100, 1200, 1201 and the largest 32-bit value.
    for (std::uint64_t key :
         {std::uint64_t{0}, info, info + range / 2, info + range, info + range + 1, std::uint64_t{0xFFFFFFFF}}) {
        Attempt([&] { (void)TRF_Reader_t::FindMapIndex(wa, key); });
    }

    trf::LabelSet_t labels;
    unsigned const countries = std::min<unsigned>(wa.values.country_count, 64);
    for (unsigned c = 0; c <= countries; ++c) {  // One past the last as well.
        trf_cntry_tbl_rec_type direct{};
        direct.index = static_cast<std::uint16_t>(c);
        (void)trf_get_cntry_rec(&wa, &direct);
        trf_cntry_tbl_rec_type country{};
        // Set only once the read has returned, so a country record whose read was refused is not
        // used below.
        bool ok = false;
        Attempt([&] {
            TRF_Reader_t::ReadCountryRec(wa, static_cast<unsigned short>(c), country);
            ok = true;
        });
        if (!ok) continue;
        // The + 1 also tries the index just past the last record: a count of 3 gives 0 to 3. From
        // 400 records on, the cap decides. Each record has its own Attempt, so a refused one costs
        // only itself.
        for (unsigned long i = 0; i < std::min<unsigned long>(country.tables[0].count + 1, cMaxRecords); ++i) {
            Attempt([&] {
                trf::LocationRecord_t location;
                location.Init(wa, country, i);
                trf::InfoTableRecord_t record;
                record.Init(wa, country, location, labels);
                record.StripUnneededMapLocs(ids, ids);
            });
        }
        for (unsigned long i = 0; i < std::min<unsigned long>(country.tables[1].count + 1, cMaxRecords); ++i) {
            Attempt([&] {
                trf::RoadRecord_t road;
                road.Init(wa, country, i);
                trf::InfoTableRoadRecord_t record;
                record.Init(wa, country, road, labels);
            });
        }
        for (unsigned long i = 0; i < std::min<unsigned long>(country.tables[2].count + 1, cMaxRecords); ++i) {
            Attempt([&] {
                trf::AreaRecord_t area;
                area.Init(wa, country, i);
                trf::InfoTableAreaRecord_t record;
                record.Init(wa, country, area, labels);
            });
        }
    }
    std::size_t n = 0;
    for (auto const& label : labels) {
        ReadLabel(wa, label->Offset());
        // The test follows the read, so at most 401 labels are read.
        if (++n > cMaxRecords) break;
    }
    return 0;
}
