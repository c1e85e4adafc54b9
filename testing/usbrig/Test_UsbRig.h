#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Test_Receiver.h"

namespace test {

// Simulated receivers for the real libusb, in real time: umockdev stands in for the kernel. While the rig lives, every
// program that is started with this process's environment finds them, and no other USB device.
//
//     test::Receiver_t receiver;
//     test::UsbRig_t rig;
//     rig.Plug(receiver);
//     ... run the program ...
//     EXPECT_EQ(receiver.Regions().at(46), expected);
//
// A receiver that is plugged in runs on the rig's thread, with its handlers. Leave it alone while a program has it
// open.
class UsbRig_t {
public:
    UsbRig_t();
    ~UsbRig_t();

    // Gives its path: "usb:1-2.1" for the first, and so on. The receiver must outlive the rig.
    std::string Plug(Receiver_t& receiver);
    void Unplug(Receiver_t& receiver);  // At any time, but not from a handler: that calls Receiver_t::Unplug().

private:
    struct Impl_t;
    std::unique_ptr<Impl_t> mImpl;
};

// For a test that uses libusb itself: InFreshProcess(), in a process that sees the rig which the body makes.
void InRiggedProcess(std::function<void()> const& body);

}  // namespace test
