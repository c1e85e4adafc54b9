// Map-set building over the products that the map-set tests install, with one file of that tree replaced. Input:
// byte 0 picks the file (modulo the count, in path order; FZ_MSB_LIST=1 prints them), bit 7 of byte 1 includes
// elevation; the rest (from byte 2) takes the file's place. An image reported built must read back as a disk, and its
// trimmed traffic file must decode and its trimmed search index open.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "AFX_MessageBox.h"
#include "DSK_Directory.h"
#include "DSK_Disk.h"
#include "DSK_File.h"
#include "DSK_FileMedia.h"
#include "GLO_Exception.h"
#include "MSB_Installed.h"
#include "MSB_MapImage.h"
#include "THR_Progress.h"
#include "Test_Home.h"
#include "Test_MapsDatabase.h"
#include "Test_TrafficModel.h"
#include "VDX_MapImage.h"
#include "fz_fix.h"
#include "index/MDB_MdrOpen.h"
#include "index/MDB_MdrWorkArea.h"

namespace {

// Answers each message box with 0 at once, so a build over a damaged file never waits for a user.
// The text is shown only when FZ_DEBUG is set.
class Messages_t final : public tui::MessageBoxIntf_t {
public:
    unsigned Show(std::wstring const& text, unsigned, unsigned) override {
        if (std::getenv("FZ_DEBUG")) std::fprintf(stderr, "message: %ls\n", text.c_str());
        return 0;
    }
};

class Phases_t final : public vdx::MapImagePhaseChangeIntf_t {
public:
    void BuildingMdr() override {}
    void BuildingTrf() override {}
    void BuildingImg() override {}
};

// The two vectors run in parallel: originals[k] holds the intact bytes of files[k], which is what
// lets a replaced file be put back.
struct Tree_t {
    std::vector<std::filesystem::path> files;
    std::vector<std::string> originals;
    std::wstring target;
};

// The static is filled on the first call, so the products are installed and their contents
// captured once, before any file is replaced. Later calls return the same tree.
Tree_t& Tree() {
    static Tree_t tree = [] {
        test::Home();
        msbtest::Install();
        Tree_t t;
        std::filesystem::path const root(test::UserMapsFolder());
        for (auto const& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (entry.is_regular_file()) t.files.push_back(entry.path());
        }
        // Directory iteration has no specified order. Sorting keeps the meaning of byte 0 stable
        // between runs, and it must come before the contents are read, or the two vectors would
        // not match.
        std::sort(t.files.begin(), t.files.end());
        for (auto const& file : t.files) t.originals.push_back(fz::ReadAll(file));
        std::filesystem::path const out = std::filesystem::temp_directory_path() / "fz-msb-out";
        std::filesystem::create_directories(out);
        t.target = (out / "image.img").wstring();
        if (std::getenv("FZ_MSB_LIST")) {
            for (std::size_t k = 0; k < t.files.size(); ++k) {
                std::fprintf(stderr, "%zu %s (%zu bytes)\n", k, t.files[k].c_str(), t.originals[k].size());
            }
        }
        return t;
    }();
    return tree;
}

// Every file of the image's partitions, read whole.
void ReadBack(std::wstring const& path) {
    dsk::Disk_t disk(glo::MakeSmart<mpl::FileMedia_t>(path, true, thr::Event_t()), 32);
    for (unsigned p = 0; p < disk.PartitionCount(); ++p) {
        dsk::Partition_t* const partition = disk.GetPartition(p);
        dsk::Directory_t* const root = partition->RootDirectory();
        // The names are copied out first, so the walk over the directory has ended before any file
        // in it is opened.
        std::vector<std::wstring> names;
        for (dsk::File_t const& file : *root) {
            if (!file.Name().empty()) names.push_back(file.Name());
        }
        for (std::wstring const& name : names) {
            dsk::File_t file(name, root, dsk::File_t::OpenMode_t::Read);
            std::vector<std::uint8_t> bytes(file.Size());
            // An empty file skips the read, as there is nothing to compare. For the others the
            // count returned must equal the size that the directory gave.
            if (!bytes.empty() && file.Read(bytes.data(), file.Size()) != bytes.size()) {
                std::fprintf(stderr, "FINDING: a file of a built image reads short\n");
                __builtin_trap();
            }
            // The family files that the build trimmed must be whole: the traffic file decodes, the index opens.
            if (name == L"00000007.TRF") {
                try {
                    // A std::runtime_error is reported here. A glo::Exception_t that leaves this
                    // function becomes the caller's own finding.
                    trfix::DecodeTraffic(bytes);
                } catch (std::runtime_error const& e) {
                    std::fprintf(stderr, "FINDING: the image's traffic file does not decode: %s\n", e.what());
                    __builtin_trap();
                }
            }
            if (name == L"00000007.MDR") {
                // The index is opened from memory under a name of its own, so this check depends
                // on its bytes alone and not on the image's other files.
                test::MemoryMapsDatabase_t database;
                database.Add(L"FAMILY.MDR", bytes);
                MDB_user_hndl_type handle{.database = database};
                MDB_mdr_work_area_type wa;
                int const status = MDB_mdr_open(&wa, "FAMILY", nullptr, handle);
                // The work area is closed before the status is looked at, so a failed open is
                // closed too.
                MDB_mdr_close(&wa);
                if (status != 0) {
                    std::fprintf(stderr, "FINDING: the image's search index does not open: %d\n", status);
                    __builtin_trap();
                }
            }
        }
    }
}

}  // namespace

// FZ_MSB_SEEDS=DIR writes, for each file, its intact content with and without elevation.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Tree_t const& tree = Tree();
    if (char const* dir = std::getenv("FZ_MSB_SEEDS")) {
        for (std::size_t k = 0; k < tree.files.size(); ++k) {
            for (int flag : {0x00, 0x80}) {
                // The two leading bytes mirror the input layout: file 3 with elevation starts 03
                // 80 and is written as "f3-128".
                std::string seed{static_cast<char>(k), static_cast<char>(flag)};
                seed += tree.originals[k];
                fz::WriteAll(std::filesystem::path(dir) / ("f" + std::to_string(k) + "-" + std::to_string(flag)),
                             seed.data(), seed.size());
            }
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    // Two bytes are enough: the chosen file is then replaced by an empty one.
    if (size < 2) return 0;
    Tree_t& tree = Tree();
    // With 10 files, a byte of 23 picks file 3. The tree must hold at least one file for the
    // modulo to be defined.
    std::size_t const which = data[0] % tree.files.size();
    bool const includeDem = (data[1] & 0x80) != 0;
    fz::WriteAll(tree.files[which], reinterpret_cast<char const*>(data + 2), size - 2);
    // Emptying the target keeps an image left by an earlier input from being taken for this one's.
    fz::WriteAll(std::filesystem::path(tree.target), "", 0);
    Messages_t messages;
    Phases_t phases;
    thr::Progress_t progress;
    thr::Event_t const cancel;
    bool built = false;
    // The three glo types caught below are accepted outcomes for a damaged file: built stays false
    // and nothing is read back. An exception of an unrelated type is not caught and ends the run.
    try {
        vdx::CreateMapImage(messages, progress, cancel, phases, tree.target, msbtest::ChosenMaps({0x100, 0x200, 0x400}),
                            L"Receiver", {}, includeDem, false);
        built = true;
    } catch (glo::ExitThread_t const&) {
        if (std::getenv("FZ_DEBUG")) std::fprintf(stderr, "exit thread\n");
    } catch (glo::Terminate_t const&) {
        if (std::getenv("FZ_DEBUG")) std::fprintf(stderr, "terminate\n");
    } catch (glo::Exception_t const& e) {
        if (std::getenv("FZ_DEBUG")) std::fprintf(stderr, "raised %s\n", typeid(e).name());
    }
    if (std::getenv("FZ_DEBUG"))
        std::fprintf(stderr, "built %d, image %ju bytes\n", built,
                     static_cast<std::uintmax_t>(std::filesystem::file_size(tree.target)));
    std::string const& original = tree.originals[which];
    // The intact bytes go back before the image is checked, so a trap in ReadBack leaves the tree
    // whole and the next input again damages just one file.
    fz::WriteAll(tree.files[which], original.data(), original.size());
    if (built) {
        try {
            // Here an exception is no longer acceptable: the build may refuse a damaged file, but
            // once it has returned normally the image has to be readable.
            ReadBack(tree.target);
        } catch (glo::Exception_t const&) {
            std::fprintf(stderr, "FINDING: an image reported built does not read back\n");
            __builtin_trap();
        }
    }
    return 0;
}
