#pragma once

#include <cstdint>
#include <string>

#include "GLO_NonCopyable.h"
#include "GLO_SmartPtr.h"

namespace dsk {

// The storage under an image: bytes with a position. Failures and the user's cancel are exceptions.
class Media_t : public glo::RefCounter_t, glo::NonCopyable_t {
public:
    virtual std::uint32_t Size() const = 0;
    virtual void Write(void const* data, std::uint32_t count) = 0;      // Grows the medium at its end.
    virtual std::uint32_t Read(void* buffer, std::uint32_t count) = 0;  // Fewer at the end, none beyond it.
    virtual void Seek(std::uint32_t position) = 0;                      // Also beyond the end.
    virtual void Flush() = 0;                                           // Raises if anything written was lost.

    virtual std::wstring Name() const = 0;
    virtual bool IsReadOnly() const = 0;
};

using MediaPtr_t = glo::SmartPtr_t<Media_t>;

}  // namespace dsk
