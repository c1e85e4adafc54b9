// The USB bus: list, watch, open, submit, cancel, pump and a clock. It knows no protocol, and a test can put a
// simulated bus in its place. Failures are results, not exceptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Milliseconds on the bus's monotonic clock.
using UsbTime_t = std::int64_t;

enum class UsbResult_t { Success, Cancelled, NoAccess, NoDevice, Busy, Stalled, Failed };

// The system's error number that such a result stands for, which platform::SystemReason words; 0 for those that keep
// no cause, as Failed does.
int SystemErrorOf(UsbResult_t result);

struct UsbIdentity_t {
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    std::uint16_t release = 0;

    bool operator==(UsbIdentity_t const&) const = default;
};

struct UsbEntry_t {
    std::string path;  // The bus and the chain of ports, such as "usb:1-2.3".
    UsbIdentity_t identity;
};

struct UsbEndpoint_t {
    enum class Type_t : std::uint8_t { Control, Isochronous, Bulk, Interrupt };
    static constexpr std::uint8_t mcInBit = 0x80;

    bool IsIn() const { return (address & mcInBit) != 0; }

    std::uint8_t address = 0;
    Type_t type = Type_t::Control;
    std::uint16_t maxPacketSize = 0;
};

// An open device, for one thread. Each endpoint has one transfer pending at most.
class UsbDevice_t {
public:
    using Completion_t = std::function<void(std::size_t count, UsbResult_t result)>;

    virtual ~UsbDevice_t() = default;

    virtual UsbIdentity_t Identity() const = 0;

    // Selects the first configuration, takes its first interface and gives that one's endpoints.
    virtual UsbResult_t Claim(std::vector<UsbEndpoint_t>& endpoints) = 0;

    // Starts a read or a write. The buffer must stay until the completion is called or the transfer is cancelled.
    virtual UsbResult_t Submit(UsbEndpoint_t const& endpoint, std::span<std::uint8_t> buffer,
                               Completion_t completion) = 0;

    // Returns when the system has let go of the buffer. The completion is not called.
    virtual void Cancel(UsbEndpoint_t const& endpoint) = 0;

    // Sleeps until transfers have ended, then calls their completions in order. A signal may wake it early.
    virtual UsbResult_t Pump(UsbTime_t deadline) = 0;
};

// Devices that come and go. Those that are there from the start count as arrivals.
class UsbWatch_t {
public:
    struct Change_t {
        UsbEntry_t device;
        bool isArrival = false;
    };

    virtual ~UsbWatch_t() = default;

    // What has happened since the last call; it sleeps until there is something. A signal may wake it early.
    virtual std::vector<Change_t> Pump(UsbTime_t deadline) = 0;
};

// A machine without USB has a bus on which there never is a device.
class UsbBus_t {
public:
    virtual ~UsbBus_t() = default;

    virtual std::optional<std::vector<UsbEntry_t>> List() = 0;
    virtual std::unique_ptr<UsbWatch_t> Watch() = 0;  // Null on failure.
    virtual UsbResult_t Open(std::string const& path, std::unique_ptr<UsbDevice_t>& device) = 0;
    virtual UsbTime_t Now() const = 0;
};

UsbBus_t& Usb();

// Lets a test decide what Usb() is; null brings the system's bus back.
void OverrideUsb(UsbBus_t* bus);

}  // namespace platform
