// The system's bus, through libusb. Its callbacks only take notes; our callers' code runs after libusb has returned.
#include "Platform_Usb.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <list>
#include <new>
#include <thread>
#include <utility>

#include <libusb.h>

namespace platform {
namespace {

// The function is part of the type, so the deleter holds no state and an owner needs no argument
// for it.
template <auto Free>
struct Freeing_t {
    void operator()(auto* object) const { Free(object); }
};

template <class T, auto Free>
using Owned_t = std::unique_ptr<T, Freeing_t<Free>>;

using Context_t = Owned_t<libusb_context, libusb_exit>;
using Handle_t = Owned_t<libusb_device_handle, libusb_close>;

constexpr int cMostPorts = 7;  // The depth to which hubs can be chained.

// Borrowed and not deleted here; null selects the system's bus.
constinit UsbBus_t* sOverride = nullptr;

UsbResult_t ResultOfCall(int code) {
    switch (code) {
        case LIBUSB_SUCCESS: return UsbResult_t::Success;
        case LIBUSB_ERROR_ACCESS: return UsbResult_t::NoAccess;
        case LIBUSB_ERROR_NO_DEVICE: return UsbResult_t::NoDevice;
        case LIBUSB_ERROR_BUSY: return UsbResult_t::Busy;
        case LIBUSB_ERROR_PIPE: return UsbResult_t::Stalled;
        default: return UsbResult_t::Failed;
    }
}

// Time-outs, overflows and general transfer errors all end up as Failed.
UsbResult_t ResultOfTransfer(libusb_transfer_status status) {
    switch (status) {
        case LIBUSB_TRANSFER_COMPLETED: return UsbResult_t::Success;
        case LIBUSB_TRANSFER_CANCELLED: return UsbResult_t::Cancelled;
        case LIBUSB_TRANSFER_NO_DEVICE: return UsbResult_t::NoDevice;
        case LIBUSB_TRANSFER_STALL: return UsbResult_t::Stalled;
        default: return UsbResult_t::Failed;
    }
}

// The steady clock keeps deadlines in place when the wall clock is set.
UsbTime_t SystemTime() {
    return std::chrono::floor<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// With a deadline of 1500 and a clock at 1200 this gives 300 ms. A deadline that has passed gives
// 0, which makes a wait a mere poll, and a distant one is cut to INT_MAX.
std::chrono::milliseconds TimeUntil(UsbTime_t deadline) {
    return std::chrono::milliseconds(std::clamp<UsbTime_t>(deadline - SystemTime(), 0, INT_MAX));
}

// Null on a machine without USB.
Context_t NewContext() {
    libusb_context* context = nullptr;
    return Context_t(libusb_init(&context) == LIBUSB_SUCCESS ? context : nullptr);
}

UsbResult_t HandleEvents(libusb_context* context, UsbTime_t deadline) {
    // A timeval wants its microseconds below a million, so 2500 ms is split into 2 s and 500000
    // µs.
    std::chrono::microseconds const left = TimeUntil(deadline);
    auto const seconds = std::chrono::floor<std::chrono::seconds>(left);
    timeval limit{seconds.count(), (left - seconds).count()};
    // Cleared so that an EINTR left by an earlier call is not taken for an interruption of this
    // one.
    errno = 0;
    int const code = libusb_handle_events_timeout_completed(context, &limit, nullptr);
    // A signal, such as Ctrl-C, may cut a wait or the reaping of a transfer short. What was not reaped is reaped on
    // the next round, and the caller looks at its abort event first: the device has not failed.
    bool const isInterrupted = code == LIBUSB_ERROR_INTERRUPTED || (code == LIBUSB_ERROR_IO && errno == EINTR);
    return isInterrupted ? UsbResult_t::Success : ResultOfCall(code);
}

// The path names the place and not the device: bus 1, port 4, then port 2 of a hub gives
// "usb:1-4.2". A root hub has no ports and is just "usb:1". Open finds a device again by comparing
// this text, so its form must be the same for both.
UsbEntry_t Describe(libusb_device* device) {
    std::string path = "usb:" + std::to_string(libusb_get_bus_number(device));
    std::array<std::uint8_t, cMostPorts> ports{};
    int const depth = libusb_get_port_numbers(device, ports.data(), cMostPorts);
    for (int level = 0; level < depth; ++level) path += (level == 0 ? '-' : '.') + std::to_string(ports[level]);

    libusb_device_descriptor descriptor{};
    libusb_get_device_descriptor(device, &descriptor);
    return {path, {descriptor.idVendor, descriptor.idProduct, descriptor.bcdDevice}};
}

// False when the devices cannot be listed.
bool ForEachDevice(libusb_context* context, std::function<void(libusb_device*)> const& visit) {
    // A machine without USB counts as one with no devices, not as a failure.
    if (!context) return true;
    libusb_device** devices = nullptr;
    auto const count = libusb_get_device_list(context, &devices);
    if (count < 0) return false;

    // Also drops the list's references to the devices. One that was opened during the visit stays
    // valid, as its handle holds a reference of its own.
    auto const free = [](libusb_device** list) { libusb_free_device_list(list, true); };
    std::unique_ptr<libusb_device*, decltype(free)> const owner(devices);
    std::for_each_n(devices, count, visit);
    return true;
}

// Each open device has a context of its own, so that pumping one runs nobody else's completions.
class SystemDevice_t final : public UsbDevice_t {
public:
    SystemDevice_t(Context_t context, Handle_t handle) : mContext(std::move(context)), mHandle(std::move(handle)) {}

    // Transfers must have ended before the members go, since libusb still uses their buffers and
    // NoteEnd writes to this object. The interface is released while the handle is still open.
    ~SystemDevice_t() override {
        while (!mPending.empty()) Cancel({mPending.front().transfer->endpoint});
        if (mInterface) libusb_release_interface(mHandle.get(), *mInterface);
    }

    UsbIdentity_t Identity() const override { return Describe(libusb_get_device(mHandle.get())).identity; }

    // Takes the first configuration, and in it the first setting of the first interface. The
    // endpoints are appended to what the caller passes, and only after the claim has succeeded.
    UsbResult_t Claim(std::vector<UsbEndpoint_t>& endpoints) override {
        libusb_config_descriptor* found = nullptr;
        if (int const code = libusb_get_config_descriptor(libusb_get_device(mHandle.get()), 0, &found)) {
            return ResultOfCall(code);
        }
        Owned_t<libusb_config_descriptor, libusb_free_config_descriptor> const configuration(found);
        // The configuration has to be chosen before the claim, as it cannot be changed while an
        // interface is claimed.
        if (int const code = Configure(found->bConfigurationValue)) return ResultOfCall(code);
        if (found->bNumInterfaces == 0 || found->interface->num_altsetting == 0) return UsbResult_t::Failed;

        libusb_interface_descriptor const& first = *found->interface->altsetting;
        // A kernel driver is detached by the claim and attached again by the release. The result
        // is ignored because some platforms do not support this; the claim itself then decides.
        libusb_set_auto_detach_kernel_driver(mHandle.get(), true);
        if (int const code = libusb_claim_interface(mHandle.get(), first.bInterfaceNumber)) return ResultOfCall(code);
        // Set only now, so that the destructor releases nothing that was not claimed.
        mInterface = first.bInterfaceNumber;

        for (auto const& endpoint : std::span(first.endpoint, first.endpoint ? first.bNumEndpoints : 0)) {
            // The bits are cast as they are, so Type_t has to number its types as the USB
            // descriptor does.
            auto const type = static_cast<UsbEndpoint_t::Type_t>(endpoint.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK);
            endpoints.push_back({endpoint.bEndpointAddress, type, endpoint.wMaxPacketSize});
        }
        return UsbResult_t::Success;
    }

    // The buffer is not copied: it must stay in place until the completion has run or Cancel has
    // returned. The completion is not called from here but from a later Pump, and not at all if
    // this returns a failure.
    UsbResult_t Submit(UsbEndpoint_t const& endpoint, std::span<std::uint8_t> buffer,
                       Completion_t completion) override {
        Transfer_t transfer(libusb_alloc_transfer(0));
        // libusb takes the length as an int, so a larger buffer is refused rather than cut.
        if (!transfer || !std::in_range<int>(buffer.size())) return UsbResult_t::Failed;
        auto const fill = endpoint.type == UsbEndpoint_t::Type_t::Interrupt ? libusb_fill_interrupt_transfer
                                                                            : libusb_fill_bulk_transfer;
        // The final 0 means no time limit; a transfer waits until it ends or is cancelled.
        fill(transfer.get(), mHandle.get(), endpoint.address, buffer.data(), static_cast<int>(buffer.size()), NoteEnd,
             this, 0);

        // Queued before it is submitted, so that NoteEnd finds it. If submitting fails no callback
        // follows, and the request is taken off again.
        mPending.push_back({std::move(transfer), std::move(completion)});
        int const code = libusb_submit_transfer(mPending.back().transfer.get());
        if (code != LIBUSB_SUCCESS) mPending.pop_back();
        return ResultOfCall(code);
    }

    // Waits until nothing is pending on the endpoint, so its buffers are free for the caller on
    // return. Events of other endpoints that arrive meanwhile are noted for the next Pump.
    void Cancel(UsbEndpoint_t const& endpoint) override {
        auto const isOnEndpoint = [&](Request_t const& each) { return each.transfer->endpoint == endpoint.address; };
        if (auto const request = std::ranges::find_if(mPending, isOnEndpoint); request != mPending.end()) {
            libusb_cancel_transfer(request->transfer.get());
        }
        while (std::ranges::any_of(mPending, isOnEndpoint)) libusb_handle_events(mContext.get());
        // Dropped without running their completions, even for transfers that had ended normally
        // before the call.
        mEnded.remove_if(isOnEndpoint);
    }

    UsbResult_t Pump(UsbTime_t deadline) override {
        // Handling events in Cancel may have left ended requests of other endpoints here. These
        // should be reported at once, so the wait becomes a poll.
        UsbResult_t const result = HandleEvents(mContext.get(), mEnded.empty() ? deadline : 0);
        while (!mEnded.empty()) {
            // Taken off the list before its completion runs, so that the completion may itself
            // call Submit or Cancel without destroying the request in use.
            Request_t const request = std::move(mEnded.front());
            mEnded.pop_front();
            // The length is passed on with a failure too, as part of the data may have been moved
            // by then.
            request.completion(request.transfer->actual_length, ResultOfTransfer(request.transfer->status));
        }
        return result;
    }

private:
    using Transfer_t = Owned_t<libusb_transfer, libusb_free_transfer>;

    struct Request_t {
        Transfer_t transfer;
        Completion_t completion;
    };

    // Selecting the active configuration again would fail while a kernel driver holds one of its interfaces.
    int Configure(int wanted) {
        int active = 0;
        if (int const code = libusb_get_configuration(mHandle.get(), &active)) return code;
        return active == wanted ? LIBUSB_SUCCESS : libusb_set_configuration(mHandle.get(), wanted);
    }

    // Called by libusb while events are handled. Splicing relinks the list node without
    // allocating, so nothing can throw, and the request stays at its address.
    static void NoteEnd(libusb_transfer* transfer) noexcept {
        auto& self = *static_cast<SystemDevice_t*>(transfer->user_data);
        auto const request =
            std::ranges::find(self.mPending, transfer, [](Request_t const& each) { return each.transfer.get(); });
        self.mEnded.splice(self.mEnded.end(), self.mPending, request);
    }

    // Members are destroyed in reverse order: the transfers are freed first, then the handle is
    // closed, and the context it belongs to goes last.
    Context_t mContext;
    Handle_t mHandle;
    std::optional<int> mInterface;  // Once it is claimed.
    std::list<Request_t> mPending;
    std::list<Request_t> mEnded;
};

class SystemWatch_t final : public UsbWatch_t {
public:
    // Devices already connected are reported as arrivals during registration, so the first Pump
    // returns them without waiting. libusb keeps the pointer to this object, which therefore must
    // not move.
    bool Start() {
        constexpr int cAny = LIBUSB_HOTPLUG_MATCH_ANY;
        constexpr int cEvents = LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT;
        return !mContext || libusb_hotplug_register_callback(mContext.get(), cEvents, LIBUSB_HOTPLUG_ENUMERATE, cAny,
                                                             cAny, cAny, NoteChange, this, nullptr) == LIBUSB_SUCCESS;
    }

    std::vector<Change_t> Pump(UsbTime_t deadline) override {
        if (mContext) {
            HandleEvents(mContext.get(), mChanges.empty() ? deadline : 0);
        } else {
            // Without USB nothing can change, but the wait is kept so that a caller's loop does
            // not spin.
            std::this_thread::sleep_for(TimeUntil(deadline));
        }
        return std::exchange(mChanges, {});
    }

private:
    static int NoteChange(libusb_context*, libusb_device* device, libusb_hotplug_event event, void* watch) noexcept {
        try {
            // Described at once, as no reference to the device is kept after the callback.
            static_cast<SystemWatch_t*>(watch)->mChanges.push_back(
                {Describe(device), event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED});
        } catch (std::bad_alloc const&) {
            // The change is lost; nothing may be thrown through libusb.
        }
        return 0;  // Keeps the callback registered.
    }

    // Declared before the context and so destroyed after it: closing the context ends the callback
    // that writes here.
    std::vector<Change_t> mChanges;
    Context_t mContext = NewContext();
};

class SystemBus_t final : public UsbBus_t {
public:
    std::optional<std::vector<UsbEntry_t>> List() override {
        std::vector<UsbEntry_t> entries;
        auto const add = [&](libusb_device* device) { entries.push_back(Describe(device)); };
        // The temporary context lives until the listing is done; the entries hold copies and do
        // not need it afterwards.
        if (!ForEachDevice(NewContext().get(), add)) return std::nullopt;
        // The order is that of text, so "usb:1-10" comes before "usb:1-2".
        std::ranges::sort(entries, {}, &UsbEntry_t::path);
        return entries;
    }

    std::unique_ptr<UsbWatch_t> Watch() override {
        auto watch = std::make_unique<SystemWatch_t>();
        return watch->Start() ? std::move(watch) : nullptr;
    }

    UsbResult_t Open(std::string const& path, std::unique_ptr<UsbDevice_t>& device) override {
        Context_t context = NewContext();
        libusb_device_handle* handle = nullptr;
        // Stays the answer when no path matches, when there is no USB and when the devices cannot
        // be listed.
        int code = LIBUSB_ERROR_NO_DEVICE;
        ForEachDevice(context.get(), [&](libusb_device* each) {
            if (!handle && Describe(each).path == path) code = libusb_open(each, &handle);
        });
        // The device takes over the context in which its handle was opened. On failure the
        // caller's pointer is left as it was.
        if (handle) device = std::make_unique<SystemDevice_t>(std::move(context), Handle_t(handle));
        return ResultOfCall(code);
    }

    UsbTime_t Now() const override { return SystemTime(); }
};

}  // namespace

// The choice is made at each call, so a reference obtained earlier does not follow a later
// override.
UsbBus_t& Usb() {
    static SystemBus_t system;
    return sOverride ? *sOverride : system;
}

// The bus stays the caller's and must outlive its use here; null brings back the system's.
void OverrideUsb(UsbBus_t* bus) {
    sOverride = bus;
}

int SystemErrorOf(UsbResult_t result) {
    switch (result) {
        case UsbResult_t::NoAccess: return EACCES;
        case UsbResult_t::NoDevice: return ENODEV;
        case UsbResult_t::Busy: return EBUSY;
        case UsbResult_t::Stalled: return EPIPE;
        // These have no matching system error, so 0 does not by itself mean success.
        case UsbResult_t::Success:
        case UsbResult_t::Cancelled:
        case UsbResult_t::Failed: return 0;
    }
    return 0;
}

}  // namespace platform
