#pragma once

#include <string>

#include "GLO_NonCopyable.h"

namespace vdx {

// Something attached that takes data: a Gps_t, a TaldexMassStorage_t or a RemovableMedia_t.
class Device_t : glo::NonCopyable_t {
public:
    virtual ~Device_t() = default;

    virtual std::wstring DisplayName() const = 0;
};

}  // namespace vdx
