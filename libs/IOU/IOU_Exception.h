#pragma once

#include "GLO_Exception.h"
#include "Platform_Usb.h"

namespace iou {

// On its own: the bus cannot be listed or watched.
class Exception_t : public glo::CommunicationsError_t {
public:
    explicit Exception_t(glo::Origin_t origin = {}) : CommunicationsError_t({}, origin) {}
};

// The receiver could not be opened, or a transfer failed. Its link is of no more use.
class BadUsbDevice_t : public Exception_t {
public:
    explicit BadUsbDevice_t(platform::UsbResult_t code, glo::Origin_t origin = {}) : Exception_t(origin), mCode(code) {}

    // What the system said; `Success` when it was we who found the device unfit.
    platform::UsbResult_t Code() const { return mCode; }
    bool IsPermissionMissing() const { return mCode == platform::UsbResult_t::NoAccess; }

private:
    platform::UsbResult_t mCode;
};

// A receiver that is too new to be spoken to, which a search for receivers skips.
class FutureApi_t : public Exception_t {
public:
    explicit FutureApi_t(glo::Origin_t origin = {}) : Exception_t(origin) {}
};

}  // namespace iou
