// A signature is the CRC-32 of the data, high byte first, and then sixteen bytes of filler.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tdb {

inline constexpr std::size_t gcSignatureSize = 20;

enum class SignatureMatch_t { Same = 0, Different = 4 };

// The CRC-32 of ISO-HDLC.
std::uint32_t get_crc(std::span<std::uint8_t const> data);

std::array<std::uint8_t, gcSignatureSize> CRP_get_signature(std::span<std::uint8_t const> data);

// The filler does not count.
SignatureMatch_t CRP_verify_sig(std::span<std::uint8_t const, gcSignatureSize> stored,
                                std::span<std::uint8_t const, gcSignatureSize> computed);

}  // namespace tdb
