#pragma once

#include <cstring>
#include <type_traits>

namespace glo {

// A plain record that starts with every byte zero, padding included.
template <class T>
struct Zeroize_t : T {
    static_assert(std::is_trivially_copyable_v<T>);

    Zeroize_t() { std::memset(static_cast<void*>(static_cast<T*>(this)), 0, sizeof(T)); }
};

}  // namespace glo
