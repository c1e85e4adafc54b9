#include "IOA_Almanac.h"

#include "IOA_Exception.h"

namespace ioa {

void AlmanacEntry_t::DetermineAvailability(Protocols_t const& protocols) {
    static constexpr struct {
        std::uint16_t dataType;
        bool hasSatellite;
        bool hasHealth;
    } cLayouts[] = {{500, false, false}, {501, false, true}, {550, true, false}, {551, true, true}};

    for (auto const& layout : cLayouts) {
        if (!protocols.Contains({'D', layout.dataType})) continue;
        hasSatellite = layout.hasSatellite;
        hasHealth = layout.hasHealth;
        return;
    }
    throw ProtocolNotSupportedException_t();
}

Almanac_t::Almanac_t(Protocols_t const& protocols) : mEntries(mcSlots, AlmanacEntry_t(protocols)) {
    for (std::uint8_t slot = 0; slot < mcSlots; ++slot) mEntries[slot].satellite = slot;
}

std::size_t Almanac_t::Checked(std::size_t slot) {
    glo::Assert(slot < mcSlots);
    return slot;
}

}  // namespace ioa
