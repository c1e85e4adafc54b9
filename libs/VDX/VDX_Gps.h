#pragma once

#include <string>

#include "GLO_AutoPtr.h"
#include "IOL_Link.h"
#include "THR_Event.h"
#include "VDX_Device.h"

namespace vdx {

// A receiver that is spoken to in packets.
class Gps_t : public Device_t {
public:
    virtual glo::AutoPtr<iol::Link_t> GetLink(thr::Event_t const& abort) const = 0;  // A new one each time.
};

class UsbGps_t final : public Gps_t {
public:
    // Asks the receiver for its name, so it raises what opening a link and a channel does.
    UsbGps_t(std::string path, thr::Event_t const& abort);

    std::wstring DisplayName() const override { return mName; }
    glo::AutoPtr<iol::Link_t> GetLink(thr::Event_t const& abort) const override;

private:
    std::string mPath;
    std::wstring mName;
};

}  // namespace vdx
