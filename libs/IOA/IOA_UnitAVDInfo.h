#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "IOL_Fields.h"

namespace ioa {

// A unit's AVD information. It shares its id with UnitIdPacket_t, whose unit id lies where `secondValue` does.
struct UnitAVDInfo_t : iol::FieldPacket_t<UnitAVDInfo_t, 38> {
    enum class TransferProtocol_t { Default, Alternative };
    using Identification_t = std::array<std::uint8_t, 7>;

    UnitAVDInfo_t() = default;
    UnitAVDInfo_t(std::uint8_t number, std::uint32_t first, std::uint32_t second, std::uint32_t third,
                  Identification_t const& bytes, TransferProtocol_t protocol, bool builtIn);

    static void Fields(auto& self, auto& io) {
        io(self.secondValue, self.firstValue, self.thirdValue, self.identification, self.smallNumber);
        if constexpr (iol::Reads<decltype(io)>) {
            self.transferProtocol = TransferProtocol_t::Default;
            self.isBuiltIn = false;
        }
    }

    std::uint8_t smallNumber = 0;
    std::uint32_t firstValue = 0;
    std::uint32_t secondValue = 0;
    std::uint32_t thirdValue = 0;
    Identification_t identification{};
    TransferProtocol_t transferProtocol = TransferProtocol_t::Default;
    bool isBuiltIn = false;  // From our table, not from a receiver.
};

// The older receivers, by product id, that have the AVD capability whatever their list says.
std::map<std::uint16_t, UnitAVDInfo_t> const& LegacyAvdProducts();

}  // namespace ioa
