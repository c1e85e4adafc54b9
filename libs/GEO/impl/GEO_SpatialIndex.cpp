#include "GEO_SpatialIndex.h"

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

#include "GEO_Line.h"

namespace geo {
namespace {

constexpr std::size_t cQuadrantCount = 4;
using Quadrants_t = std::array<Box_t, cQuadrantCount>;

// The eastward arc from west to east, as a box holds it.
struct Arc_t {
    Semicircle_t west;
    Semicircle_t east;

    bool Spans(Semicircle_t lon) const { return lon - west <= east - west; }
    bool operator==(Arc_t const&) const = default;
};

// The union of the boxes of the lines from each location to the next, as Box_t's operator| folds it, without
// building a box for each line: latitudes and altitudes by their extremes, longitudes by the same joining of arcs.
Box_t BoundsOf(Locations_t const& locations) {
    Position_t const* previous = &locations.front()->Position();
    Semicircle_t north = previous->Lat();
    Semicircle_t south = north;
    Arc_t arc{previous->Lon(), previous->Lon()};
    Altitude_t top, bottom;
    for (LocationPtr_t const& location : locations) {
        Position_t const& current = location->Position();
        north = std::max(north, current.Lat());
        south = std::min(south, current.Lat());

        // A line's box takes the shorter way round from its end to its start.
        Arc_t line{current.Lon(), previous->Lon()};
        if (line.east - line.west > Semidiff_t(1U << 31)) std::swap(line.west, line.east);
        if (arc.Spans(line.east) && arc.Spans(line.west) && line.Spans(arc.east) && line.Spans(arc.west)) {
            if (!(arc == line)) arc = {gcMinLon, gcMaxLon};
        } else if (arc.Spans(line.west) || line.Spans(arc.west)) {
            arc = {arc.Spans(line.west) ? arc.west : line.west, arc.Spans(line.east) ? arc.east : line.east};
        } else {
            arc = line.west - arc.east < arc.west - line.east ? Arc_t{arc.west, line.east} : Arc_t{line.west, arc.east};
        }

        if (previous->Alt().IsKnown() && current.Alt().IsKnown()) {
            auto [high, low] =
                std::minmax(previous->Alt().Value(), current.Alt().Value(), [](double a, double b) { return b < a; });
            if (!top.IsKnown() || top.Value() < high) top = high;
            if (!bottom.IsKnown() || low < bottom.Value()) bottom = low;
        }
        previous = &current;
    }
    return {north, south, arc.east, arc.west, top, bottom};
}

// Otherwise one of its quadrants would be the box itself.
bool IsDivisible(Box_t const& box) {
    Posdiff_t const size = box.Size();
    return size.lat.Value() > 1 || size.lon.Value() > 1;
}

Quadrants_t QuadrantsOf(Box_t const& box) {
    Position_t const center = box.Center();
    return {Box_t(box.North(), center.Lat(), center.Lon(), box.West()), Box_t(box.NE(), center),
            Box_t(center, box.SW()), Box_t(center.Lat(), box.South(), box.East(), center.Lon())};
}

// The first of the quadrants that contains a point; the last one takes what the others do not. Each box's edges are
// taken once, and the point meets no branch, as points fall in their quadrants at random.
class QuadrantFinder_t {
public:
    explicit QuadrantFinder_t(Quadrants_t const& quadrants) {
        for (std::size_t i = 0; i < mEdges.size(); ++i) {
            Box_t const& box = quadrants[i];
            mEdges[i] = {box.West(), box.Width(), box.South(), box.North()};
        }
    }

    std::uint8_t operator()(Semicircle_t lat, Semicircle_t lon) const {
        // Branch-free: each test is a 0 or 1 that the masks combine.
        std::array<unsigned, cQuadrantCount - 1> outside{};
        for (std::size_t i = 0; i < mEdges.size(); ++i) {
            Edges_t const& edges = mEdges[i];
            unsigned const inside =
                unsigned{lon - edges.west <= edges.width} & unsigned{edges.south <= lat} & unsigned{lat <= edges.north};
            outside[i] = inside ^ 1u;
        }
        return static_cast<std::uint8_t>(outside[0] + (outside[0] & outside[1]) +
                                         (outside[0] & outside[1] & outside[2]));
    }

private:
    struct Edges_t {
        Semicircle_t west;
        Semidiff_t width;
        Semicircle_t south;
        Semicircle_t north;
    };
    std::array<Edges_t, cQuadrantCount - 1> mEdges;
};

// Where each quadrant's share begins, and where the last ends.
using Starts_t = std::array<std::size_t, cQuadrantCount + 1>;

// Notes the quadrant of each of the things, whose latitude and longitude `at` gives, and where the shares lie once the
// things are sorted by quadrant. The sort is stable, so that each quadrant keeps the order of the things.
template <class At>
Starts_t CountByQuadrant(Quadrants_t const& quadrants, std::size_t count, At const& at,
                         std::span<std::uint8_t> quadrantOf) {
    QuadrantFinder_t const quadrantOfPoint(quadrants);
    Starts_t starts{};
    for (std::size_t i = 0; i < count; ++i) {
        auto const [lat, lon] = at(i);
        quadrantOf[i] = quadrantOfPoint(lat, lon);
        ++starts[quadrantOf[i] + 1];
    }
    for (std::size_t i = 1; i < starts.size(); ++i) starts[i] += starts[i - 1];
    return starts;
}

// The corners alone do not tell: the outer box may reach them the other way round.
bool Encloses(Box_t const& outer, Box_t const& inner) {
    return outer.Contains(inner.NE()) && outer.Contains(inner.SW()) &&
           inner.West() - outer.West() <= inner.East() - outer.West();
}

}  // namespace

// The coordinates travel with the location's place in the given list, so that no level of the tree has to follow
// a pointer, and the entries are half as large as the pointers' moves would make them.
struct SpatialIndex_t::Entry_t {
    Semicircle_t lat;
    Semicircle_t lon;
    std::uint32_t index;
};

SpatialIndex_t::SpatialIndex_t(Locations_t& locations, std::uint32_t bucketSize)
    : SpatialIndex_t(locations, Box_t(), bucketSize) {}

SpatialIndex_t::SpatialIndex_t(Locations_t& locations, Box_t const& bounds, std::uint32_t bucketSize)
    : mBounds(bounds) {
    glo::Assert(!locations.empty() && bucketSize != 0 && locations.size() <= UINT32_MAX);
    if (mBounds.IsEmpty()) mBounds = BoundsOf(locations);
    if (StaysLeaf(locations.size(), bucketSize)) {
        mLocations = std::move(locations);
        locations = Locations_t();
        return;
    }

    // The root shares out the locations themselves, which lie in memory in their order, and so makes each entry
    // once, in its quadrant's place. Below, the shares are made over the entries alone, and each quadrant in turn
    // needs scratch space as large as itself only. The leaves take their locations once that space is gone.
    Quadrants_t const quadrants = QuadrantsOf(mBounds);
    std::vector<std::uint8_t> quadrantOf(locations.size());
    Starts_t const starts = CountByQuadrant(
        quadrants, locations.size(),
        [&](std::size_t i) {
            Position_t const& position = locations[i]->Position();
            return std::pair(position.Lat(), position.Lon());
        },
        quadrantOf);
    std::vector<Entry_t> entries(locations.size());
    std::array<std::size_t, cQuadrantCount> next{};
    std::copy_n(starts.begin(), cQuadrantCount, next.begin());
    for (std::size_t i = 0; i < locations.size(); ++i) {
        Position_t const& position = locations[i]->Position();
        entries[next[quadrantOf[i]]++] = {position.Lat(), position.Lon(), static_cast<std::uint32_t>(i)};
    }

    std::vector<std::uint32_t> leafSizes;
    {
        std::size_t largest = 0;
        for (std::size_t i = 0; i < cQuadrantCount; ++i) largest = std::max(largest, starts[i + 1] - starts[i]);
        std::vector<Entry_t> scratch(largest);
        AddChildren(quadrants, starts, [&](SpatialIndex_t& child, std::size_t start, std::size_t count) {
            std::span<Entry_t> const share = std::span(entries).subspan(start, count);
            child.Share(share, std::span(scratch).first(count), share, std::span(quadrantOf).subspan(start, count),
                        bucketSize, leafSizes);
        });
    }
    // The leaves need the places in the list alone, which take a third of the room.
    std::vector<std::uint32_t> order(entries.size());
    std::transform(entries.begin(), entries.end(), order.begin(), [](Entry_t const& entry) { return entry.index; });
    entries = std::vector<Entry_t>();
    std::uint32_t const* place = order.data();
    std::uint32_t const* leafSize = leafSizes.data();
    Fill(locations, place, leafSize);
    locations = Locations_t();
}

void SpatialIndex_t::Share(std::span<Entry_t> entries, std::span<Entry_t> scratch, std::span<Entry_t> kept,
                           std::span<std::uint8_t> quadrantOf, std::uint32_t bucketSize,
                           std::vector<std::uint32_t>& leafSizes) {
    if (StaysLeaf(entries.size(), bucketSize)) {
        if (entries.data() != kept.data()) std::copy(entries.begin(), entries.end(), kept.begin());
        leafSizes.push_back(static_cast<std::uint32_t>(entries.size()));
        return;
    }

    Quadrants_t const quadrants = QuadrantsOf(mBounds);
    Starts_t const starts = CountByQuadrant(
        quadrants, entries.size(), [&](std::size_t i) { return std::pair(entries[i].lat, entries[i].lon); },
        quadrantOf);
    std::array<std::size_t, cQuadrantCount> next{};
    std::copy_n(starts.begin(), cQuadrantCount, next.begin());
    for (std::size_t i = 0; i < entries.size(); ++i) scratch[next[quadrantOf[i]]++] = entries[i];

    AddChildren(quadrants, starts, [&](SpatialIndex_t& child, std::size_t start, std::size_t count) {
        child.Share(scratch.subspan(start, count), entries.subspan(start, count), kept.subspan(start, count),
                    quadrantOf.subspan(start, count), bucketSize, leafSizes);
    });
}

bool SpatialIndex_t::StaysLeaf(std::size_t count, std::uint32_t bucketSize) const {
    return count < bucketSize || !IsDivisible(mBounds);
}

void SpatialIndex_t::AddChildren(std::span<Box_t const, 4> quadrants, std::span<std::size_t const, 5> starts,
                                 std::function<void(SpatialIndex_t&, std::size_t, std::size_t)> const& build) {
    std::size_t childCount = 0;
    for (std::size_t i = 0; i < quadrants.size(); ++i) childCount += starts[i + 1] > starts[i] ? 1 : 0;
    mChildren.reserve(childCount);
    for (std::size_t i = 0; i < quadrants.size(); ++i) {
        std::size_t const count = starts[i + 1] - starts[i];
        if (count == 0) continue;
        build(mChildren.emplace_back(SpatialIndex_t(quadrants[i])), starts[i], count);
    }
}

void SpatialIndex_t::Fill(Locations_t& locations, std::uint32_t const*& next, std::uint32_t const*& leafSize) {
    for (SpatialIndex_t& child : mChildren) child.Fill(locations, next, leafSize);
    if (!mChildren.empty()) return;
    mLocations.reserve(*leafSize);
    for (std::uint32_t const* const end = next + *leafSize++; next != end; ++next) {
        mLocations.push_back(std::move(locations[*next]));
    }
}

std::size_t SpatialIndex_t::LocationCount() const {
    std::size_t count = mLocations.size();
    for (SpatialIndex_t const& child : mChildren) count += child.LocationCount();
    return count;
}

void SpatialIndex_t::LocationsIn(Box_t const& query, Locations_t& found) const {
    if (!query.Overlaps(mBounds)) return;
    for (SpatialIndex_t const& child : mChildren) child.LocationsIn(query, found);

    bool const takesAll = Encloses(query, mBounds);
    for (LocationPtr_t const& location : mLocations) {
        if (takesAll || query.Contains(location->Position())) found.push_back(location);
    }
}

}  // namespace geo
