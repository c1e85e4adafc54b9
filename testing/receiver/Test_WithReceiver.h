#pragma once

#include <optional>
#include <string>

#include "IOU_UsbLink.h"
#include "Test_SimulatedUsb.h"

namespace test {

// One receiver on a simulated bus, and a link to it: a base for fixtures, or a local for each row of a table.
// Whoever includes this links IOU.
struct WithReceiver_t {
    // The first call opens it, so settle the receiver's behaviour before.
    iou::UsbLink_t& Link() { return link ? *link : link.emplace(abortEvent, path); }

    Receiver_t receiver;
    SimulatedUsb_t usb;
    std::string const path = usb.Plug(receiver);
    thr::Event_t abortEvent;
    std::optional<iou::UsbLink_t> link;
};

}  // namespace test
