/*
 * Plays the kernel's part for one simulated receiver. A submitted transfer only joins a queue:
 * nothing moves until the program asks for a finished one, and that request first brings the
 * receiver up to the present, offers it what is pending and then hands back the oldest transfer
 * that has ended. Ioctl calls and unplugging can come from different threads, so both take the
 * same mutex before they touch the queue or the receiver.
 */
#include "Test_UsbNode.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>

namespace test {
namespace {

// A copy of the caller's memory behind the pointer at that offset. Changes go back to it when the call is answered.
GObject_t<UMockdevIoctlData> Follow(UMockdevIoctlData* data, std::size_t offset, std::size_t size) {
    return GObject_t<UMockdevIoctlData>(umockdev_ioctl_data_resolve(data, offset, size, nullptr));
}

GObject_t<UMockdevIoctlData> Argument(UMockdevIoctlClient* client, std::size_t size) {
    return Follow(umockdev_ioctl_client_get_arg(client), 0, size);
}

// The data must hold at least sizeof(T) bytes, as nothing checks it here. The const covers the
// handle, not the bytes behind it.
template <class T>
T& As(UMockdevIoctlData const& data) {
    return *reinterpret_cast<T*>(data.data);
}

// A finished URB carries a negative errno. Whatever is neither a success nor a lost device is
// reported as a stalled endpoint, -EPIPE.
int StatusOf(platform::UsbResult_t result) {
    switch (result) {
        case platform::UsbResult_t::Success: return 0;
        case platform::UsbResult_t::NoDevice: return -ESHUTDOWN;
        default: return -EPIPE;
    }
}

}  // namespace

UsbNode_t::UsbNode_t(Receiver_t& receiver) : mReceiver(receiver) {
    g_signal_connect(Handler(), "handle-ioctl", G_CALLBACK(HandleIoctl), this);
}

UsbNode_t::~UsbNode_t() {
    // Others may still hold a reference to the handler, and it must not call a node that is gone.
    g_signal_handlers_disconnect_by_data(Handler(), this);
}

void UsbNode_t::Unplug() {
    std::lock_guard const lock(mMutex);
    mReceiver.Unplug();
}

// True tells GLib that the call has been dealt with. The caller sees 0, or -1 with errno set.
gboolean UsbNode_t::HandleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, UsbNode_t* self) noexcept {
    std::lock_guard const lock(self->mMutex);
    int const error = self->Answer(client);
    umockdev_ioctl_client_complete(client, error == 0 ? 0 : -1, error);
    return true;
}

int UsbNode_t::Answer(UMockdevIoctlClient* client) {
    auto const request = umockdev_ioctl_client_get_request(client);
    // Comes before the check for the device, so that ended transfers can still be collected after
    // an unplug.
    if (request == USBDEVFS_REAPURBNDELAY) return Reap(client);
    if (!mReceiver.IsPluggedIn()) return ENODEV;
    switch (request) {
        case USBDEVFS_GET_CAPABILITIES:
            // With this capability libusb need not split a bulk transfer, so one transfer arrives
            // as one URB.
            As<std::uint32_t>(*Argument(client, sizeof(std::uint32_t))) = USBDEVFS_CAP_NO_PACKET_SIZE_LIM;
            return 0;
        case USBDEVFS_DISCONNECT_CLAIM:
            // What a killed program left pending goes with it.
            mUrbs.remove_if([client](Urb_t const& urb) { return urb.client.get() != client; });
            return 0;
        case USBDEVFS_RELEASEINTERFACE: return 0;
        case USBDEVFS_IOCTL: return ENODATA;  // There is no kernel driver to give it back to.
        case USBDEVFS_SUBMITURB: return Submit(client);
        case USBDEVFS_DISCARDURB: return Discard(client);
        default: return ENOTTY;
    }
}

int UsbNode_t::Submit(UMockdevIoctlClient* client) {
    Urb_t& urb = mUrbs.emplace_back();
    urb.client.reset(static_cast<UMockdevIoctlClient*>(g_object_ref(client)));
    // The header comes first, since the buffer's address is read from it. A transfer of length 0
    // keeps a null buffer.
    urb.header = Argument(client, sizeof(usbdevfs_urb));
    if (int const size = As<usbdevfs_urb>(*urb.header).buffer_length; size > 0) {
        urb.buffer = Follow(urb.header.get(), offsetof(usbdevfs_urb, buffer), size);
    }
    return 0;
}

int UsbNode_t::Discard(UMockdevIoctlClient* client) {
    // The argument is itself the URB's address in the program, so it is compared as a number and
    // not followed.
    auto const address = As<gulong>(*umockdev_ioctl_client_get_arg(client));
    for (Urb_t& urb : mUrbs) {
        if (urb.hasEnded || urb.header->client_addr != address) continue;
        // A discarded transfer stays queued until it is reaped, as libusb waits for it.
        As<usbdevfs_urb>(*urb.header).status = -ENOENT;
        urb.hasEnded = true;
        return 0;
    }
    return EINVAL;
}

int UsbNode_t::Reap(UMockdevIoctlClient* client) {
    Advance();
    auto const ended = std::ranges::find(mUrbs, true, &Urb_t::hasEnded);
    if (ended == mUrbs.end()) return mReceiver.IsPluggedIn() ? EAGAIN : ENODEV;
    umockdev_ioctl_data_set_ptr(Argument(client, sizeof(void*)).get(), 0, ended->header.get());
    mUrbs.erase(ended);
    return 0;
}

// libusb takes the node for always ready and keeps asking, so the receiver needs no other occasion to run.
void UsbNode_t::Advance() {
    // Whole milliseconds since the node was made, rounded down: 2.7 ms gives 2.
    mReceiver.AdvanceTo((std::chrono::steady_clock::now() - mStart) / std::chrono::milliseconds(1));
    for (Urb_t& urb : mUrbs) {
        if (urb.hasEnded) continue;
        auto& header = As<usbdevfs_urb>(*urb.header);
        std::span<std::uint8_t> const buffer(urb.buffer ? urb.buffer->data : nullptr, header.buffer_length);
        // Without an outcome the transfer stays pending and is offered again at the next reap.
        if (auto const outcome = mReceiver.Transfer(header.endpoint, buffer)) {
            header.actual_length = static_cast<int>(outcome->count);
            header.status = StatusOf(outcome->result);
            urb.hasEnded = true;
        }
    }
}

}  // namespace test
