// What a receiver tells about itself.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "IOA_Packet.h"

namespace ioa {

// The answer to the product request.
struct ProductData_t : iol::FieldPacket_t<ProductData_t, 255> {
    static void Fields(auto& self, auto& io) {
        io(self.productId, self.softwareVersion).List(self.strings, [&](auto& text) { io(text); });
    }

    // The first string without its software version: "Ridge 20" of "Ridge 20 Software Version 2.10".
    std::wstring DisplayName() const;

    std::uint16_t productId = 0;
    std::int16_t softwareVersion = 0;
    std::vector<std::wstring> strings;
};

struct ProductDataExt_t : iol::FieldPacket_t<ProductDataExt_t, 248> {
    static void Fields(auto& self, auto& io) {
        io.List(self.strings, [&](auto& text) { io(text); });
    }

    std::vector<std::wstring> strings;
};

struct UnitNamePacket_t : iol::FieldPacket_t<UnitNamePacket_t, 525> {
    explicit UnitNamePacket_t(std::wstring givenName = {}) : name(std::move(givenName)) {}

    static void Fields(auto& self, auto& io) { io(self.name); }

    std::wstring name;
};

// Which kinds of data the receiver is to send on its own.
struct DataRqst_t : iol::FieldPacket_t<DataRqst_t, 28> {
    using Rqst_t = std::bitset<13>;

    static void Fields(auto& self, auto& io) {
        auto mask = static_cast<std::uint16_t>(self.requests.to_ulong());
        io(mask);
        if constexpr (iol::Reads<decltype(io)>) self.requests = mask;
    }

    Rqst_t requests;
};

// The receiver's clock.
struct TimeData_t : iol::FieldPacket_t<TimeData_t, 14> {
    static void Fields(auto& self, auto& io) {
        io(self.month, self.day, self.year, self.hour, self.minute, self.second);
    }

    std::uint8_t month = 0;  // From 1.
    std::uint8_t day = 0;
    std::uint16_t year = 0;
    std::int16_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
};

// The initial-fix date. A field with all bits set is unknown. It is never sent, and has no payload when written.
struct InitFixData_t : iol::FieldPacket_t<InitFixData_t, 1501> {
    static void Fields(auto& self, auto& io) {
        if constexpr (iol::Reads<decltype(io)>) io(self.first, self.second, self.third);
    }

    std::uint8_t first = UINT8_MAX;
    std::uint8_t second = UINT8_MAX;
    std::uint16_t third = UINT16_MAX;
};

}  // namespace ioa
