/*
 * Creates the USB log on first use; its preference is read only then.
 */
#include "IOU_DebugServer.h"

#include "WIN_Application.h"

namespace iou {

win::DebugServer_t& DebugServer() {
    static win::DebugServer_t log(win::DebugFilePath(L"Usb"), win::UserPreferenceFlag(L"ShowUsbDebug").ValueOr(false));
    return log;
}

}  // namespace iou
