/*
 * Turns bus events into attach and detach callbacks. mAttached holds the paths of known receivers,
 * whether or not anybody listens, and filters both kinds of event.
 */
#include "IOU_Notifier.h"

#include "IOU_Exception.h"
#include "IOU_Finder.h"
#include "IOU_Session.h"

namespace iou {

void Notifier_t::SetAttachCallback(Callback_t callback, void* user) {
    // The Pump inside Register brings mAttached up to date before the listener is in place, so the
    // loop below does not repeat a report.
    Register(mOnAttach, {callback, user});
    for (std::string const& path : std::set(mAttached)) callback(path, user);  // A copy: the callback may pump.
}

void Notifier_t::SetDetachCallback(Callback_t callback, void* user) {
    Register(mOnDetach, {callback, user});
}

void Notifier_t::Pump(std::int32_t timeout) {
    if (!mWatch) return;
    for (auto const& [device, isArrival] : mWatch->Pump(ConvertDurationToAbsoluteTime(timeout))) {
        // A second arrival at a known path is no news. A departure goes by path alone, so devices
        // that were never receivers drop out at erase.
        bool const isNews = isArrival ? device.identity == MatchingDictionary() && mAttached.insert(device.path).second
                                      : mAttached.erase(device.path) != 0;
        Listener_t const& listener = isArrival ? mOnAttach : mOnDetach;
        if (isNews && listener.callback) listener.callback(device.path, listener.user);
    }
}

void Notifier_t::Register(Listener_t& place, Listener_t listener) {
    glo::Assert(listener.callback && !place.callback);
    if (!mWatch) mWatch = platform::Usb().Watch();
    if (!mWatch) throw Exception_t();
    Pump(0);  // What happened before now is no news to this listener.
    place = listener;
}

}  // namespace iou
