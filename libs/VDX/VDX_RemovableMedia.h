#pragma once

#include <string>
#include <utility>

#include "VDX_Device.h"

namespace vdx {

// A mounted volume without a device description, such as a memory card.
class RemovableMedia_t : public Device_t {
public:
    explicit RemovableMedia_t(std::wstring volume) : mVolume(std::move(volume)) {}

    std::wstring DisplayName() const override;
    virtual std::wstring VolumePrefix() const;  // Ends in a slash.

private:
    std::wstring mVolume;
};

// The name of the folder that it is mounted on.
std::wstring VolumeName(std::wstring const& volume);

}  // namespace vdx
