#pragma once

#include <compare>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "VDB_Key.h"

namespace vdb {

// A map of a receiver's map set. It is its own key: the two ids identify it, whatever its texts and tiles.
struct Map_t final : Key_t {
    Map_t() = default;
    Map_t(std::uint32_t id, std::wstring mapName, std::uint32_t product, std::wstring first, std::wstring last);

    std::wstring String() const override { return L"Map: " + name; }

    bool operator==(Map_t const& other) const { return std::is_eq(*this <=> other); }
    std::weak_ordering operator<=>(Map_t const& other) const {
        return std::pair(productId, mapId) <=> std::pair(other.productId, other.mapId);
    }

    void Write(doc::Output_t& out) const;
    void Read(doc::Input_t& in);  // It must come last in its stream, because old records end before the tiles.

    std::uint32_t mapId = 0;
    String_t name;
    std::uint32_t productId = 0;
    String_t firstText;
    String_t lastText;
    std::vector<std::uint32_t> subMapIds;  // The tiles. None is 0.
};

using MapSet_t = std::set<Map_t>;

// The label of the volume that holds a map set: the user's, or one made of the maps' names. Both are cut to 50.
struct Volume_t {
    Volume_t() = default;
    explicit Volume_t(std::wstring const& text);

    void AutoLabel(MapSet_t const& maps);  // Leaves the user's label alone.

    bool operator==(Volume_t const&) const = default;

    void Write(doc::Output_t& out) const;
    void Read(doc::Input_t& in);

    String_t label;
    bool autoLabel = true;
};

}  // namespace vdb
