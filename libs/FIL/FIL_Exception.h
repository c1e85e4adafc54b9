// The errors of files, on a disk or inside a container.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_Exception.h"

namespace fil {

// Unlike glo::FileError_t, it has the path as its message.
class FileError_t : public glo::Exception_t {
public:
    explicit FileError_t(std::wstring const& path, glo::Origin_t origin = {})
        : Exception_t(path, origin), mPath(path) {}
    FileError_t(std::wstring const& path, int systemError, glo::Origin_t origin = {})
        : Exception_t(path, origin), mPath(path), mSystemError(systemError) {}

    std::wstring const& Path() const { return mPath; }
    int SystemError() const { return mSystemError; }  // The system's reason, as an errno; 0 when it gave none.

private:
    std::wstring mPath;
    int mSystemError = 0;
};

// Any failure to open, whatever its cause.
class FileNotFound_t : public FileError_t {
public:
    using FileError_t::FileError_t;
};

class BadFilePosition_t : public FileError_t {
public:
    BadFilePosition_t(std::wstring const& path, std::uint32_t offset, glo::Origin_t origin = {})
        : FileError_t(path, origin), mOffset(offset) {}

    std::uint32_t Offset() const { return mOffset; }

private:
    std::uint32_t mOffset;
};

class FileIsOpen_t : public FileError_t {
public:
    using FileError_t::FileError_t;
};

class FileNotOpen_t : public FileError_t {
public:
    using FileError_t::FileError_t;
};

// An operation that this file does not allow.
class BadFile_t : public FileError_t {
public:
    using FileError_t::FileError_t;
};

class BadFileName_t : public FileError_t {
public:
    using FileError_t::FileError_t;
};

// The medium or folder that holds a file went away.
class MediaUnavailable_t : public glo::Exception_t {
public:
    using Exception_t::Exception_t;
};

}  // namespace fil
