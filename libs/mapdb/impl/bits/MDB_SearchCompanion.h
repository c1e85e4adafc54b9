// What a route search keeps beside itself outside its buffer, on its own thread: one helper of a kind a thread, made
// when the search attaches it and freed when it detaches it, and found only by the search it was made for.
//
//     mdb::SearchCompanion_t<Index_t>::Attach(route);           // Nothing when the system refuses the memory.
//     if (Index_t* index = mdb::SearchCompanion_t<Index_t>::Of(route)) ...
//     mdb::SearchCompanion_t<Index_t>::Detach(route);
//
// `Helper` is made from the search's route work area and answers it from Route().
#pragma once

#include <cstdint>
#include <new>
#include <utility>

struct RTE_wa_type;

namespace mdb {

template <class Helper>
class SearchCompanion_t {
public:
    static Helper* Of(RTE_wa_type const* route) {
        Helper* const helper = tHelper;
        return helper && helper->Route() == route ? helper : nullptr;
    }
    // A second search on the thread runs without.
    static void Attach(RTE_wa_type const* route) {
        if (tHelper) return;
        try {
            tHelper = new Helper(route);
        } catch (std::bad_alloc const&) {
            tHelper = nullptr;
        }
    }
    static void Detach(RTE_wa_type const* route) {
        if (Of(route)) delete std::exchange(tHelper, nullptr);
    }

private:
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
