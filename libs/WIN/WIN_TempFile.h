// Temporary files lie in a folder that only this user can enter. TemporaryFolderError_t when that cannot be had.
#pragma once

#include <memory>
#include <string>

#include "GLO_NonCopyable.h"
#include "GLO_SmartPtr.h"

namespace platform {
class File_t;
}

namespace win {

// Both end in a slash and exist.
std::wstring TempPath();
std::wstring AppTempPath();

// A new, empty file that goes with this object, named by the prefix and the process id. It is locked while the object
// lives, and files of the same prefix that ended processes left behind are removed first.
class SmartTempFile_t : public glo::RefCounter_t, glo::NonCopyable_t {
public:
    explicit SmartTempFile_t(wchar_t const* prefix);
    ~SmartTempFile_t() override;

    std::wstring const& Path() const { return mPath; }
    bool Remove();  // Now rather than at the end; false when the file stays.

private:
    std::wstring mPath;
    std::unique_ptr<platform::File_t> mLock;
};

}  // namespace win
