/*
 * Lets a test write source files into mFolder, build them into a VPI file in mOut, and get that
 * back as raw bytes or decoded. The Build without arguments reads the folder anew, so whatever it
 * is to see must be written first. What the user is told collects in mUser, which is cleared
 * before a build, so a test sees the messages of its last build. Bmp_t and Wav make small media
 * files to lay beside the points.
 */
#pragma once

#include <string>
#include <vector>

#include "AFX_Message.h"
#include "POI_Registry.h"
#include "POI_VpiFile.h"
#include "Test_Expect.h"
#include "Test_Files.h"
#include "Test_Vpi.h"

namespace poi {

using Alert_t = test::Vpi_t::Alert_t;
using test::Hex;
using test::operator+;

inline constexpr int gcProximityTone = 0x1004;
inline constexpr int gcSpeedTone = 0x1005;

// Notes what it is shown, and gives the same answer to every question.
struct ScriptedUser_t final : afx::MessageHandler_t {
    afx::Answer_t Show(std::wstring const& message, std::vector<afx::Button_t> const& buttons) override {
        messages.push_back(message);
        // One button leaves nothing to choose, so `answer` counts for the other questions.
        return buttons.size() == 1 ? afx::Answer_t::Ok : answer;
    }

    afx::Answer_t answer = afx::Answer_t::Yes;
    std::vector<std::wstring> messages;
};

// A folder of points, a user, and metric units.
class FolderTest : public testing::Test {
protected:
    FolderTest() { Registry().units.Set(mat::DistUnitsTypes_t::Metric); }

    test::Bytes_t BuildBytes(VpiFile_t& builder) {
        mUser.messages.clear();
        builder.Create();
        EXPECT_TRUE(builder.SaveVpi(mOut / L"built.vpi"));
        return test::ReadBytes(mOut / L"built.vpi");
    }

    test::Vpi_t Build(VpiFile_t& builder) { return test::DecodeVpi(BuildBytes(builder)); }

    test::Vpi_t Build() {
        VpiFile_t builder;
        builder.InitializeSourceFiles(mFolder.Path());
        return Build(builder);
    }

    // Every damaged form of the file leads to a sound VPI file with the rest of the folder in it.
    void ExpectDamageIsSurvived(wchar_t const* name, test::Bytes_t const& content, int flips) {
        // An undamaged neighbour gives the build a point to keep, whatever becomes of the damaged
        // file.
        mFolder.Write(L"sound.csv", "1,2,p");
        test::ForEachDamaged(content, flips, [&](test::Bytes_t const& damaged) {
            mFolder.Write(name, damaged);
            EXPECT_THAT(Build().Outline(), testing::HasSubstr("sound: p"));
        });
    }

    std::wstring InvalidFileQuestion(wchar_t const* name) const {
        return L"The file " + mFolder / name + L" is invalid. Do you want to want to continue?";
    }

    test::TempFolder_t mFolder;
    test::TempFolder_t mOut;
    ScriptedUser_t mUser;
};

struct Bmp_t {
    test::Bytes_t File() const {
        auto const number = [](std::int64_t value) {
            return test::Bytes_t{std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
                                 std::uint8_t(value >> 24)};
        };
        // File header and info header take 14 and 40 bytes, and the table follows them.
        auto const offset = 54 + std::ssize(Hex(table));
        // Planes and depth are two 16-bit fields written as one number: 24 bits give 0x00180001,
        // so the bytes 01 00 18 00.
        return Hex("'BM'") + number(offset + std::ssize(Hex(pixels))) + number(0) + number(offset) +
               number(headerSize) + number(width) + number(height) + number(1 | bits << 16) + number(compression) +
               Hex("00*20") + Hex(table) + Hex(pixels);
    }

    int bits = 24;
    int width = 1;
    int height = 1;
    char const* pixels = "01 02 03 00";
    char const* table = "";
    int compression = 0;
    int headerSize = 40;
};

// One 16-bit sample at 44,100 Hz. The RIFF size 0x26 is 38: 4 for 'WAVE', 24 for the format chunk
// and 10 for the data chunk.
inline test::Bytes_t Wav(int channels = 1) {
    return Hex("'RIFF' 26 00 00 00 'WAVEfmt ' 10 00 00 00 01 00") + test::Bytes_t{std::uint8_t(channels), 0} +
           Hex("44 ac 00 00 88 58 01 00 02 00 10 00 'data' 02 00 00 00 34 12");
}

}  // namespace poi
