// What map-set building needs of the device layer: the phases it announces and the device settings it reads.
#pragma once

namespace vdx {

// Told when the building of a map image enters each of its phases, in the order they are declared here.
class MapImagePhaseChangeIntf_t {
public:
    virtual ~MapImagePhaseChangeIntf_t() = default;

    virtual void BuildingMdr() = 0;  // The search indexes.
    virtual void BuildingTrf() = 0;  // The traffic and type files.
    virtual void BuildingImg() = 0;  // The image itself.
};

// The device settings, read from the top dictionary of the user's preferences each time they are asked.
class Registry_t {
public:
    // Whether map images take the maps' routing files: "RouteCalcData", true when absent or not a boolean.
    bool RouteCalcData() const;
};

Registry_t const& Registry();

}  // namespace vdx
