// The packets that fill a receiver's numbered memory regions, and ask about them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "GLO_Cast.h"
#include "IOA_Exception.h"
#include "IOA_Packet.h"

namespace ioa {

using RgnRequest_t = Packet_t<75, std::int16_t>;  // Erases the region and starts its programming.
using RgnCmplt_t = Packet_t<45, std::int16_t>;    // Ends it.
using RgnSizeRqst_t = Packet_t<980, std::uint8_t>;

struct RgnStatus_t : iol::FieldPacket_t<RgnStatus_t, 74> {
    static constexpr std::uint16_t mcReady = 0;
    static constexpr std::uint16_t mcLastRefusal = 11;

    static void Fields(auto& self, auto& io) { io.AtMost(self.status, mcLastRefusal); }

    std::uint16_t status = mcReady;
};

struct RgnData_t : iol::FieldPacket_t<RgnData_t, 36> {
    explicit RgnData_t(std::uint32_t givenOffset = 0, std::span<std::uint8_t const> givenBytes = {})
        : offset(givenOffset), bytes(givenBytes.begin(), givenBytes.end()) {}

    static void Fields(auto& self, auto& io) { io(self.offset).Rest(self.bytes); }

    std::uint32_t offset;  // Of the first byte, in the region.
    std::vector<std::uint8_t> bytes;
};

struct RgnSize_t : iol::FieldPacket_t<RgnSize_t, 981> {
    static void Fields(auto& self, auto& io) { io(self.size, self.trailer); }

    long long size = 0;  // Not positive when the receiver does not know it.
    std::uint8_t trailer = 0;
};

struct RgnChecksumRqst_t : iol::FieldPacket_t<RgnChecksumRqst_t, 932> {
    static void Fields(auto& self, auto& io) {
        if constexpr (iol::Reads<decltype(io)>) {
            std::uint8_t region = 0;
            io(region);
            self.region = region;
        } else {
            io(glo::small_cast<std::uint8_t>(self.region));
        }
        io.Reserved(1)(self.parameter, self.size);
    }

    std::uint16_t region = 0;  // Above 255 it cannot be written: glo::OutOfRange_t.
    std::uint16_t parameter = 0;
    unsigned long long size = 0;
};

// Sent while the receiver computes a checksum.
struct RgnProgressPacket_t : iol::FieldPacket_t<RgnProgressPacket_t, 937> {
    static void Fields(auto& self, auto& io) { io(self.done, self.secondCount, self.trailer); }

    unsigned long long done = 0;
    unsigned long long secondCount = 0;
    std::uint8_t trailer = 0;
};

struct RgnChecksum_t : iol::FieldPacket_t<RgnChecksum_t, 993> {
    // Unlike the request, it has the high half of the size first.
    static void Fields(auto& self, auto& io) {
        io(self.status, self.tag).Reserved(1)(self.sizeHigh, self.sizeLow, self.extra, self.checksum);
    }

    void AcceptFrame(iol::Frame_t const& frame) override {
        FieldPacket_t::AcceptFrame(frame);
        if (status != 0) throw ChecksumFailed_t();
    }

    std::uint64_t Size() const { return std::uint64_t{sizeHigh} << 32 | sizeLow; }

    std::uint16_t status = 0;
    std::uint8_t tag = 0;
    std::uint32_t sizeHigh = 0;
    std::uint32_t sizeLow = 0;
    std::uint32_t extra = 0;
    std::uint32_t checksum = 0;
};

// The receiver's room for maps.
struct ZmapRgnInfo_t : iol::FieldPacket_t<ZmapRgnInfo_t, 95> {
    enum class MapStatus_t : std::uint8_t { Ready, Unsupported, AlsoUnsupported, NoMemory, Preprogrammed };

    static void Fields(auto& self, auto& io) {
        io(self.first, self.second, self.mapSpace);
        if constexpr (iol::Reads<decltype(io)>) {
            self.mapStatus = MapStatus_t::Ready;
            if (io.Stream().eof()) return;  // Some receivers leave the status out.
        }
        io.AtMost(self.mapStatus, MapStatus_t::Preprogrammed);
    }

    std::uint16_t first = 0;
    std::uint16_t second = 0;
    std::uint32_t mapSpace = 0;
    MapStatus_t mapStatus = MapStatus_t::Ready;
};

}  // namespace ioa
