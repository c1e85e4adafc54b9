// What a route search keeps beside itself outside its buffer, on its own thread: one helper of a kind a thread, made
// when the search attaches it and freed when it detaches it, and found only by the search it was made for.
//
//     mdb::SearchCompanion_t<Index_t>::Attach(route);           // Nothing when the system refuses the memory.
//     if (Index_t* index = mdb::SearchCompanion_t<Index_t>::Of(route)) ...
//     mdb::SearchCompanion_t<Index_t>::Detach(route);
//
// `Helper` is made from the search's route work area and answers it from Route().
//
// The helpers of one search share its room: SearchRoom_t counts every byte they take from the system against the
// room that the search opened for them, and a helper that would go beyond it does without (the index goes, the memo
// stops growing), so that the search gives the same answers in less memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "Platform_Process.h"

struct RTE_wa_type;

namespace mdb {

// The bytes that the helpers of the search on this thread may take, and those they hold.
class SearchRoom_t {
public:
    // Opens `bytes` of room for the route's helpers, of which they may hold `cap`; a second search on the thread gets
    // none.
    static void Open(RTE_wa_type const* route, std::size_t bytes, std::size_t cap = static_cast<std::size_t>(-1)) {
        if (tRoom.route) return;
        tRoom = {route, bytes, 0, 0, 0, cap};
    }
    // Keeps `bytes` of the room for other memory of the search: the helpers may take that much less.
    static void Reserve(RTE_wa_type const* route, std::size_t bytes) {
        Room_t& r = tRoom;
        if (r.route == route) r.bytes = bytes < r.bytes ? r.bytes - bytes : 0;
    }
    static void Close(RTE_wa_type const* route) {
        if (tRoom.route == route) tRoom.route = nullptr;
    }
    // Counts `bytes` as taken; false, counting nothing, where they do not fit. A helper that takes a `share` (the
    // memo) holds at most half the room, so that the other (the index, which saves more a byte) finds room.
    static bool Take(RTE_wa_type const* route, std::size_t bytes, bool share = false) {
        Room_t& r = tRoom;
        std::size_t const room = r.bytes < r.cap ? r.bytes : r.cap;
        if (r.route != route || r.used > room || bytes > room - r.used) return false;
        if (share && (r.shared > room / 2 || bytes > room / 2 - r.shared)) return false;
        r.used += bytes;
        if (share) r.shared += bytes;
        if (r.used > r.peak) r.peak = r.used;
        return true;
    }
    // The most that a helper taking a share may hold in all.
    static std::size_t ShareRoom(RTE_wa_type const* route) {
        Room_t const& r = tRoom;
        return r.route == route ? (r.bytes < r.cap ? r.bytes : r.cap) / 2 : 0;
    }
    static void Give(RTE_wa_type const* route, std::size_t bytes, bool share = false) {
        Room_t& r = tRoom;
        if (r.route != route) return;
        r.used -= bytes < r.used ? bytes : r.used;
        if (share) r.shared -= bytes < r.shared ? bytes : r.shared;
    }
    // The most bytes held at once since the last Open on this thread.
    static std::size_t Peak() { return tRoom.peak; }

private:
    struct Room_t {
        RTE_wa_type const* route;  // Null: no search's room is open.
        std::size_t bytes, used, peak;
        std::size_t shared;  // Of `used`, by the helper that takes a share.
        std::size_t cap;
    };
    static inline thread_local Room_t tRoom{nullptr, 0, 0, 0, 0, 0};
};

// Memory counted against a search's room as the system holds it: each allocation is taken from the room before the
// system is asked, and given back when freed. Null (and nothing counted) where either refuses. A block of about a large
// page or more, a table or chunk that the search reads all over, is given large pages where the system has them, and
// counts in the whole pages mapped for it; another counts with the heap's own bytes around it.
template <class T>
class RoomAllocator_t {
public:
    using value_type = T;
    explicit RoomAllocator_t(RTE_wa_type const* route, bool share = false) : route_(route), share_(share) {}
    template <class U>
    RoomAllocator_t(RoomAllocator_t<U> const& other) : route_(other.Route()), share_(other.Share()) {}  // NOLINT

    T* allocate(std::size_t n) {
        std::size_t const held = Pages_t::Held(n);
        if (!SearchRoom_t::Take(route_, held, share_)) throw std::bad_alloc();
        try {
            return Pages_t().allocate(n);
        } catch (...) {
            SearchRoom_t::Give(route_, held, share_);
            throw;
        }
    }
    void deallocate(T* p, std::size_t n) {
        Pages_t().deallocate(p, n);
        SearchRoom_t::Give(route_, Pages_t::Held(n), share_);
    }
    RTE_wa_type const* Route() const { return route_; }
    bool Share() const { return share_; }
    friend bool operator==(RoomAllocator_t const& a, RoomAllocator_t const& b) {
        return a.route_ == b.route_ && a.share_ == b.share_;
    }

private:
    using Pages_t = platform::LargePageAllocator_t<T>;

    RTE_wa_type const* route_;
    bool share_;
};

template <class T>
using RoomVector_t = std::vector<T, RoomAllocator_t<T>>;

template <class Helper>
class SearchCompanion_t {
public:
    static Helper* Of(RTE_wa_type const* route) {
        Helper* const helper = tHelper;
        return helper && helper->Route() == route ? helper : nullptr;
    }
    // A second search on the thread runs without; so does one whose room cannot hold the helper.
    static void Attach(RTE_wa_type const* route) {
        if (tHelper || !SearchRoom_t::Take(route, cHeld)) return;
        try {
            tHelper = new Helper(route);
        } catch (std::bad_alloc const&) {
            SearchRoom_t::Give(route, cHeld);
            tHelper = nullptr;
        }
    }
    static void Detach(RTE_wa_type const* route) {
        if (!Of(route)) return;
        delete std::exchange(tHelper, nullptr);
        SearchRoom_t::Give(route, cHeld);
    }

private:
    static inline std::size_t const cHeld = platform::HeapHeld(sizeof(Helper));
    static inline thread_local Helper* tHelper = nullptr;
};

// A 64-bit mix of a key, for open-addressing tables.
inline std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 31;
    x *= 0x7FB5D329728EA185ull;
    x ^= x >> 27;
    x *= 0x81DADEF4BC2DD44Dull;
    return x ^ (x >> 33);
}

}  // namespace mdb
