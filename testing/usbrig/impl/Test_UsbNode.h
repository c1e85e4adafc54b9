/*
 * Ties umockdev's ioctl handler object to a simulated receiver and owns the GObject references
 * that this takes. Calls arrive through the handler's signal, and transfers wait in a list between
 * submission and reaping.
 */
#pragma once

#include <chrono>
#include <list>
#include <memory>
#include <mutex>

#include <umockdev.h>

#include "Test_Receiver.h"

namespace test {

// Each GObject_t gives up one reference, so a borrowed object needs g_object_ref() before it is
// put in one.
struct Unref_t {
    void operator()(void* object) const { g_object_unref(object); }
};

template <class T>
using GObject_t = std::unique_ptr<T, Unref_t>;

// Answers the ioctl calls on a receiver's device node as the kernel's usbfs does.
class UsbNode_t {
public:
    explicit UsbNode_t(Receiver_t& receiver);
    ~UsbNode_t();

    UMockdevIoctlBase* Handler() const { return mHandler.get(); }
    void Unplug();

private:
    // One transfer.
    struct Urb_t {
        GObject_t<UMockdevIoctlClient> client;
        GObject_t<UMockdevIoctlData> header;
        // Null if the transfer carries no data.
        GObject_t<UMockdevIoctlData> buffer;
        bool hasEnded = false;
    };

    static gboolean HandleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, UsbNode_t* self) noexcept;

    // Each gives an error number, or 0.
    int Answer(UMockdevIoctlClient* client);
    int Submit(UMockdevIoctlClient* client);
    int Discard(UMockdevIoctlClient* client);
    int Reap(UMockdevIoctlClient* client);

    void Advance();

    Receiver_t& mReceiver;
    std::chrono::steady_clock::time_point const mStart = std::chrono::steady_clock::now();
    // Guards mUrbs and the calls to mReceiver.
    std::mutex mMutex;
    // In order of submission.
    std::list<Urb_t> mUrbs;
    GObject_t<UMockdevIoctlBase> mHandler{umockdev_ioctl_base_new()};
};

}  // namespace test
