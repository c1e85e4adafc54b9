/*
 * Runs TaldexMassStorage_t against a temporary folder that plays the volume. Describe() writes the
 * description, then each test constructs the object anew, since it reads the file only at
 * construction. The tests cover the display name, the two kinds of failure, and which paths
 * LocationForXfer() gives or refuses.
 */
#include <cerrno>
#include <filesystem>

#include "Test_Expect.h"
#include "Test_Files.h"
#include "VDX_TaldexMassStorage.h"
#include "WIN_Exception.h"
#include "XML_Exception.h"

namespace vdx {
namespace {

class MassStorage : public testing::Test {
protected:
    void Describe(std::string const& content) {
        // Spelt in another case than the name the code looks for, so every test that finds it also
        // relies on the search ignoring case.
        mFolder.Write(L"CARD/TALDEX/taldexdevice.xml",
                      "<Device xmlns='http://www.taldex.example/xmlschemas/TaldexDevice/v2'>" + content + "</Device>");
    }

    test::TempFolder_t mFolder;
    // Initialized from mFolder, so it must stay declared after it.
    std::wstring const mVolume = mFolder / L"CARD";
};

TEST_F(MassStorage, IsNamedByItsDescriptionOrElseByItsVolume) {
    EXPECT_FALSE(TaldexMassStorage_t::FindDescription(mVolume).IsKnown());
    Describe("");
    EXPECT_EQ(TaldexMassStorage_t(mVolume + L"/").DisplayName(), L"CARD");
    Describe("<DisplayName> Ridge 40 </DisplayName>");
    EXPECT_EQ(TaldexMassStorage_t(mVolume).DisplayName(), L"Ridge 40");
}

TEST_F(MassStorage, RefusesAnInvalidDescription) {
    Describe("<Location dataType='CustomPOI' format='VPI0.0' direction='Sideways'/>");
    EXPECT_THROW(TaldexMassStorage_t{mVolume}, xml::Exception_t);
    mFolder.Write(L"CARD/TALDEX/taldexdevice.xml", "<Other/>");
    EXPECT_THROW(TaldexMassStorage_t{mVolume}, xml::Exception_t);
}

// What cannot be read tells nothing of whether it is valid.
TEST_F(MassStorage, ADescriptionThatCannotBeReadIsNoInvalidOne) {
    // The path is passed in directly because FindDescription() accepts only regular files and
    // would not find this folder.
    std::wstring const folder = mFolder / L"CARD/Taldex/TaldexDevice.XML";
    std::filesystem::create_directories(folder);
    try {
        TaldexMassStorage_t(mVolume, folder);
        ADD_FAILURE() << "A folder was read as a description";
    } catch (win::FileError_t const& error) {
        EXPECT_EQ(error.Path(), folder);
        EXPECT_EQ(error.SystemError(), EISDIR);
    }
}

TEST_F(MassStorage, ALocationStaysOnTheVolume) {
    // Each of these differs from the request in just one of data type, format and direction. If
    // one were matched, "no" would show up in the result.
    std::string const others =
        "<Location dataType='Maps' format='VPI0.0' direction='ToUnit' path='no'/>"
        "<Location dataType='CustomPOI' format='CSV' direction='ToUnit' path='no'/>"
        "<Location dataType='CustomPOI' format='VPI0.0' direction='FromUnit' path='no'/>";
    // An empty result means refused. In the first case the default folder "Taldex" comes back as
    // "TALDEX", as the disk spells it, and "vpi" comes from the letters of the format. The missing
    // "a/b" keeps the spelling of the description.
    std::pair<char const*, std::wstring> const cases[] = {
        {"", mVolume + L"/TALDEX/poi.vpi"},
        {"path='a/b/' baseName='c' extension='d'", mVolume + L"/a/b/c.d"},
        {"path=''", mVolume + L"/poi.vpi"},
        {"path='/etc'", L""},
        {"path='a/../..'", L""},
        {"baseName='../../x'", L""},
        {"baseName='.' extension=''", L""},
        {"path='LINK/below'", L""},
    };
    // Creates the CARD folder, which must exist before the link can be placed in it. The link
    // leads to the folder above the volume.
    Describe("");
    std::filesystem::create_directory_symlink(mFolder.Path(), mVolume + L"/link");
    for (auto const& [attributes, expected] : cases) {
        Describe(others + "<Location dataType='CustomPOI' format='VPI0.0' direction='ToUnit' " + attributes + "/>");
        EXPECT_EQ(TaldexMassStorage_t(mVolume).LocationForXfer(gcCustomPOI, gcVPI, L"Taldex", L"poi",
                                                               XferDirection_t::ToUnit),
                  expected);
    }
}

}  // namespace
}  // namespace vdx
