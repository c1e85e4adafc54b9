// The region filter that the address, intersection and street-match searches take.
#pragma once

#include <cstdint>

// A city, state or country: kind 1 city, 2 state, 3 country. In a map, `id` is a city index or a region number; in a
// search index, a city record or a spelled state or country. Each search says which values mean no filter.
struct MDB_csc_type {
    std::uint32_t id;
    std::uint8_t kind;
};
