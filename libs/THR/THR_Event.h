#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "GLO_Assert.h"
#include "GLO_SmartPtr.h"

namespace thr {

inline constexpr std::int32_t gcWaitForever = std::numeric_limits<std::int32_t>::max();

// A signal, such as the user's cancel. Copies are the same event. A wait that finds it set consumes it, so act on
// the first sighting. Events are bits of one process-wide word: at most 16 exist at a time.
class Event_t {
public:
    Event_t();

    // Only (0, true, false, nullptr), which is the default event: manual reset, clear and without a name.
    Event_t(int security, bool manualReset, bool initialState, wchar_t const* name);

    void Set() const;  // Safe from any thread and in a signal handler.
    void Reset() const { Wait(0); }

    // Time-outs are milliseconds; 0 only looks.
    bool Wait(std::int32_t timeout) const { return Wait(Mask(), timeout) != 0; }
    static std::uint32_t Wait(std::uint32_t mask, std::int32_t timeout);  // The bits of the mask that were set.
    static std::vector<bool> WaitForMultiple(std::vector<Event_t const*> const& events, std::int32_t timeout);

    // For a cancel event: raises glo::Terminate_t if it is set.
    void ThrowIfSet(glo::Origin_t origin = {}) const;

    std::uint32_t Mask() const { return mHandle->mask; }

private:
    struct EventHandle_t : glo::RefCounter_t {
        EventHandle_t();
        ~EventHandle_t() override;

        std::uint32_t const mask;
    };

    glo::SmartPtr_t<EventHandle_t> mHandle;
};

void Sleep(std::uint32_t milliseconds);

// A pause between exchanges with a device. It always runs to its end and leaves the event for the next poll.
template <class Error>
struct Delay_t {
    Delay_t(std::uint32_t milliseconds, Event_t const& /*cancel*/) { Sleep(milliseconds); }
};

}  // namespace thr
