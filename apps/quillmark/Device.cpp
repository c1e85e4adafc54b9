/*
 * Turns the target of a request into an open device and words the expected failures as Failure_t
 * with advice. A USB target is looked up among the attached receivers. A volume is searched for a
 * device description, which decides whether it is treated as a receiver or as a plain card. A
 * folder gives null, which Deliver takes as the sign to write to the folder path itself.
 */
#include "Device.h"

#include <algorithm>

#include "IOU_Exception.h"
#include "IOU_Finder.h"
#include "Platform_Encoding.h"
#include "Platform_FileSystem.h"
#include "Terminal.h"
#include "VDX_Gps.h"
#include "VDX_RemovableMedia.h"
#include "VDX_TaldexMassStorage.h"
#include "WIN_Exception.h"
#include "XML_Exception.h"

namespace app {
namespace {

std::unique_ptr<vdx::Device_t> OpenVolume(std::wstring const& given) {
    platform::EntryInfo_t const look = platform::Inspect(given);
    // Unknown means that the look itself failed, so the system's reason is given instead of a
    // claim that there is no volume.
    if (look.kind == platform::EntryKind_t::Unknown) {
        throw Failure_t{L"The volume " + given + L" (" + platform::SystemReason(look.error) +
                        L") cannot be looked at. Check it, and try again."};
    }
    if (look.kind != platform::EntryKind_t::Folder)
        throw Failure_t{L"There is no volume at " + given + L". Mount it, and name the folder that it is mounted on."};
    std::wstring const volume = platform::ResolvePath(given).value_or(given);
    glo::Optional_t<std::wstring> description;
    try {
        description = vdx::TaldexMassStorage_t::FindDescription(volume);
    } catch (win::FileError_t const& error) {
        // A failed search is kept apart from a search that finds no description: only the latter
        // leads to the plain card below.
        throw Failure_t{L"The folder " + error.Path() + L" (" + platform::SystemReason(error.SystemError()) +
                        L") cannot be read, so it is not known whether the volume describes a receiver. Check the "
                        L"volume, and try again."};
    }
    if (!description.IsKnown()) return std::make_unique<vdx::RemovableMedia_t>(volume);

    try {
        return std::make_unique<vdx::TaldexMassStorage_t>(volume, description.Value());
    } catch (win::FileError_t const& error) {
        throw Failure_t{L"The device description " + error.Path() + L" (" +
                        platform::SystemReason(error.SystemError()) +
                        L") cannot be read, so it is not known where the receiver keeps its points. Check the volume, "
                        L"and try again."};
    } catch (xml::Exception_t const& error) {
        // Removing the description helps because FindDescription then has nothing to find, and the
        // volume is opened as RemovableMedia_t.
        throw Failure_t{error.Message() + L"\nThe device description " + description.Value() +
                        L" is not valid. Repair it, or remove it to use the volume as a plain card."};
    }
}

// With usb:1-2 alone attached, an empty wish gives usb:1-2. With usb:1-2 and usb:1-3 attached, an
// empty wish or usb:1-9 ends in a message that lists both, while usb:1-3 is returned as it is.
std::string ChooseReceiver(std::string const& wanted) {
    std::vector<std::string> const paths = iou::FindAllTaldexDevices();
    if (wanted.empty() && paths.size() == 1) return paths.front();
    if (std::ranges::find(paths, wanted) != paths.end()) return wanted;
    if (paths.empty()) {
        throw Failure_t{
            L"No receiver is attached. Plug it in and turn it on; if it shows up as a drive, use --volume."};
    }

    std::wstring message = wanted.empty() ? L"Several receivers are attached."
                                          : L"There is no receiver at " + platform::FromNative(wanted) + L'.';
    message += L" Choose one with --receiver:";
    for (std::string const& path : paths) message += L"\n  " + platform::FromNative(path);
    throw Failure_t{message};
}

std::unique_ptr<vdx::Device_t> OpenReceiver(std::string const& wanted, thr::Event_t const& cancel) {
    try {
        return std::make_unique<vdx::UsbGps_t>(ChooseReceiver(wanted), cancel);
    } catch (glo::CommunicationsError_t const& error) {
        // The cast gives null for other communication errors, which then get the general advice
        // about cable and power.
        auto const* const usbError = dynamic_cast<iou::BadUsbDevice_t const*>(&error);
        if (usbError && usbError->IsPermissionMissing()) {
            throw Failure_t{
                L"You do not have permission to use the receiver. "
                L"Install the udev rule as the README describes, then plug the receiver in again."};
        }
        throw Failure_t{
            L"The receiver does not answer. Check the cable, turn it on, and close other programs that use it."};
    }
}

}  // namespace

std::unique_ptr<vdx::Device_t> OpenDevice(Target_t const& target, thr::Event_t const& cancel) {
    if (target.isUsb) return OpenReceiver(target.receiver, cancel);
    // A null result cannot come from the remove command, as it offers no --to; Run relies on this
    // when it asks the device for its name.
    return target.volume.empty() ? nullptr : OpenVolume(target.volume);
}

}  // namespace app
