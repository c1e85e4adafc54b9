#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "GEO_Box.h"
#include "GEO_Location.h"

namespace geo {

// A node of a quadtree, and so the whole tree. It is built once and has either children or locations, never both
// and never neither. Its shape goes into VPI files, so every tie is settled:
//  - a node with `bucketSize` locations or more is split at its centre, unless it is too small to be divided: at
//    most one semicircle wide and high;
//  - a location goes to the first of the quadrants NW, NE, SW, SE that contains it, edges included.
class SpatialIndex_t {
public:
    // Both move the locations in and leave the list empty. There must be some, and the bucket size must not be 0.
    // Without bounds, they are grown over the locations, whose order therefore matters.
    SpatialIndex_t(Locations_t& locations, std::uint32_t bucketSize);
    SpatialIndex_t(Locations_t& locations, Box_t const& bounds, std::uint32_t bucketSize);

    Box_t const& Bounds() const { return mBounds; }  // Below the root, the whole quadrant.
    bool IsLeaf() const { return mChildren.empty(); }
    std::vector<SpatialIndex_t> const& Children() const { return mChildren; }  // Without the empty quadrants.
    Locations_t const& Locations() const { return mLocations; }                // Of a leaf, in the order given.

    // Over this node and all below it.
    std::size_t LocationCount() const;
    void LocationsIn(Box_t const& query, Locations_t& found) const;  // Appends, in the order of the tree.

private:
    struct Entry_t;

    explicit SpatialIndex_t(Box_t const& bounds) : mBounds(bounds) {}

    // Shares the entries out to the quadrants through the scratch space, which is as large; the two swap roles at
    // each level, so that the tree is built without an allocation of its own. `quadrants` notes where each goes.
    // Each leaf leaves its entries in `kept`, the whole list's place for them, and notes their number.
    void Share(std::span<Entry_t> entries, std::span<Entry_t> scratch, std::span<Entry_t> kept,
               std::span<std::uint8_t> quadrants, std::uint32_t bucketSize, std::vector<std::uint32_t>& leafSizes);
    // A child for each quadrant with a share, in the quadrants' order; `build` is given its share's start and size.
    void AddChildren(std::span<Box_t const, 4> quadrants, std::span<std::size_t const, 5> starts,
                     std::function<void(SpatialIndex_t&, std::size_t, std::size_t)> const& build);
    bool StaysLeaf(std::size_t count, std::uint32_t bucketSize) const;  // With that many locations.
    // Moves the locations into the leaves, which take them in the order of the tree, by their places in the list.
    void Fill(Locations_t& locations, std::uint32_t const*& next, std::uint32_t const*& leafSize);

    Box_t mBounds;
    Locations_t mLocations;
    std::vector<SpatialIndex_t> mChildren;
};

}  // namespace geo
