// Which receivers are attached. A path, such as "usb:1-2.3", names the socket; finding one needs no permission.
#pragma once

#include <string>
#include <vector>

#include "GLO_Optional.h"
#include "Platform_Usb.h"

namespace iou {

// What marks a device as a receiver. The vendor is the preference "UsbVendorId", or 0x1209 without a valid one.
platform::UsbIdentity_t MatchingDictionary();

// iou::Exception_t when the bus cannot be listed.
std::vector<std::string> FindAllTaldexDevices();
glo::Optional_t<std::string> FindFirstTaldexDevice();

}  // namespace iou
