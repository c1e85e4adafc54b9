/*
 * Opens a receiver, checks its identity, claims it and builds a pipe for each endpoint it needs.
 * Errors go to the session instead of being thrown, so the session must look for one before it
 * uses the device. Completions then arrive through Pump.
 */
#include "IOU_Device.h"

#include "IOU_Finder.h"
#include "IOU_Log.h"
#include "IOU_Session.h"

namespace iou {
namespace {

using platform::UsbEndpoint_t;
using Type_t = UsbEndpoint_t::Type_t;

enum class Direction_t { Out, In };

UsbEndpoint_t const* FindPipe(std::vector<UsbEndpoint_t> const& endpoints, Type_t type, Direction_t direction) {
    for (UsbEndpoint_t const& endpoint : endpoints) {
        if (endpoint.type == type && endpoint.IsIn() == (direction == Direction_t::In)) return &endpoint;
    }
    return nullptr;
}

}  // namespace

Device_t::Device_t(std::string const& path, Session_t& session) : mSession(session) {
    Open(path);
    if (mSession.ErrorOccurred()) Cleanup();
}

void Device_t::Pump(platform::UsbTime_t deadline) {
    mSession.Succeeded(mUsb->Pump(deadline));
}

void Device_t::Open(std::string const& path) {
    if (!mSession.Succeeded(platform::Usb().Open(path, mUsb))) return;
    if (mUsb->Identity() != MatchingDictionary()) return mSession.ReportError();  // Before it is taken from its driver.
    std::vector<UsbEndpoint_t> endpoints;
    if (!mSession.Succeeded(mUsb->Claim(endpoints))) return;

    auto const* const interruptIn = FindPipe(endpoints, Type_t::Interrupt, Direction_t::In);
    auto const* const bulkIn = FindPipe(endpoints, Type_t::Bulk, Direction_t::In);
    if (!interruptIn || !bulkIn) return mSession.ReportError();
    // The bulk pipe comes first because the interrupt pipe keeps a pointer to it.
    mBulkPipe.emplace(mSession, *mUsb, *bulkIn, nullptr);
    mInterruptPipe.emplace(mSession, *mUsb, *interruptIn, &*mBulkPipe);

    Log("Constructing Out Pipe.\n");
    auto const* const bulkOut = FindPipe(endpoints, Type_t::Bulk, Direction_t::Out);
    // A size of 0 is refused here because OutPipe_t divides by it.
    if (!bulkOut || bulkOut->maxPacketSize == 0) return mSession.ReportError();
    mOutPipe.emplace(mSession, *mUsb, *bulkOut);

    mInterruptPipe->Start();
}

void Device_t::Cleanup() {
    // The pipes' destructors cancel transfers on mUsb, so it has to outlive them.
    mOutPipe.reset();
    mInterruptPipe.reset();
    mBulkPipe.reset();
    mUsb.reset();
}

}  // namespace iou
