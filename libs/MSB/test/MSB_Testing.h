// What the map-set tests share: a message box and a phase listener that remember what they were told, and an image
// read back into its files.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "AFX_MessageBox.h"
#include "DSK_Directory.h"
#include "DSK_Disk.h"
#include "DSK_File.h"
#include "DSK_FileMedia.h"
#include "MSB_Installed.h"
#include "MSB_MapImage.h"
#include "Platform_FileSystem.h"
#include "THR_Progress.h"
#include "Test_Bytes.h"
#include "Test_Files.h"
#include "VDX_MapImage.h"
#include "WIN_TempFile.h"
#include "gtest/gtest.h"

namespace msbtest {

class Messages_t final : public tui::MessageBoxIntf_t {
public:
    unsigned Show(std::wstring const& text, unsigned style, unsigned defaultAnswer) override {
        // A mismatch marks the test as failed but does not stop the build, and the text is still
        // recorded.
        EXPECT_EQ(style, 48U);
        EXPECT_EQ(defaultAnswer, 0U);
        shown.push_back(text);
        return 0;
    }

    std::vector<std::wstring> shown;
};

class Phases_t final : public vdx::MapImagePhaseChangeIntf_t {
public:
    void BuildingMdr() override { Enter('M'); }
    void BuildingTrf() override { Enter('T'); }
    void BuildingImg() override { Enter('I'); }

    // One letter for each phase entered, oldest first: Mdr, Trf and Img in turn give "MTI".
    std::string order;
    // May stay empty. It runs inside the build's own call, so what it throws goes up into the
    // build.
    std::function<void(char)> onEntry;

private:
    void Enter(char phase) {
        // The letter is added before the callback, so that a phase whose callback throws still
        // shows in the order.
        order += phase;
        if (onEntry) onEntry(phase);
    }
};

// The files of the image's one partition, by name, and its label.
struct Image_t {
    std::map<std::wstring, test::Bytes_t> files;
    std::wstring label;
};

inline Image_t ReadImage(std::wstring const& path) {
    dsk::Disk_t disk(glo::MakeSmart<mpl::FileMedia_t>(path, true, thr::Event_t()), 32);
    EXPECT_EQ(disk.PartitionCount(), 1U);
    dsk::Partition_t* const partition = disk.GetPartition(0);
    Image_t image{.label = partition->Label()};
    dsk::Directory_t* const root = partition->RootDirectory();
    // The names are gathered first, so that the walk over the directory has ended before a file is
    // opened by name. Entries without a name are left out.
    std::vector<std::wstring> names;
    for (dsk::File_t const& file : *root) {
        if (!file.Name().empty()) names.push_back(file.Name());
    }
    for (std::wstring const& name : names) {
        dsk::File_t file(name, root, dsk::File_t::OpenMode_t::Read);
        test::Bytes_t bytes(file.Size());
        // An empty file is not read, as its buffer may have no address, but it still gets an entry
        // of no bytes.
        if (!bytes.empty()) {
            EXPECT_EQ(file.Read(bytes.data(), file.Size()), bytes.size());
        }
        image.files[name] = bytes;
    }
    return image;
}

// The files that are left in the application's temporary folder.
inline std::vector<std::wstring> TemporaryFiles() {
    // A listing that fails has no value and throws here, rather than pass for an empty folder.
    return platform::ListFolder(win::AppTempPath()).value();
}

// Widens each char by itself without decoding, so it suits ASCII only: a letter of two bytes in
// UTF-8 would become two wide characters.
inline std::wstring Wide(std::string const& text) {
    return {text.begin(), text.end()};
}

inline constexpr wchar_t cUserFile[] = L"config/Taldex/example.taldex.quillmark.plist";

// Products installed, and an empty target file to build into.
class MapImage : public testing::Test {
protected:
    void Build(vdb::Database_t const& database, bool includeDem = false,
               glo::Optional_t<unsigned long long> capacity = {}) {
        vdx::CreateMapImage(mMessages, mProgress, mCancel, mPhases, mTarget, database, L"Receiver", capacity,
                            includeDem, false);
    }

    Installed_t mInstalled = Install();
    test::TempFolder_t const mFolder;
    // Must be declared after the folder, which writes the file: members are initialised in the
    // order of their declaration.
    std::wstring const mTarget = mFolder.Write(L"image.img", "");
    Messages_t mMessages;
    Phases_t mPhases;
    thr::Progress_t mProgress;
    // Shared by the builds of one test: a test that sets it must reset it before its next build.
    thr::Event_t const mCancel;
};

}  // namespace msbtest
