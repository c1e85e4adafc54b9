// A hostile receiver on the simulated bus: the session starts as the tests' receiver starts it, and everything after
// that is the fuzzer's. Input: byte 0 picks the capability list (modulo the presets), byte 1 the operations (bit 0
// waypoints, 1 routes, 2 tracks, 3 time, name and extended product data, 4 inventory, map region info, initial fix
// and almanac, 5 region size, checksum and an upload, 6 the map list, a file read and a file write, 7 the file
// server); then records
//   u8 kind, u16 key, u16 id, u16 length, payload
// kind & 3: 0 a record that the receiver's memory plays back for command (key % 5) of {3, 4, 6, 7, 121}; 1 a reply to
// command `key`; 2 a reply to the host's packet of id `key`; 3 a reply after the host's packet number (key & 0xFF);
// kind & 4 sends the reply on the transport layer. Several replies to one trigger go in order.
// FZ_USB_SEEDS=DIR writes seeds made from what the host itself sends, and answers written out by hand for the
// inventory, a file read and the file server.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include <unistd.h>

#include "BIN_StringStream.h"
#include "GLO_Exception.h"
#include "IOA_Almanac.h"
#include "IOA_ProductInventory.h"
#include "IOA_RegionPackets.h"
#include "IOA_UnitPackets.h"
#include "IOA_VftpPackets.h"
#include "IOU_UsbLink.h"
#include "IOV_Channel.h"
#include "Test_Bytes.h"
#include "Test_Home.h"
#include "Test_Receiver.h"
#include "Test_SimulatedUsb.h"
#include "Test_UserData.h"
#include "VDB_Database.h"

namespace {

using test::Bytes_t;
using Packet_t = test::Receiver_t::Packet_t;

char const* const cCapabilities[] = {
    "P000 L001 A010 A100 D108 A200 D201 D108 A300 D301 A400 D108 A500 D500 A600 D600 A700 D700 A800 D800",
    "P000 L001 A010 A100 D110 A101 D120 A201 D202 D110 D210 A301 D310 D301 A302 D312 D302 A400 D109",
    "P000 L001 A010 A100 D103 A200 D201 D103 A300 D300 A400 D103 A500 D501 A906 D650 A908 D911 A917 D917",
    "P000 L001 A010 A100 D100 A200 D200 D100 A300 D300",
    "P000 L001 A010 A908 D911 A917 D917",
    "P000 L001 A010 A100 D150 A200 D201 D150",
    "P000 L001 A010 A100 D151 A200 D201 D151 A500 D550",
    "",
};
constexpr std::uint16_t cCommands[] = {3, 4, 6, 7, 121};

struct Restless_t final : iov::Channel_t {
    using Channel_t::Channel_t;
    void DelayForUnit() override {}
};

struct Place_t {
    std::filesystem::path root, served, outside;
};

Place_t const& Place() {
    static Place_t const place = [] {
        test::Home();
        std::filesystem::path const root =
            std::filesystem::temp_directory_path() / ("fz-usb-" + std::to_string(getpid()));
        return Place_t{root, root / "served", root / "outside"};
    }();
    return place;
}

template <class Action>
void Attempt(Action&& action) {
    try {
        action();
    } catch (glo::Exception_t const& e) {
        if (std::getenv("FZ_DEBUG")) std::fprintf(stderr, "raised %s\n", typeid(e).name());
    } catch (std::logic_error const& e) {
        if (std::getenv("FZ_DEBUG")) std::fprintf(stderr, "logic_error %s\n", e.what());
        // The simulated bus raises a plain logic_error for a wait that would never end; anything else escapes.
        if (typeid(e) != typeid(std::logic_error)) {
            std::fprintf(stderr, "FINDING: %s escapes: %s\n", typeid(e).name(), e.what());
            __builtin_trap();
        }
    }
}

std::uint16_t U16(std::uint8_t const* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***);

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    if (size < 2) return 0;
    Place_t const& place = Place();
    std::filesystem::remove_all(place.root);
    std::filesystem::create_directories(place.served);
    std::filesystem::create_directories(place.outside);
    std::ofstream(place.served / "a.txt") << "served";

    test::Receiver_t receiver;
    receiver.capabilities = cCapabilities[data[0] % std::size(cCapabilities)];
    unsigned const operations = data[1];
    test::UserData_t memory(receiver);
    std::map<std::uint16_t, test::Packets_t> onCommand, onPacket;
    std::map<std::size_t, test::Packets_t> afterPacket;
    for (std::size_t at = 2; at + 7 <= size;) {
        std::uint8_t const kind = data[at];
        std::uint16_t const key = U16(data + at + 1), id = U16(data + at + 3);
        std::size_t const length = std::min<std::size_t>(U16(data + at + 5), size - at - 7);
        Packet_t packet{id, Bytes_t(data + at + 7, data + at + 7 + length),
                        (kind & 4) != 0 ? test::Receiver_t::mcTransportLayer : test::Receiver_t::mcApplicationLayer};
        at += 7 + length;
        switch (kind & 3) {
            case 0: memory[static_cast<test::UserData_t::Command_t>(cCommands[key % 5])].push_back(packet); break;
            case 1: onCommand[key].push_back(packet); break;
            case 2: onPacket[key].push_back(packet); break;
            default: afterPacket[key & 0xFF].push_back(packet); break;
        }
    }
    auto const replies = [&receiver](test::Packets_t const& packets) {
        return [&receiver, packets] {
            for (Packet_t const& p : packets) receiver.Reply(p.id, p.payload, p.layer);
        };
    };
    for (auto const& [command, packets] : onCommand) receiver.OnCommand(command, replies(packets));
    for (auto const& [id, packets] : onPacket) {
        auto const reply = replies(packets);
        receiver.On(id, [reply](Bytes_t const&) { reply(); });
    }
    for (auto const& [number, packets] : afterPacket) receiver.AfterPacket(number, replies(packets));

    test::SimulatedUsb_t usb;
    std::string const path = usb.Plug(receiver);
    thr::Event_t const abort;
    Attempt([&] {
        iou::UsbLink_t link(abort, path);
        (void)link.UnitId();
        (void)link.MaxPacketSize();
        Restless_t channel(link);
        (void)channel.DisplayName(L"USB");
        if (std::getenv("FZ_DEBUG")) std::fprintf(stderr, "channel open\n");
        vdb::Database_t database(vdb::Name_t(L"Got"), 10);
        ioa::Progress_t progress;
        if (operations & 1) Attempt([&] { channel.GetAllWaypoints(database, progress); });
        if (operations & 2) Attempt([&] { channel.GetRoutes(database, progress); });
        if (operations & 4) Attempt([&] { channel.GetTracks(database, progress); });
        if (operations & 8) {
            Attempt([&] { (void)channel.GetTimeData(); });
            Attempt([&] { (void)channel.GetUnitName(); });
            Attempt([&] { (void)channel.GetUnitID(); });
            Attempt([&] { (void)channel.ProductDataExt(); });
        }
        if (operations & 16) {
            Attempt([&] {
                ioa::ProductInventory_t inventory;
                channel.GetProductInventory(inventory);
            });
            Attempt([&] {
                ioa::ZmapRgnInfo_t info;
                channel.GetZmapRgnInfo(info);
            });
            Attempt([&] {
                ioa::InitFixData_t fix;
                channel.GetInitFixData(fix);
            });
            Attempt([&] {
                ioa::Almanac_t almanac(channel.Protocols());
                channel.GetAlmanac(almanac);
            });
        }
        if (operations & 32) {
            Attempt([&] { (void)channel.GetRgnSize(1); });
            Attempt([&] {
                ioa::Progress_t checksum;
                (void)channel.GetRgnChecksum(1, 64, checksum);
            });
            Attempt([&] {  // An upload of two data packets and a part into region 1.
                bin::stringstream stream(Bytes_t(600, 0x5A));
                channel.SetRegion(1, 600, stream, progress);
            });
        }
        if (operations & 64) {
            Attempt([&] { channel.GetMaps((place.root / "maps.bin").wstring(), progress); });
            Attempt([&] {
                ioa::VftpFileSpec_t spec;
                spec.fileName = L"file.bin";
                channel.VftpRead(spec, (place.root / "read.bin").wstring());
            });
            Attempt([&] {
                ioa::VftpFileSpec_t spec;
                spec.fileName = L"sent.bin";
                channel.VftpWrite(spec, (place.served / "a.txt").wstring());
            });
        }
        if (operations & 128) Attempt([&] { channel.VftpServer(place.served.wstring()); });
        if (std::getenv("FZ_DEBUG")) {
            std::fprintf(stderr, "got %zu waypoints, %zu routes, %zu tracks\n", database.Waypoints().size(),
                         database.Routes().size(), database.Tracks().size());
        }
    });
    // The file server must keep to its folder.
    std::size_t outside = 0;
    for (auto const& entry : std::filesystem::directory_iterator(place.root)) {
        std::string const name = entry.path().filename().string();
        if (name != "served" && name != "outside" && name != "maps.bin" && name != "read.bin") ++outside;
    }
    for (auto const& entry : std::filesystem::directory_iterator(place.outside)) (void)entry, ++outside;
    if (outside != 0) {
        std::fprintf(stderr, "FINDING: the file server wrote outside its folder\n");
        __builtin_trap();
    }
    return 0;
}

// --- Seeds: records that the host itself sends, played back by the receiver's memory -----------------------------
namespace {

void Put16(Bytes_t& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Record(Bytes_t& out, std::uint8_t kind, std::uint16_t key, Packet_t const& packet) {
    out.push_back(kind);
    Put16(out, key);
    Put16(out, packet.id);
    Put16(out, static_cast<std::uint16_t>(packet.payload.size()));
    out.insert(out.end(), packet.payload.begin(), packet.payload.end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char const* dir = std::getenv("FZ_USB_SEEDS");
    if (!dir) return 0;
    test::Home();
    for (std::size_t preset = 0; preset + 1 < std::size(cCapabilities); ++preset) {
        test::Receiver_t receiver;
        receiver.capabilities = cCapabilities[preset];
        test::UserData_t memory(receiver);
        test::SimulatedUsb_t usb;
        std::string const path = usb.Plug(receiver);
        thr::Event_t const abort;
        try {
            iou::UsbLink_t link(abort, path);
            Restless_t channel(link);
            vdb::Database_t ours(vdb::Name_t(L"Point"), 10);
            for (int k = 0; k < 3; ++k) {
                vdb::WaypointId_t const key(vdb::Name_t(L"W" + std::to_wstring(k)), vdb::WaypointType_t{});
                ours.wpt_insert(key,
                                vdb::Waypoint_t({(k + 1) << 16, k << 16}, {},
                                                k == 1 ? glo::Optional_t<double>(50.0) : glo::Optional_t<double>()));
            }
            vdb::Route_t route;
            for (int k = 0; k < 3; ++k) {
                route.push_back(
                    {.id = vdb::WaypointId_t(vdb::Name_t(L"W" + std::to_wstring(k)), vdb::WaypointType_t{})},
                    vdb::Path_t{});
            }
            ours.rte_insert_noAutoname({vdb::Name_t(L"R"), false}, route);
            vdb::Track_t track;
            for (int k = 1; k <= 3; ++k) track.push_back({.position = {k << 16, 0}});
            ours.trk_insert(vdb::TrackId_t(vdb::Name_t(L"T")), track);
            ioa::Progress_t progress;
            try {
                channel.SendAllWaypoints(ours, progress);
            } catch (...) {
            }
            try {
                channel.SendRoutes(ours, progress);
            } catch (...) {
            }
            try {
                channel.SendTracks(ours, progress);
            } catch (...) {
            }
        } catch (...) {
        }
        Bytes_t seed{static_cast<std::uint8_t>(preset), 0x07};
        for (std::size_t c = 0; c < 5; ++c) {
            for (Packet_t const& packet : memory[static_cast<test::UserData_t::Command_t>(cCommands[c])]) {
                Record(seed, 0, static_cast<std::uint16_t>(c), packet);
            }
        }
        std::ofstream(std::string(dir) + "/seed" + std::to_string(preset), std::ios::binary)
            .write(reinterpret_cast<char const*>(seed.data()), static_cast<std::streamsize>(seed.size()));
        Bytes_t other = seed;
        other[1] = 0x7F;
        std::ofstream(std::string(dir) + "/all" + std::to_string(preset), std::ios::binary)
            .write(reinterpret_cast<char const*>(other.data()), static_cast<std::streamsize>(other.size()));
    }
    // Answers written out by hand: a product inventory of two regions and the map room; a file read of two data
    // packets; requests to the file server to read a served file and a missing one and to write one, after each of
    // the first packets of the session.
    auto const write = [dir](std::string const& name, Bytes_t const& seed) {
        std::ofstream(std::string(dir) + "/" + name, std::ios::binary)
            .write(reinterpret_cast<char const*>(seed.data()), static_cast<std::streamsize>(seed.size()));
    };
    Bytes_t inventory{0, 0x10};
    Record(inventory, 1, 151,
           {247, test::Hex("2e ff 02 01 31 00 00 80 'thirteen-long' 'two' 00 'x'*9 'About' 00"
                           "01 00 05 00 1f 00 00 00 'abcdefghijkl' 00 'mnop' 00*9 'Maps' 00")});
    Record(inventory, 1, 63, {95, test::Hex("00*4 00 00 10 00 03")});
    write("inventory", inventory);
    Bytes_t read{0, 0x40};
    Record(read, 2, 89, {91, test::Hex("a0 86 01 00")});
    Record(read, 2, 89, {90, test::Hex("00 aa*254")});
    Record(read, 2, 89, {90, test::Hex("01 bb")});
    write("vftp-read", read);
    for (std::uint16_t after = 0; after < 6; ++after) {
        Bytes_t serve{0, 0x80};
        Record(serve, 3, after, {89, test::Hex("00 00 00*4 'a.txt' 00")});
        Record(serve, 3, after, {89, test::Hex("00 00 00*4 'none' 00")});
        Record(serve, 3, after, {89, test::Hex("01 00 00*4 'b.txt' 00")});
        Record(serve, 3, after, {90, test::Hex("00 'written'")});
        write("vftp-serve" + std::to_string(after), serve);
        Bytes_t store{0, 0x80};
        Record(store, 3, after, {89, test::Hex("01 00 00*4 'b.txt' 00")});
        Record(store, 3, after, {90, test::Hex("00 'written'")});
        write("vftp-store" + std::to_string(after), store);
    }
    return 0;
}
