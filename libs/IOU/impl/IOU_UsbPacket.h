#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "IOL_Frame.h"

namespace iou {

enum class Layer_t : std::uint8_t { TransportLayer = 0, ApplicationLayer = 20 };

// The packet ids of the transport layer.
inline constexpr std::uint16_t gcDataAvailable = 2;
inline constexpr std::uint16_t gcStartSession = 5;
inline constexpr std::uint16_t gcSessionStarted = 6;
inline constexpr std::uint16_t gcPacketSizeRequest = 16;
inline constexpr std::uint16_t gcPacketSizeReply = 17;

// The header of every block on the pipes, as it lies there. `size` bytes of data follow it.
struct UsbPacket_t {
    Layer_t layer = Layer_t::TransportLayer;
    std::array<std::uint8_t, 3> reservedAfterLayer{};
    std::uint16_t id = 0;
    std::array<std::uint8_t, 2> reservedAfterId{};
    std::uint32_t size = 0;
};

inline constexpr std::uint32_t gcHeaderSize = 12;
static_assert(sizeof(UsbPacket_t) == gcHeaderSize);

// The header of a block that is one whole packet. Any other block is described in the USB log.
std::optional<UsbPacket_t> MakeUsbPacket(std::span<std::uint8_t const> block);

std::vector<std::uint8_t> MakeBlock(Layer_t layer, iol::Frame_t const& frame);

}  // namespace iou
