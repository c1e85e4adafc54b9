#pragma once

#include <cstdint>

#include "BIN_Stream.h"
#include "GLO_Optional.h"

namespace poi {

// The number of a category, a symbol or a sound within its group; unknown for none.
using Id_t = glo::Optional_t<std::uint16_t>;

// The receiver warns within `distance` of the point; if there is a speed, only when it is going faster.
struct AlertInfo_t {
    enum class TriggerType_t : std::uint8_t {
        Ordinary = 1,
        Ramblecue = 2,  // A stop on a guided tour. It has no speed.
    };

    void Write(bin::ostream& out) const;  // What does not fit 16 bits is clamped.
    bool operator==(AlertInfo_t const&) const = default;

    double distance = 0;  // Metres.
    double speed = 0;     // Metres per second.
    Id_t soundId;         // Without one, the receiver uses a tone of its own.
    TriggerType_t triggerType = TriggerType_t::Ordinary;
};

}  // namespace poi
