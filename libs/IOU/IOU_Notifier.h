#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "GLO_NonCopyable.h"
#include "Platform_Usb.h"

namespace iou {

// Reports receivers that come and go, by the paths that UsbLink_t opens. Callbacks run only inside its own calls.
class Notifier_t : glo::NonCopyable_t {
public:
    using Callback_t = void (*)(std::string path, void* user);

    // Each can be set once; iou::Exception_t when the bus cannot be watched.
    void SetAttachCallback(Callback_t callback, void* user);  // Reports those that are there before it returns.
    void SetDetachCallback(Callback_t callback, void* user);

    // Reports what has happened, after waiting at most so many milliseconds for something to.
    void Pump(std::int32_t timeout);

private:
    struct Listener_t {
        Callback_t callback = nullptr;
        void* user = nullptr;
    };

    void Register(Listener_t& place, Listener_t listener);

    std::unique_ptr<platform::UsbWatch_t> mWatch;
    std::set<std::string> mAttached;
    Listener_t mOnAttach;
    Listener_t mOnDetach;
};

}  // namespace iou
