// The packets that have no payload, or just one number.
#pragma once

#include <cstdint>

#include "IOL_Fields.h"

namespace ioa {

inline constexpr std::uint16_t gcProductRequestId = 254;
inline constexpr std::uint16_t gcUnitNameRequestId = 526;

// What a Command_t asks the receiver to do.
inline constexpr std::uint16_t gcAbortTransferCmd = 0;
inline constexpr std::uint16_t gcTransferAlmanacCmd = 1;
inline constexpr std::uint16_t gcTransferRtesCmd = 4;
inline constexpr std::uint16_t gcTransferTimeCmd = 5;
inline constexpr std::uint16_t gcUnitIdCmd = 14;
inline constexpr std::uint16_t gcZmapRgnInfoCmd = 63;
inline constexpr std::uint16_t gcProductInventory = 151;
inline constexpr std::uint16_t gcReqIfixDateCmd = 644;

template <std::uint16_t PacketId, class T>
struct Packet_t : iol::FieldPacket_t<Packet_t<PacketId, T>, PacketId> {
    explicit Packet_t(T givenValue = {}) : value(givenValue) {}

    static void Fields(auto& self, auto& io) { io(self.value); }

    T value;
};

using Command_t = Packet_t<10, std::uint16_t>;
using XferCmplt_t = Packet_t<12, std::uint16_t>;  // The command whose transfer has ended.
using RecordCount_t = Packet_t<27, std::uint16_t>;
using UnitIdPacket_t = Packet_t<38, std::uint32_t>;
using TimeSet_t = Packet_t<47, std::int16_t>;  // Follows a new time, with the value 0.

}  // namespace ioa
