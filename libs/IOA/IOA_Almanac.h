#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "IOA_Protocols.h"
#include "IOL_Fields.h"

namespace ioa {

// The orbit of one satellite. The capability list decides which of its fields travel; with a list that names no
// almanac layout it raises ProtocolNotSupportedException_t.
struct AlmanacEntry_t : iol::FieldPacket_t<AlmanacEntry_t, 31> {
    explicit AlmanacEntry_t(Protocols_t const& protocols) { DetermineAvailability(protocols); }

    void DetermineAvailability(Protocols_t const& protocols);

    static void Fields(auto& self, auto& io) {
        if (self.hasSatellite) io(self.satellite);
        io(self.week, self.parameters);
        if (self.hasHealth) io(self.health);
    }

    bool hasSatellite = false;
    bool hasHealth = false;
    std::uint8_t satellite = 0;
    std::int16_t week = 0;
    std::array<float, 10> parameters{};
    std::uint8_t health = 0;
};

// One entry for each satellite, under its number.
class Almanac_t {
public:
    static constexpr std::uint8_t mcSlots = 32;

    explicit Almanac_t(Protocols_t const& protocols);  // Blank entries in that receiver's layout.

    AlmanacEntry_t& operator[](std::size_t slot) { return mEntries[Checked(slot)]; }
    AlmanacEntry_t const& operator[](std::size_t slot) const { return mEntries[Checked(slot)]; }

private:
    static std::size_t Checked(std::size_t slot);

    std::vector<AlmanacEntry_t> mEntries;
};

}  // namespace ioa
