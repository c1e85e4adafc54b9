#include "WIN_TempFile.h"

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
    if (!platform::MakePrivateFolder(path)) throw FileError_t(path);
    return path + L'/';
}

}  // namespace

std::wstring TempPath() {
    return PrivateFolder(platform::TemporaryFolder());
}

std::wstring AppTempPath() {
    return PrivateFolder(TempPath() + AppMetaData().ProductName());
}

SmartTempFile_t::SmartTempFile_t(wchar_t const* prefix)
    : mPath(TempPath() + (prefix ? prefix : L"") + std::to_wstring(platform::ProcessId())) {
    while (!platform::File_t().Open(mPath, {.write = true, .create = true, .exclusive = true, .ownerOnly = true})) {
        if (platform::InspectLink(mPath).kind == platform::EntryKind_t::Missing) throw FileError_t(mPath);
        mPath += L'0';
    }
}

SmartTempFile_t::~SmartTempFile_t() {
    platform::Remove(mPath);
}

}  // namespace win
