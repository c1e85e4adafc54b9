#pragma once

#include <string>

#include "GLO_Exception.h"

namespace win {

// A file or folder that could not be created.
class FileError_t : public Error_t {
public:
    explicit FileError_t(std::wstring const& path, glo::Origin_t origin = {})
        : Error_t(L"Path: " + path, origin), mPath(path) {}
    // With the system's reason, an errno, which the message words; 0 when it gave none.
    FileError_t(std::wstring const& path, int systemError, glo::Origin_t origin = {});

    std::wstring const& Path() const { return mPath; }
    int SystemError() const { return mSystemError; }

private:
    std::wstring mPath;
    int mSystemError = 0;
};

// The private temporary folder, or a new file in it, that could not be had.
class TemporaryFolderError_t : public FileError_t {
public:
    using FileError_t::FileError_t;
};

class FileNotFound_t : public glo::Exception_t {
public:
    explicit FileNotFound_t(std::wstring const& path, glo::Origin_t origin = {})
        : Exception_t(path, origin), mPath(path) {}

    std::wstring const& Path() const { return mPath; }

private:
    std::wstring mPath;
};

// A file that is in place, though its folder could not be synced: the medium may not have it yet.
class UnsyncedFile_t : public glo::Exception_t {
public:
    explicit UnsyncedFile_t(std::wstring const& path, glo::Origin_t origin = {})
        : Exception_t(path, origin), mPath(path) {}
    // With the system's reason why the sync failed, an errno; 0 when it gave none.
    UnsyncedFile_t(std::wstring const& path, int systemError, glo::Origin_t origin = {})
        : Exception_t(path, origin), mPath(path), mSystemError(systemError) {}

    std::wstring const& Path() const { return mPath; }
    int SystemError() const { return mSystemError; }

private:
    std::wstring mPath;
    int mSystemError = 0;
};

}  // namespace win
