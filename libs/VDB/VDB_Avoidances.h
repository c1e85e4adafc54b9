// Roads and areas that a route is to stay off. All of them are only for documents from data version 109 on.
// An index must be below Size().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "GEO_Box.h"
#include "GEO_Polyline.h"
#include "VDB_String.h"
#include "VDB_Waypoint.h"
#include "VDB_WaypointId.h"

namespace vdb {

// A piece of road, named by the route leg that runs over it and the nodes at its ends.
struct RouteAvoidance_t {
    // Compares all four fields, so the same stretch with its end nodes swapped, or named by
    // another leg, counts as different.
    bool operator==(RouteAvoidance_t const&) const = default;

    void Write(doc::Output_t& out) const;
    void Read(doc::Input_t& in);

    // A piece starts out with every field unknown, so two untouched pieces compare equal.
    std::uint32_t legValueA = gcUnknownFeatureId;
    std::uint32_t featureId = gcUnknownFeatureId;
    std::uint32_t fromNode = gcUnknownNodeValue;
    std::uint32_t toNode = gcUnknownNodeValue;
};

// Adds no data to the vector, only reading and writing of the whole list. The base has no virtual
// destructor, so don't delete one through a pointer to the vector.
class RouteAvoidanceList_t : public std::vector<RouteAvoidance_t> {
public:
    using vector::vector;

    void Write(doc::Output_t& out) const;
    void Read(doc::Input_t& in);
};

// Named stretches of road. Names may repeat; a lookup ignores case and acts on the first match.
class RouteAvoidancesIntf_t {
public:
    struct Element_t {
        String_t name;
        std::uint32_t code = 0;
        geo::Position_t first;
        geo::Position_t second;
        geo::Polyline_t shape;
        RouteAvoidanceList_t pieces;
    };

    virtual ~RouteAvoidancesIntf_t() = default;

    virtual bool Empty() const = 0;
    virtual std::size_t Size() const = 0;
    // Returns a copy, so changing the result leaves the list as it was. The copy includes the
    // shape and the pieces, which matters in loops over long lists.
    virtual Element_t operator[](std::size_t index) const = 0;
    virtual std::wstring Name(std::size_t index) const = 0;
    virtual bool Exists(std::wstring const& name) const = 0;

    // Gives no sign that the name was already there. A caller that wants unique names must ask
    // Exists() first.
    virtual void Insert(std::wstring const& name, std::uint32_t code, geo::Position_t const& first,
                        geo::Position_t const& second, geo::Polyline_t const& shape,
                        RouteAvoidanceList_t const& pieces) = 0;
    virtual bool Rename(std::wstring const& oldName, std::wstring const& newName) = 0;
    // With a repeated name only the first match goes, so Exists() can still be true afterwards.
    virtual bool Erase(std::wstring const& name) = 0;
    virtual void Clear() = 0;
};

// Holds the elements in memory. Writing and reading are declared here and not in the interface, so
// another implementation's list is first copied into this class to be stored.
class RouteAvoidances_t final : public RouteAvoidancesIntf_t {
public:
    RouteAvoidances_t() = default;
    // Takes any implementation. It is explicit, so that a whole list isn't copied by an unnoticed
    // conversion.
    explicit RouteAvoidances_t(RouteAvoidancesIntf_t const& source);

    bool Empty() const override { return mElements.empty(); }
    std::size_t Size() const override { return mElements.size(); }
    Element_t operator[](std::size_t index) const override;
    // Copies the whole element to get at its name, and so has the same index rule as operator[].
    std::wstring Name(std::size_t index) const override { return (*this)[index].name; }
    bool Exists(std::wstring const& name) const override { return IndexOf(name) < Size(); }

    void Insert(std::wstring const& name, std::uint32_t code, geo::Position_t const& first,
                geo::Position_t const& second, geo::Polyline_t const& shape,
                RouteAvoidanceList_t const& pieces) override;
    bool Rename(std::wstring const& oldName, std::wstring const& newName) override;
    bool Erase(std::wstring const& name) override;
    void Clear() override { mElements.clear(); }

    void Write(doc::Output_t& out) const;
    void Read(doc::Input_t& in);

private:
    // The first match, ignoring case, or a value not below Size() when there is none. Exists()
    // depends on that, and is false for an empty list.
    std::size_t IndexOf(std::wstring const& name) const;

    // The order counts: positions are the public indexes, and they decide which of several equal
    // names is found first.
    std::vector<Element_t> mElements;
};

// Named areas. Names may repeat.
class RouteAreaAvoidancesIntf_t {
public:
    using Element_t = std::pair<String_t, geo::Box_t>;

    virtual ~RouteAreaAvoidancesIntf_t() = default;

    virtual bool Empty() const = 0;
    virtual std::size_t Size() const = 0;
    virtual Element_t operator[](std::size_t index) const = 0;

    virtual void Insert(std::wstring const& name, geo::Box_t const& area) = 0;
    // Areas have no lookup, renaming or erasing by name, so dropping one means clearing the list
    // and inserting the others again.
    virtual void Clear() = 0;
};

class RouteAreaAvoidances_t final : public RouteAreaAvoidancesIntf_t {
public:
    RouteAreaAvoidances_t() = default;
    explicit RouteAreaAvoidances_t(RouteAreaAvoidancesIntf_t const& source);

    bool Empty() const override { return mElements.empty(); }
    std::size_t Size() const override { return mElements.size(); }
    Element_t operator[](std::size_t index) const override;

    // Appends without looking for the name, so a repeated name makes a second entry and the
    // earlier indexes stay valid.
    void Insert(std::wstring const& name, geo::Box_t const& area) override { mElements.emplace_back(name, area); }
    void Clear() override { mElements.clear(); }

    void Write(doc::Output_t& out) const;
    void Read(doc::Input_t& in);

private:
    std::vector<Element_t> mElements;
};

}  // namespace vdb
