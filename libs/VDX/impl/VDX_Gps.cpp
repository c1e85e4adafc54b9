/*
 * Opens a link during construction just long enough to read the name; GetLink() makes a new one on
 * the same path for each caller.
 */
#include "VDX_Gps.h"

#include <utility>

#include "IOA_Channel.h"
#include "IOU_UsbLink.h"

namespace vdx {

UsbGps_t::UsbGps_t(std::string path, thr::Event_t const& abort) : mPath(std::move(path)) {
    iou::UsbLink_t link(abort, mPath);
    mName = ioa::Channel_t(link).DisplayName(L"");
}

glo::AutoPtr<iol::Link_t> UsbGps_t::GetLink(thr::Event_t const& abort) const {
    return std::make_unique<iou::UsbLink_t>(abort, mPath);
}

}  // namespace vdx
