#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "FIL_Exception.h"
#include "FIL_FileIntf.h"

namespace fil {

class FileImpl_t;

// A buffered file on a disk. Seeking costs nothing, and reads and writes may alternate freely.
// A write can fail as late as Flush() or Close(), so a writer calls one of them: the destructor cannot report it.
class File_t final : public FileIntf_t {
public:
    File_t();
    File_t(std::wstring const& path, OpenFor_t mode);
    File_t(std::wstring const& name, std::wstring const& folder, OpenFor_t mode);
    ~File_t() override;

    void Open(std::wstring const& path, OpenFor_t mode);
    bool IsOpen() const { return mImpl != nullptr; }
    void Flush();
    void Close();  // The file is closed even when this raises.

    std::uint32_t Size() const override;
    std::uint32_t Read(void* buffer, std::uint32_t count) override;
    void Write(void const* data, std::uint32_t count) override;
    std::uint32_t CurrentPosition() const override;
    std::int32_t RelativeSeek(std::int32_t offset) override;
    void AbsoluteSeek(std::uint32_t offset) override;  // Also beyond the end.
    std::uint32_t GetBuffer(std::uint8_t const** data, std::uint32_t* upToPosition) override;

private:
    FileImpl_t& Opened() const;

    std::unique_ptr<FileImpl_t> mImpl;
};

}  // namespace fil
