#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform_Usb.h"
#include "Test_Receiver.h"

namespace test {

// While it lives, it is the machine's USB bus. Its clock moves only while somebody waits, so waiting costs no time.
// A wait that would never end raises std::logic_error, as does a second transfer on one endpoint.
//
//     test::Receiver_t receiver;
//     test::SimulatedUsb_t usb;
//     iou::UsbLink_t link(abortEvent, usb.Plug(receiver));
class SimulatedUsb_t final : public platform::UsbBus_t {
public:
    SimulatedUsb_t() { platform::OverrideUsb(this); }
    SimulatedUsb_t(SimulatedUsb_t const&) = delete;
    SimulatedUsb_t& operator=(SimulatedUsb_t const&) = delete;
    ~SimulatedUsb_t() override { platform::OverrideUsb(nullptr); }

    // Gives its path: "usb:1-1" for the first, and so on. The receiver must outlive every use of the bus.
    std::string Plug(Receiver_t& receiver);

    void Break() { mIsBroken = true; }  // From now on it can be neither listed nor watched.

    std::optional<std::vector<platform::UsbEntry_t>> List() override;
    std::unique_ptr<platform::UsbWatch_t> Watch() override;
    platform::UsbResult_t Open(std::string const& path, std::unique_ptr<platform::UsbDevice_t>& device) override;
    platform::UsbTime_t Now() const override { return mNow; }

private:
    class Device_t;
    class Watch_t;

    // Lets time pass until `poll` finds something.
    void WaitFor(std::function<bool()> const& poll, platform::UsbTime_t deadline);

    std::map<std::string, Receiver_t*> mReceivers;
    platform::UsbTime_t mNow = 0;
    bool mIsBroken = false;
};

}  // namespace test
