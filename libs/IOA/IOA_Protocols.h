#pragma once

#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

#include "IOL_Fields.h"

namespace ioa {

// One capability, written like A010. 'A' is an application protocol and 'D' a data type; 'L' and 'P' are carried along.
struct Protocol_t {
    bool operator==(Protocol_t const&) const = default;

    char tag = 0;
    std::uint16_t number = 0;
};

// What a receiver can do. The order matters: an 'A' entry is followed by the data types of that protocol. A query
// that finds too few of them there raises ioa::Exception_t; it does not answer false.
class Protocols_t : public iol::FieldPacket_t<Protocols_t, 253> {
public:
    using const_iterator = std::vector<Protocol_t>::const_iterator;
    using DataTypes_t = std::set<std::uint16_t>;

    Protocols_t() = default;
    explicit Protocols_t(std::string_view text) { Append(text); }

    static void Fields(auto& self, auto& io) {
        io.List(self.mEntries, [&](auto& entry) { io(entry.tag, entry.number); });
    }

    const_iterator begin() const { return mEntries.begin(); }
    const_iterator end() const { return mEntries.end(); }
    const_iterator find(Protocol_t entry) const;
    bool empty() const { return mEntries.empty(); }

    void push_back(Protocol_t entry) { mEntries.push_back(entry); }
    void Append(std::string_view text);  // "A100 D108", as far as it can be read.

    // Whether the entry is listed, and its first occurrence is followed by one data type from each of the sets.
    bool Contains(Protocol_t entry, std::vector<DataTypes_t> const& dataTypes = {}) const;

    static DataTypes_t const& WaypointTypes();
    static DataTypes_t const& RouteHeaderTypes();
    static DataTypes_t const& RouteLinkTypes();
    static DataTypes_t const& TrackHeaderTypes();
    static DataTypes_t const& TrackPointTypes();

    bool SupportsCommands() const { return Contains({'A', 10}); }
    bool SupportsWaypointTransfer() const { return Contains({'A', 100}, {WaypointTypes()}); }
    bool SupportsProxWaypointTransfer() const { return Contains({'A', 400}, {WaypointTypes()}); }
    bool SupportsRouteTransfer() const;
    bool SupportsTrackTransfer() const;
    bool SupportsTimeTransfer() const { return Contains({'A', 600}); }
    bool SupportsNaming() const { return Contains({'A', 601}); }
    bool SupportsFlightTransfer() const { return Contains({'A', 650}) && Contains({'D', 650}); }
    bool SupportsMapInstallation() const { return Contains({'A', 900}); }
    bool SupportsAVDInfo() const { return Contains({'A', 901}, {DataTypes_t{901, 902}}); }
    bool SupportsTawsInfo() const { return Contains({'A', 901}, {DataTypes_t{902}}); }
    bool SupportsIDReporting() const { return Contains({'A', 903}); }
    bool SupportsAutoRouting() const { return Contains({'A', 904}); }
    bool SupportsImageTransfer() const { return Contains({'A', 907}, {DataTypes_t{907, 908, 909, 910}}); }
    bool SupportsRegionSizeQuery() const { return Contains({'A', 908}, {DataTypes_t{911}}); }
    bool SupportsDEM() const { return Contains({'A', 914}); }
    bool SupportsCompressedMaps() const { return Contains({'A', 916}); }
    bool SupportsCustomPoiTransfer() const { return Contains({'A', 917}, {DataTypes_t{917}}); }
    bool SupportsProductInventory() const { return Contains({'A', 918}) && Contains({'D', 918}); }
    bool SupportsInitFix() const { return Contains({'A', 921}); }

private:
    std::vector<Protocol_t> mEntries;
};

}  // namespace ioa
