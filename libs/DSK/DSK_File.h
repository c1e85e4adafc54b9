#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DSK_Disk.h"
#include "FIL_Exception.h"
#include "FIL_FileIntf.h"
#include "GLO_Optional.h"

namespace dsk {

class Directory_t;
class FileBuffer_t;

using DirectoryPtr_t = Directory_t*;  // The partition owns its directories.

// A handle on a file inside an image. Unlike a disk file it keeps its content when it is opened for writing, and
// reading or seeking past its end raises fil::BadFilePosition_t.
// The directory learns of changes at Close(), so a writer calls it: the destructor cannot report a failure.
class File_t final : public fil::FileIntf_t {
public:
    enum class OpenMode_t { Read, Write, Append };

    // Writing creates a missing file. The handle keeps the image alive if it is given one.
    File_t(std::wstring const& name, DirectoryPtr_t directory, OpenMode_t mode, glo::SmartPtr_t<Disk_t> disk = {});
    ~File_t() override;

    // At most 8 characters before the first point and 3 after it, or fil::BadFileName_t. A point at the end is dropped.
    static std::wstring Make8Dot3(std::wstring const& name);

    void Open(OpenMode_t mode);
    bool IsOpen() const { return mIsOpen; }
    void Close();  // Lets go of the entry too, even when it raises.

    // These need only the entry, not an open file.
    std::wstring const& Name() const;
    std::uint32_t Size() const override;
    bool IsReadOnly() const;
    bool IsDirectory() const;

    std::uint32_t Read(void* buffer, std::uint32_t count) override;
    void Write(void const* data, std::uint32_t count) override;
    void Truncate();                // At the position.
    void CopyFrom(File_t& source);  // All of it, in place of the content. The source need not be open.

    OpenMode_t OpenMode() const;
    bool EndOfFile() const { return CurrentPosition() == Size(); }
    std::uint32_t CurrentPosition() const override;
    std::int32_t RelativeSeek(std::int32_t offset) override;
    void AbsoluteSeek(std::uint32_t offset) override;
    std::uint32_t GetBuffer(std::uint8_t const** data, std::uint32_t* upToPosition) override;  // For readers only.

private:
    friend class DirIterator_t;
    friend void CopyFile(std::wstring const& hostPath, File_t& destination);

    explicit File_t(FileBuffer_t* entry = nullptr) : mEntry(entry) {}

    FileBuffer_t& Entry() const;
    FileBuffer_t& Opened() const;
    FileBuffer_t& Writable() const;
    void LoadWindow(std::uint32_t start);

    glo::SmartPtr_t<Disk_t> mDisk;
    FileBuffer_t* mEntry;
    std::uint32_t mPosition = 0;
    OpenMode_t mMode = OpenMode_t::Read;
    bool mIsOpen = false;
    glo::Optional_t<std::uint32_t> mWindowStart;
    std::vector<std::uint8_t> mWindow;
};

// Whole files between the computer and an image, in place of what the destination held. The image's file must be
// open, and stays so. A failure of the computer's file raises glo::FileError_t.
void CopyFile(std::wstring const& hostPath, File_t& destination);
void CopyFile(File_t& source, std::wstring const& hostPath);

}  // namespace dsk
