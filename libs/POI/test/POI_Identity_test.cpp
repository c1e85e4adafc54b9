// Pins the bytes of the VPI files that a few varied folders give, so that work on speed cannot change them.
#include <cstdio>
#include <filesystem>

#include "POI_Fixture.h"
#include "Platform_Encoding.h"

namespace poi {
namespace {

constexpr std::size_t cCreationTime = 16;  // The one field that differs from run to run.

// FNV-1a, which needs nothing of the code under test.
std::uint64_t Digest(test::Bytes_t bytes) {
    std::fill_n(bytes.begin() + cCreationTime, 4, 0);
    std::uint64_t hash = 0xCBF29CE484222325;
    for (std::uint8_t const byte : bytes) hash = (hash ^ byte) * 0x100000001B3;
    return hash;
}

// Points in clusters, from a fixed sequence, so that the tree gets deep and its leaves full.
struct Points_t {
    std::string Csv(int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            Next();
            // The name has a comma in it, as in "Mill, 123", and must be quoted to stay one value.
            text += mLongitude + ',' + mLatitude + ",\"" + mName + "\"," + mComment + '\n';
        }
        return text;
    }

    std::string Gpx(int count, char minorVersion) {
        std::string text = std::string("<?xml version='1.0'?><gpx version='1.") + minorVersion +
                           "' creator='t' xmlns='http://www.topografix.com/GPX/1/" + minorVersion + "'>\n";
        for (int i = 0; i < count; ++i) {
            Next();
            text += "<wpt lat='" + mLatitude + "' lon='" + mLongitude + "'><name>" + mName + "</name><cmt>" + mComment +
                    "</cmt></wpt>\n";
        }
        return text + "</gpx>\n";
    }

private:
    // Wraps at 32 bits by unsigned arithmetic. Written out here, as the distributions of the
    // standard library may give other numbers on another platform.
    std::uint32_t Random() { return mState = mState * 1664525 + 1013904223; }

    void Next() {
        // The first draw from state 1 is 1015568748, which gives town 28: column 4 and row 3, so
        // the cluster starts at longitude 1.7 and latitude 30.3 and is 0.2 degrees wide. The
        // division by 8 must stay one of whole numbers. Each statement here draws once, which
        // fixes the order of the draws.
        std::uint32_t const town = Random() % 40;
        double const longitude = -179.5 + (town % 8) * 45.3 + (Random() % 20'000) / 1e5;
        double const latitude = -60 + (town / 8) * 30.1 + (Random() % 20'000) / 1e5;
        std::array<char, 32> number{};
        std::snprintf(number.data(), number.size(), "%.6f", longitude);
        mLongitude = number.data();
        std::snprintf(number.data(), number.size(), "%.6f", latitude);
        mLatitude = number.data();
        mName = "Mill, " + std::to_string(Random() % 100'000) + (town % 7 == 0 ? " @ 50" : "");
        mComment = std::to_string(Random() % 100) + " Quay Road";
    }

    std::uint32_t mState = 1;
    std::string mLongitude, mLatitude, mName, mComment;
};

class Identity : public FolderTest {};

TEST_F(Identity, TheVpiFilesStayByteForByteWhatTheyWere) {
    std::filesystem::copy(EXAMPLE, platform::ToNative(mFolder / L"example"), std::filesystem::copy_options::recursive);
    // The calls for the three files below must keep their order and counts, as they share this
    // sequence.
    Points_t points;
    mFolder.Write(L"Camera.csv", points.Csv(3000));
    mFolder.Write(L"Eleven.gpx", points.Gpx(2000, '1'));
    mFolder.Write(L"Ten.gpx", points.Gpx(2000, '0'));
    mFolder.Write(L"Ten.bmp", Bmp_t().File());
    // A line of 300 blanks, then 300 points at one corner of the world, which no split by position
    // can part. Its neighbour there.csv has the opposite corner and a longitude just short of 180.
    mFolder.Write(
        L"Same/here.csv", std::string(300, ' ') + "\n" + [] {
            std::string text;
            for (int i = 0; i < 300; ++i) text += "180,-90,p" + std::to_string(i) + "\n";
            return text;
        }());
    mFolder.Write(L"Same/there.wav", Wav());
    mFolder.Write(L"Same/there.csv", "-180,90,q\n179.9999999,0,r");

    struct {
        wchar_t const* folder;
        std::uint64_t digest;
    } const cases[] = {
        {L"example", 0x6ED19585A60CC1FE}, {L"Camera.csv", 0xC8E5CC5DFC9B794F}, {L"Eleven.gpx", 0xE3A2BEE2AF67076E},
        {L"Ten.gpx", 0xA52A6F0A59FADAEA}, {L"Same", 0x72640190F97F9917},       {L"", 0xB59DE1AFE721A6BE},
    };
    // A single file is built alone in a fresh folder, and a folder where it lies. The last case
    // joins an empty name to the path and so builds everything at once.
    for (auto const& [folder, digest] : cases) {
        test::TempFolder_t const alone;
        std::wstring const path = mFolder / folder;
        if (std::filesystem::is_regular_file(platform::ToNative(path))) {
            std::filesystem::copy(platform::ToNative(path), platform::ToNative(alone / folder));
            // Ten.bmp belongs to the points of Ten.gpx by its name, so the two are built together.
            if (std::wstring(folder) == L"Ten.gpx")
                std::filesystem::copy(platform::ToNative(mFolder / L"Ten.bmp"), platform::ToNative(alone / L"Ten.bmp"));
        }
        VpiFile_t builder;
        builder.InitializeSourceFiles(std::filesystem::is_directory(platform::ToNative(path)) ? path : alone.Path());
        EXPECT_EQ(Digest(BuildBytes(builder)), digest) << testing::PrintToString(folder) << std::hex;
    }
}

}  // namespace
}  // namespace poi
