#include "WIN_TempFile.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "Platform_File.h"
#include "Platform_FileSystem.h"
#include "Platform_Folders.h"
#include "Platform_Process.h"
#include "WIN_AppMetaData.h"
#include "WIN_Exception.h"

namespace win {
namespace {

// Checked at each use, as the system may have tidied the folder away in the meantime.
std::wstring PrivateFolder(std::wstring const& path) {
    int error = 0;
    if (!platform::MakePrivateFolder(path, &error)) throw TemporaryFolderError_t(path, error);
    return path + L'/';
}

// A name of process 12 may be "120" when "12" was taken, which process 120 could still have made; its lock tells.
void RemoveAbandonedFiles(std::wstring const& folder, std::wstring const& prefix) {
    for (std::wstring const& name : platform::ListFolder(folder).value_or(std::vector<std::wstring>())) {
        std::wstring_view const digits = std::wstring_view(name).substr(std::min(prefix.size(), name.size()));
        bool const isOurs = name.starts_with(prefix) && !digits.empty() && digits.size() <= 9 &&
                            digits.find_first_not_of(L"0123456789") == digits.npos;
        std::wstring const path = folder + name;
        if (!isOurs || platform::InspectLink(path).kind != platform::EntryKind_t::File) continue;
        auto const owner = static_cast<std::uint32_t>(std::stoul(std::wstring(digits)));
        if (platform::IsAbandoned(path, std::span(&owner, 1))) platform::Remove(path);
    }
}

}  // namespace

std::wstring TempPath() {
    return PrivateFolder(platform::TemporaryFolder());
}

std::wstring AppTempPath() {
    return PrivateFolder(TempPath() + AppMetaData().ProductName());
}

SmartTempFile_t::SmartTempFile_t(wchar_t const* prefix)
    : mPath(TempPath() + (prefix ? prefix : L"") + std::to_wstring(platform::ProcessId())),
      mLock(std::make_unique<platform::File_t>()) {
    RemoveAbandonedFiles(TempPath(), prefix ? prefix : L"");
    while (!mLock->Open(mPath, {.write = true, .create = true, .exclusive = true, .ownerOnly = true})) {
        // A look would not tell a name that is taken from one that cannot be made, which could go on for ever.
        if (int const error = platform::LastError(); error != EEXIST) throw TemporaryFolderError_t(mPath, error);
        mPath += L'0';
    }
    mLock->Lock();
}

SmartTempFile_t::~SmartTempFile_t() {
    Remove();
}

bool SmartTempFile_t::Remove() {
    if (!mLock) return true;
    mLock.reset();
    return platform::Unlink(mPath);  // It is the file that this object made.
}

}  // namespace win
