// The point load: a folder with one damaged point file and one sound one is built into a VPI file in a scratch
// folder, which the tests' independent VPI reader must then take, with the sound file's point in it. Input: byte 0
// bits 2-3 zero: bit 0 clear: the rest is a comma-separated file "a.csv"; set: a GPX file "a.gpx"; bit 1 puts the
// file in a sub-folder (a category). Bits 2-3 at 1, 2 or 3: the rest is the sound file's bitmap "sound.bmp", clip
// "sound.wav" or clip "sound.mp3". Bit 4 with a GPX file: the rest goes among the waypoints of an intact GPX file of
// more than 1 MiB, which is read in parts, after waypoint 3 times bits 5-7 of 24; with a CSV file, among the lines
// of an intact one of 540 KiB, which is read in stretches at once, after line 300 times bits 5-7 of 2,700. Every
// question is answered yes.
// FZ_POI_SEEDS=DIR writes bitmap, clip, GPX and CSV seeds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include <unistd.h>

#include "AFX_Message.h"
#include "GLO_Exception.h"
#include "POI_Fixture.h"
#include "POI_Registry.h"
#include "POI_VpiFile.h"
#include "Test_Home.h"
#include "Test_Vpi.h"

namespace {

struct Yes_t final : afx::MessageHandler_t {
    afx::Answer_t Show(std::wstring const&, std::vector<afx::Button_t> const& buttons) override {
        return buttons.size() == 1 ? afx::Answer_t::Ok : afx::Answer_t::Yes;
    }
};

struct Place_t {
    std::filesystem::path in, out;
};

Place_t const& Place() {
    static Place_t const place = [] {
        test::Home();
        poi::Registry().units.Set(mat::DistUnitsTypes_t::Metric);
        std::filesystem::path const root =
            std::filesystem::temp_directory_path() / ("fz-poi-" + std::to_string(getpid()));
        return Place_t{root / "in", root / "out"};
    }();
    return place;
}

void Write(std::filesystem::path const& path, char const* data, std::size_t size) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(data, static_cast<std::streamsize>(size));
}

// A GPX file that the load reads in parts: 24 small waypoints, each followed by a comment of 48,000 bytes, which the
// parser passes over quickly; the inserted bytes after the given waypoint.
std::string LongGpx(std::size_t after, char const* inserted, std::size_t size) {
    std::string const comment = "<!--" + std::string(48000, 'c') + "-->\n";
    std::string text =
        "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"fz\" "
        "xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
    for (std::size_t k = 0; k < 24; ++k) {
        if (k == after) text.append(inserted, size);
        text += "<wpt lat=\"" + std::to_string(10 + k % 50) + ".5\" lon=\"" + std::to_string(20 + k / 50) +
                ".25\"><name>W" + std::to_string(k) + "</name></wpt>\n" + comment;
    }
    return text + "</gpx>\n";
}

// A comma-separated file long enough to be read in stretches on threads of their own: 2,700 points of 205 bytes,
// most of them a comment after the name, the inserted bytes after the given line.
std::string LongCsv(std::size_t after, char const* inserted, std::size_t size) {
    std::string text;
    text.reserve(2700 * 205 + size);
    std::string const comment(176, 'c');
    char line[64];
    for (std::size_t k = 0; k < 2700; ++k) {
        if (k == after) text.append(inserted, size);
        std::snprintf(line, sizeof line, "%02zu.50000,%03zu.25000,P%05zu,", 10 + k % 50, 20 + k / 500, k);
        text += line;
        text += comment;
        text += '\n';
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)Place();
    if (char const* dir = std::getenv("FZ_POI_SEEDS")) {
        auto const put = [dir](std::string const& name, std::uint8_t mode, test::Bytes_t const& bytes) {
            test::Bytes_t input{mode};
            input.insert(input.end(), bytes.begin(), bytes.end());
            Write(std::filesystem::path(dir) / name, reinterpret_cast<char const*>(input.data()), input.size());
        };
        put("bmp24", 4, poi::Bmp_t{}.File());
        put("bmp4", 4, poi::Bmp_t{4, 3, 2, "12 30 00 00 45 60 00 00", "01*16"}.File());
        put("bmp8", 4, poi::Bmp_t{8, 2, 2, "00 01 00 00 01 00 00 00", "10 20 30 00 40 50 60 00"}.File());
        put("bmp1", 4, poi::Bmp_t{1, 8, 1, "80 00 00 00", "00 00 00 00 ff ff ff 00"}.File());
        put("wav1", 8, poi::Wav());
        put("wav2", 8, poi::Wav(2));
        put("mp3", 12, test::Hex("ff fb 90 64 00*32"));
        std::string const waypoint = "<wpt lat=\"1\" lon=\"2\"><name>X</name></wpt>\n";
        for (int const mode : {0x11, 0x91, 0xF1}) {
            put("parts" + std::to_string(mode), static_cast<std::uint8_t>(mode),
                test::Bytes_t(waypoint.begin(), waypoint.end()));
        }
        std::string const line = "45.5,7.25,Inserted\n";
        for (int const mode : {0x10, 0x50, 0xF0}) {
            put("stretches" + std::to_string(mode), static_cast<std::uint8_t>(mode),
                test::Bytes_t(line.begin(), line.end()));
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    if (size < 1) return 0;
    Place_t const& place = Place();
    std::filesystem::remove_all(place.in);
    std::filesystem::remove_all(place.out);
    std::filesystem::create_directories(place.out);
    bool const gpx = (data[0] & 1) != 0;
    unsigned const side = (data[0] >> 2) & 3;
    char const* const sides[] = {"", "sound.bmp", "sound.wav", "sound.mp3"};
    std::filesystem::path const file = side != 0            ? place.in / sides[side]
                                       : (data[0] & 2) != 0 ? place.in / "cat" / (gpx ? "a.gpx" : "a.csv")
                                                            : place.in / (gpx ? "a.gpx" : "a.csv");
    if (gpx && side == 0 && (data[0] & 0x10) != 0) {
        std::string const text = LongGpx(3u * (data[0] >> 5), reinterpret_cast<char const*>(data + 1), size - 1);
        Write(file, text.data(), text.size());
    } else if (side == 0 && (data[0] & 0x10) != 0) {
        std::string const text = LongCsv(300u * (data[0] >> 5), reinterpret_cast<char const*>(data + 1), size - 1);
        Write(file, text.data(), text.size());
    } else {
        Write(file, reinterpret_cast<char const*>(data + 1), size - 1);
    }
    Write(place.in / "sound.csv", "1,2,p", 5);
    Yes_t const user;
    std::filesystem::path const vpi = place.out / "built.vpi";
    bool saved = false;
    try {
        poi::VpiFile_t builder;
        builder.InitializeSourceFiles(place.in.wstring());
        builder.Create();
        saved = builder.SaveVpi(vpi.wstring());
    } catch (glo::Exception_t const& e) {
        if (std::getenv("FZ_DEBUG")) std::fprintf(stderr, "builder raised %s\n", typeid(e).name());
        return 0;
    }
    if (std::getenv("FZ_DEBUG")) std::fprintf(stderr, "saved %d\n", saved);
    if (!saved) return 0;
    std::ifstream in(vpi, std::ios::binary);
    test::Bytes_t const bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string outline;
    try {
        outline = test::DecodeVpi(bytes).Outline();
    } catch (std::runtime_error const& e) {
        std::fprintf(stderr, "FINDING: the VPI file built does not read back: %s\n", e.what());
        __builtin_trap();
    }
    if (std::getenv("FZ_DEBUG")) std::fprintf(stderr, "outline %s\n", outline.c_str());
    if (outline.find("sound: p") == std::string::npos) {
        std::fprintf(stderr, "FINDING: the sound file's point is missing from the VPI file:\n%s\n", outline.c_str());
        __builtin_trap();
    }
    return 0;
}
