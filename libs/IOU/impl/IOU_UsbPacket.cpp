/*
 * Checks and builds the blocks that travel on the pipes, each a 12-byte header with its data
 * behind it. A received block is accepted only as one whole packet; anything else is logged and
 * yields nullopt.
 */
#include "IOU_UsbPacket.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "GLO_Cast.h"
#include "GLO_HexDump.h"
#include "IOU_Log.h"

namespace iou {
namespace {

// Returns nullopt so that a caller can dump and refuse in one statement.
std::nullopt_t DumpPacket(std::span<std::uint8_t const> block) {
    if (DebugServer().IsEnabled()) {
        std::ostringstream dump;
        utl::HexDump(block.begin(), block.end(), dump);
        Log("Bad packet:\n", dump.view());
    }
    return std::nullopt;
}

}  // namespace

std::optional<UsbPacket_t> MakeUsbPacket(std::span<std::uint8_t const> block) {
    // Must come first, since the copy below reads 12 bytes from the block.
    if (block.size() < gcHeaderSize) {
        Log("Failed to make packet!\n", "Buffer size: ", block.size(), ", packet size: ", gcHeaderSize, "\n");
        return DumpPacket(block);
    }
    UsbPacket_t header;
    std::memcpy(&header, block.data(), gcHeaderSize);
    if (header.layer != Layer_t::TransportLayer && header.layer != Layer_t::ApplicationLayer) {
        Log("Packet discarded!\n", "Bad layer: ", header.layer, "\n");
        return DumpPacket(block);
    }
    // The sizes must match exactly: 13 bytes whose header says 2 hold one byte of data and are
    // refused.
    if (std::size_t const dataSize = block.size() - gcHeaderSize; header.size != dataSize) {
        Log("Packet discarded!\n", "Bad size - packet: ", header.size, ", buffer: ", dataSize, "\n");
        return DumpPacket(block);
    }
    return header;
}

std::vector<std::uint8_t> MakeBlock(Layer_t layer, iol::Frame_t const& frame) {
    std::vector<std::uint8_t> const& data = frame.Payload();
    // The reserved bytes are not named and so go out as zeros.
    UsbPacket_t const header{.layer = layer, .id = frame.Id(), .size = glo::small_cast<std::uint32_t>(data.size())};
    std::vector<std::uint8_t> block(gcHeaderSize + data.size());
    std::memcpy(block.data(), &header, gcHeaderSize);
    std::ranges::copy(data, block.begin() + gcHeaderSize);
    return block;
}

}  // namespace iou
