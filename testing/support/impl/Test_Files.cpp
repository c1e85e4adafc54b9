/*
 * Gives tests real folders and files, and makes the disk look full or its free space fixed. Paths
 * are wide strings at the interface and are converted to native ones for the system calls. The two
 * disk classes act on the whole process, not on one folder, until they are destroyed.
 */
#include "Test_Files.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform_Encoding.h"
#include "Platform_File.h"
#include "Platform_FileSystem.h"

namespace test {
namespace {

namespace fs = std::filesystem;

// Gives the limit that held before.
std::uint64_t LimitFileSize(std::uint64_t bytes) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit changes; the hard one stays, so the former value can be set again.
    std::uint64_t const former = std::exchange(limit.rlim_cur, bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
    return former;
}

}  // namespace

TempFolder_t::TempFolder_t() : TempFolder_t(std::string()) {}

TempFolder_t::TempFolder_t(std::string const& base) {
    std::string path = (base.empty() ? fs::temp_directory_path() : fs::path(base)) / "test-XXXXXX";
    // mkdtemp creates the folder and writes its real name over the X's in `path`, which is then
    // what gets stored.
    if (!mkdtemp(path.data())) throw std::runtime_error("cannot create " + path);
    mPath = platform::FromNative(path);
}

std::string OtherFileSystem() {
    struct stat usual {};
    struct stat other {};
    std::string const candidate = "/dev/shm";
    // The order matters: the device numbers are compared only once both stat calls have succeeded.
    bool const isOther = stat(fs::temp_directory_path().c_str(), &usual) == 0 && stat(candidate.c_str(), &other) == 0 &&
                         S_ISDIR(other.st_mode) && other.st_dev != usual.st_dev && access(candidate.c_str(), W_OK) == 0;
    return isOther ? candidate : std::string();
}

TempFolder_t::~TempFolder_t() {
    platform::Remove(mPath);
}

std::wstring TempFolder_t::Write(std::wstring_view name, std::string_view content) const {
    WriteFile(*this / name, content);
    return *this / name;
}

std::wstring TempFolder_t::Write(std::wstring_view name, Bytes_t const& content) const {
    return Write(name, std::string(content.begin(), content.end()));
}

std::vector<std::wstring> TempFolder_t::Files() const {
    fs::path const root = platform::ToNative(mPath);
    std::vector<std::wstring> names;
    for (auto const& entry : fs::recursive_directory_iterator(root)) {
        // Folders are left out, so an empty one does not show.
        if (!entry.is_directory())
            names.push_back(platform::FromNative(entry.path().lexically_relative(root).native()));
    }
    std::ranges::sort(names);
    return names;
}

void WriteFile(std::wstring const& path, std::string_view content) {
    fs::path const native = platform::ToNative(path);
    // An ofstream does not create missing folders.
    fs::create_directories(native.parent_path());
    std::ofstream file(native, std::ios::binary);
    // The flush brings a failed write to light here; in the stream's destructor it would go
    // unnoticed.
    if (!(file << content << std::flush)) throw std::runtime_error("cannot write " + native.native());
}

std::string ReadText(std::wstring const& path) {
    auto content = platform::ReadFile(path);
    if (!content) throw std::runtime_error("cannot read " + platform::ToNative(path));
    return std::move(*content);
}

Bytes_t ReadBytes(std::wstring const& path) {
    return Bytes(ReadText(path));
}

FullDisk_t::FullDisk_t(std::uint64_t limit) : mFormerLimit(LimitFileSize(limit)) {
    // A write beyond the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with an error instead. The signal stays ignored after the destructor.
    std::signal(SIGXFSZ, SIG_IGN);
}

FullDisk_t::~FullDisk_t() {
    LimitFileSize(mFormerLimit);
}

FreeSpace_t::FreeSpace_t(std::uint64_t bytes) {
    platform::OverrideFreeSpace([bytes] { return bytes; });
}

FreeSpace_t::~FreeSpace_t() {
    // The earlier override is not kept, so an inner object does not bring back an outer one's
    // figure.
    platform::OverrideFreeSpace({});
}

}  // namespace test
