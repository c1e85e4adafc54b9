#pragma once

#include <cstdint>

#include "GLO_NonCopyable.h"
#include "GLO_SmartPtr.h"

namespace thr {
class Event_t;
class Progress_t;
}  // namespace thr

namespace fil {

// An open file with a position, on a disk or inside a container. Files end below 4 GiB. Failures raise FileError_t.
class FileIntf_t : public glo::RefCounter_t, glo::NonCopyable_t {
public:
    enum class OpenFor_t {
        Read,            // "rb"
        Write,           // "wb"
        Append,          // "ab"
        Update,          // "r+b"
        TruncateUpdate,  // "w+b"
        AppendUpdate,    // "a+b"
    };

    virtual std::uint32_t Size() const = 0;
    virtual std::uint32_t Read(void* buffer, std::uint32_t count) = 0;  // Fewer at the end, which is no error.
    virtual void Write(void const* data, std::uint32_t count) = 0;

    virtual std::uint32_t CurrentPosition() const = 0;
    virtual std::int32_t RelativeSeek(std::int32_t offset) = 0;  // Always gives 0.
    virtual void AbsoluteSeek(std::uint32_t offset) = 0;

    // Points `data` at the position's byte in a window of up to 512 bytes and gives the count from there on, without
    // moving. `upToPosition`, if given, gets the count from the window's start through that byte. Gives 0 on failure.
    virtual std::uint32_t GetBuffer(std::uint8_t const** data, std::uint32_t* upToPosition) = 0;
};

// Copies share the file and its position; the last one closes it.
using FilePtr_t = glo::SmartPtr_t<FileIntf_t>;

// Copies from the source's position to its end. A set cancel event is consumed and ends the copy quietly.
void CopyFile(FileIntf_t& source, FileIntf_t& destination, std::uint32_t chunkSize);
void CopyFile(FileIntf_t& source, FileIntf_t& destination, thr::Progress_t& progress, thr::Event_t const& cancel,
              std::uint32_t chunkSize);

}  // namespace fil
