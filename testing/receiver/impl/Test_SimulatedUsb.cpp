/*
 * Stands in for a USB bus on a simulated clock, so that waits take no real time. Plug registers
 * receivers under paths, which List, Watch and Open then look up. A device's Submit only queues a
 * request; Pump tries the queued requests against the receiver and runs the completions. Both
 * kinds of Pump go through WaitFor, the one place that moves the shared time forward, and it takes
 * every receiver along.
 */
#include "Test_SimulatedUsb.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace test {
namespace {

using platform::UsbEndpoint_t;
using platform::UsbResult_t;
using platform::UsbTime_t;

// The furthest that a wait may take the clock. WaitFor throws instead of going past it.
constexpr UsbTime_t cEndOfTime = 60 * 60 * 1000;

}  // namespace

class SimulatedUsb_t::Device_t final : public platform::UsbDevice_t {
public:
    Device_t(SimulatedUsb_t& bus, Receiver_t& receiver) : mBus(bus), mReceiver(receiver) {}

    platform::UsbIdentity_t Identity() const override { return mReceiver.identity; }

    UsbResult_t Claim(std::vector<UsbEndpoint_t>& endpoints) override {
        endpoints = mReceiver.endpoints;
        return UsbResult_t::Success;
    }

    UsbResult_t Submit(UsbEndpoint_t const& endpoint, std::span<std::uint8_t> buffer,
                       Completion_t completion) override {
        if (!mReceiver.IsPluggedIn()) return UsbResult_t::NoDevice;
        // An endpoint holds one request until Pump finishes it or Cancel erases it.
        if (!mPending.try_emplace(endpoint.address, Request_t{buffer, std::move(completion)}).second) {
            throw std::logic_error("a second transfer was started on one endpoint");
        }
        return UsbResult_t::Success;
    }

    void Cancel(UsbEndpoint_t const& endpoint) override { mPending.erase(endpoint.address); }

    UsbResult_t Pump(UsbTime_t deadline) override {
        std::vector<std::function<void()>> completions;
        // An empty outcome leaves the request queued for the next poll. Completions are collected
        // here, not called, because erase_if is still walking mPending and a completion that
        // submits again would change the map under it.
        auto const tryTransfer = [&](auto const& pending) {
            auto const& [address, request] = pending;
            auto const outcome = mReceiver.Transfer(address, request.buffer);
            if (outcome) completions.push_back(std::bind_front(request.completion, outcome->count, outcome->result));
            return outcome.has_value();
        };
        mBus.WaitFor([&] { return std::erase_if(mPending, tryTransfer) != 0; }, deadline);
        // The finished requests are erased by now, so a completion can submit on its own endpoint
        // again.
        for (auto const& complete : completions) complete();
        return UsbResult_t::Success;
    }

private:
    struct Request_t {
        std::span<std::uint8_t> buffer;
        Completion_t completion;
    };

    SimulatedUsb_t& mBus;
    Receiver_t& mReceiver;
    std::map<std::uint8_t, Request_t> mPending;  // By address, which puts the write before the reads.
};

class SimulatedUsb_t::Watch_t final : public platform::UsbWatch_t {
public:
    explicit Watch_t(SimulatedUsb_t& bus) : mBus(bus) {}

    std::vector<Change_t> Pump(UsbTime_t deadline) override {
        std::vector<Change_t> changes;
        auto const findChanges = [&] {
            for (auto const& [path, receiver] : mBus.mReceivers) {
                bool const isThere = receiver->IsPluggedIn();
                // mSeen makes each change count once: insert succeeds only for a path not yet
                // reported as there, erase only for one that was. The first Pump therefore reports
                // the receivers that are already plugged in.
                bool const isNews = isThere ? mSeen.insert(path).second : mSeen.erase(path) != 0;
                if (isNews) changes.push_back({{path, receiver->identity}, isThere});
            }
            return !changes.empty();
        };
        mBus.WaitFor(findChanges, deadline);
        return changes;
    }

private:
    SimulatedUsb_t& mBus;
    std::set<std::string> mSeen;
};

std::string SimulatedUsb_t::Plug(Receiver_t& receiver) {
    // The third receiver gets "usb:1-3".
    std::string const path = "usb:1-" + std::to_string(mReceivers.size() + 1);
    mReceivers[path] = &receiver;
    receiver.AdvanceTo(mNow);
    return path;
}

std::optional<std::vector<platform::UsbEntry_t>> SimulatedUsb_t::List() {
    // A broken bus gives no list at all, which differs from the empty list of a bus with nothing
    // plugged in.
    if (mIsBroken) return std::nullopt;
    std::vector<platform::UsbEntry_t> entries;
    for (auto const& [path, receiver] : mReceivers) {
        if (receiver->IsPluggedIn()) entries.push_back({path, receiver->identity});
    }
    return entries;
}

std::unique_ptr<platform::UsbWatch_t> SimulatedUsb_t::Watch() {
    return mIsBroken ? nullptr : std::make_unique<Watch_t>(*this);
}

UsbResult_t SimulatedUsb_t::Open(std::string const& path, std::unique_ptr<platform::UsbDevice_t>& device) {
    auto const found = mReceivers.find(path);
    if (found == mReceivers.end() || !found->second->IsPluggedIn()) return UsbResult_t::NoDevice;
    if (!found->second->isPermitted) return UsbResult_t::NoAccess;
    device = std::make_unique<Device_t>(*this, *found->second);
    return UsbResult_t::Success;
}

// Polls first, then jumps to the earliest next action or the deadline. From 0 with a deadline of
// 100 and an action at 40, it polls at 0, 40 and 100, so what happens exactly at the deadline is
// still found.
void SimulatedUsb_t::WaitFor(std::function<bool()> const& poll, UsbTime_t deadline) {
    while (!poll() && mNow < deadline) {
        UsbTime_t next = deadline;
        for (auto const& [path, receiver] : mReceivers) next = std::min(next, receiver->NextAction().value_or(next));
        if (next > cEndOfTime) throw std::logic_error("a wait on the simulated bus does not end");
        mNow = next;
        for (auto const& [path, receiver] : mReceivers) receiver->AdvanceTo(mNow);
    }
}

}  // namespace test
