/*
 * Hands out event bits from one atomic word and keeps the signals in a second one, without a
 * mutex. Set turns a bit on and wakes the waiters; the waits all end in Consume, which clears what
 * it finds, so one signal reaches a single waiter.
 */
#include "THR_Event.h"

#include <atomic>
#include <bit>
#include <chrono>
#include <thread>

#include "GLO_Exception.h"
#include "Platform_Process.h"

namespace thr {
namespace {

constexpr int cMostEvents = 16;

constinit std::atomic<std::uint32_t> sAllocatedBits = 0;
constinit std::atomic<std::uint32_t> sSetBits = 0;

std::uint32_t AllocateBit() {
    std::uint32_t allocated = sAllocatedBits;
    for (;;) {
        // Counts the ones from bit 0 up: with 0b1011 allocated it gives 2, so the mask is 0b100. A
        // failed exchange reloads allocated and the search starts over.
        int const lowestFree = std::countr_one(allocated);
        glo::Assert(lowestFree < cMostEvents);
        std::uint32_t const mask = 1U << lowestFree;
        if (sAllocatedBits.compare_exchange_weak(allocated, allocated | mask)) return mask;
    }
}

std::uint32_t Consume(std::uint32_t mask) {
    // The plain load spares a write while nothing is set. fetch_and returns the earlier word, so a
    // bit that another thread took in between is not reported twice.
    return (sSetBits & mask) == 0 ? 0 : sSetBits.fetch_and(~mask) & mask;
}

}  // namespace

Event_t::EventHandle_t::EventHandle_t() : mask(AllocateBit()) {
    // The bit may still be set from an earlier event that used it.
    Consume(mask);
}

Event_t::EventHandle_t::~EventHandle_t() {
    sAllocatedBits &= ~mask;
}

Event_t::Event_t() : mHandle(glo::MakeSmart<EventHandle_t>()) {}

Event_t::Event_t(int security, bool manualReset, bool initialState, wchar_t const* name) : Event_t() {
    glo::Assert(security == 0 && manualReset && !initialState && !name);
}

void Event_t::Set() const {
    sSetBits |= Mask();
    platform::WakeWaiters(sSetBits);
}

std::uint32_t Event_t::Wait(std::uint32_t mask, std::int32_t timeout) {
    if (timeout <= 0) return Consume(mask);

    using Clock_t = std::chrono::steady_clock;
    auto const deadline =
        timeout == gcWaitForever ? Clock_t::time_point::max() : Clock_t::now() + std::chrono::milliseconds(timeout);
    for (;;) {
        if (std::uint32_t const found = Consume(mask)) return found;
        auto const now = Clock_t::now();
        if (now >= deadline) return 0;
        // The expected value has the awaited bits clear, so a signal that arrives after Consume
        // makes the word differ and is not slept through. Other events change the word too, hence
        // the loop.
        platform::WaitWhileEqual(sSetBits, sSetBits & ~mask, deadline - now);
    }
}

std::vector<bool> Event_t::WaitForMultiple(std::vector<Event_t const*> const& events, std::int32_t timeout) {
    glo::Assert(!events.empty());
    std::uint32_t mask = 0;
    for (Event_t const* event : events) mask |= event->Mask();

    std::uint32_t const found = Wait(mask, timeout);
    std::vector<bool> wasSet;
    for (Event_t const* event : events) wasSet.push_back((found & event->Mask()) != 0);
    return wasSet;
}

void Event_t::ThrowIfSet(glo::Origin_t origin) const {
    if (Wait(0)) throw glo::Terminate_t(origin);
}

void Sleep(std::uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace thr
