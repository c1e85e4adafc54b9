// The database's documents as a paste brings them: a header, then a database or a track. Input: byte 0 bit 0 clear:
// a database, set: a track; bit 1 set: no header, the rest is read as data version 109 (bits 2-3 pick 109, 108, 107
// or 105 instead); the rest is the document. What was read is written back and read again. FZ_VDB_SEEDS=DIR writes
// seeds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "GLO_Exception.h"
#include "VDB_Database.h"
#include "VDB_DocInfo.h"
#include "VDB_Track.h"

namespace {

doc::Info_t Version(doc::Version_t data) {
    return {0, {data}, {}, {}, 102};
}

// A database writes itself; other values go through the document's operator.
template <class T>
void Put(doc::Output_t& out, T const& value) {
    if constexpr (requires { value.write(out); }) {
        value.write(out);
    } else {
        out << value;
    }
}

// Reading adds to what the value holds, so each read goes into a new empty one.
template <class T, class Make>
void ReadWriteRead(std::vector<std::uint8_t> const& bytes, bool header, doc::Info_t const& info, Make make) {
    T value = make();
    bin::stringstream stream(bytes);
    try {
        if (header) {
            doc::Input_t in(stream);
            if (!in) return;
            in >> value;
        } else {
            doc::Input_t in(stream, info);
            in >> value;
        }
    } catch (glo::Exception_t const&) {
        return;
    }
    // What was taken in must go out and come back.
    bin::stringstream out;
    {
        doc::Output_t writer(out, info);
        Put(writer, value);
    }
    bin::stringstream again(out.bytes());
    doc::Input_t in(again, info);
    T copy = make();
    try {
        in >> copy;
    } catch (glo::Exception_t const& e) {
        std::fprintf(stderr, "FINDING: a document read and written back does not read again (%s)\n", typeid(e).name());
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char const* dir = std::getenv("FZ_VDB_SEEDS");
    if (!dir) return 0;
    vdb::Database_t database(vdb::Name_t(L"WPT"), 32);
    vdb::Map_t map(5, L"M", 6, L"f", L"l");
    map.subMapIds = {7, 9};
    database.map_insert(map);
    vdb::Track_t track;
    for (int k = 1; k <= 3; ++k) track.push_back({.position = {k << 16, k << 15}});
    database.trk_insert(vdb::TrackId_t(vdb::Name_t(L"T")), track);
    vdb::WaypointId_t const a(vdb::Name_t(L"A"), vdb::WaypointType_t{});
    database.wpt_insert(a, vdb::Waypoint_t({1 << 16, 2 << 16}, {}, glo::Optional_t<double>(40.0)));
    vdb::Route_t route;
    route.push_back({.id = a}, vdb::Path_t{});
    database.rte_insert_noAutoname({vdb::Name_t(L"R"), true}, route);
    database.vol_update(vdb::Volume_t(L"TRIP"));
    auto const save = [dir](std::string const& name, std::uint8_t mode, auto const& write) {
        bin::stringstream stream;
        write(stream);
        std::vector<std::uint8_t> input{mode};
        auto const bytes = stream.bytes();
        input.insert(input.end(), bytes.begin(), bytes.end());
        std::ofstream(std::string(dir) + "/" + name, std::ios::binary)
            .write(reinterpret_cast<char const*>(input.data()), static_cast<std::streamsize>(input.size()));
    };
    save("db-header", 0, [&](bin::stringstream& s) {
        doc::Output_t out(vdb::DocInfo(), s);
        Put(out, database);
    });
    save("track-header", 1, [&](bin::stringstream& s) {
        doc::Output_t out(vdb::DocInfo(), s);
        Put(out, track);
    });
    save("db-109", 2, [&](bin::stringstream& s) {
        doc::Output_t out(s, Version(109));
        Put(out, database);
    });
    save("track-109", 3, [&](bin::stringstream& s) {
        doc::Output_t out(s, Version(109));
        Put(out, track);
    });
    save("db-108", 6, [&](bin::stringstream& s) {
        doc::Output_t out(s, Version(108));
        Put(out, database);
    });
    save("db-107", 10, [&](bin::stringstream& s) {
        doc::Output_t out(s, Version(107));
        Put(out, database);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    if (size < 1) return 0;
    std::vector<std::uint8_t> const bytes(data + 1, data + size);
    bool const header = (data[0] & 2) == 0;
    doc::Version_t const versions[] = {109, 108, 107, 105};
    doc::Info_t const info = header ? vdb::DocInfo() : Version(versions[(data[0] >> 2) & 3]);
    if ((data[0] & 1) == 0) {
        ReadWriteRead<vdb::Database_t>(bytes, header, info, [] { return vdb::Database_t(vdb::Name_t(L"WPT"), 32); });
    } else {
        ReadWriteRead<vdb::Track_t>(bytes, header, info, [] { return vdb::Track_t(); });
    }
    return 0;
}
