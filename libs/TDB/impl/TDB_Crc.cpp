/*
 * Computes the CRC-32 of a byte block with a table built at compile time, and packs it into
 * signatures. CRP_get_signature() makes the signature of the data, and CRP_verify_sig() holds it
 * against a stored one by the CRC bytes alone.
 */
#include "TDB_Crc.h"

#include <algorithm>
#include <random>

#include "GLO_Time.h"

namespace tdb {
namespace {

constexpr std::uint32_t cPolynomial = 0x04C11DB7;
constexpr std::size_t cCrcSize = sizeof(std::uint32_t);

// The low bits in reverse order.
constexpr std::uint32_t reflect(std::uint32_t value, int bitCount) {
    // reflect(6, 8) turns 00000110 into 01100000, which is 96.
    std::uint32_t reflected = 0;
    for (int bit = 0; bit < bitCount; ++bit) reflected = reflected << 1 | (value >> bit & 1);
    return reflected;
}

constexpr std::array<std::uint32_t, 256> CRP_init_crc32_table() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t byte = 0; byte < table.size(); ++byte) {
        // The division runs high bit first, so the byte goes in and the remainder comes out
        // reflected; that lets get_crc() shift right.
        std::uint32_t remainder = reflect(byte, 8) << 24;
        for (int step = 0; step < 8; ++step) remainder = remainder << 1 ^ (remainder >> 31 ? cPolynomial : 0);
        table[byte] = reflect(remainder, 32);
    }
    return table;
}

constexpr auto cCrcTable = CRP_init_crc32_table();

}  // namespace

std::uint32_t get_crc(std::span<std::uint8_t const> data) {
    // Starting from all ones makes leading zero bytes count. Empty data gives 0, and the text
    // 123456789 gives 0xCBF43926.
    std::uint32_t crc = UINT32_MAX;
    for (std::uint8_t const byte : data) crc = crc >> 8 ^ cCrcTable[static_cast<std::uint8_t>(crc ^ byte)];
    return ~crc;
}

std::array<std::uint8_t, gcSignatureSize> CRP_get_signature(std::span<std::uint8_t const> data) {
    std::array<std::uint8_t, gcSignatureSize> signature{};
    std::minstd_rand filler(glo::Time_t().Seconds());
    std::ranges::generate(signature, [&] { return static_cast<std::uint8_t>(filler()); });

    std::uint32_t crc = get_crc(data);
    // The filler has covered the whole signature, so the CRC must be written after it. Its lowest
    // byte goes to index 3: 0xCBF43926 is stored as CB F4 39 26.
    for (std::size_t position = cCrcSize; position-- > 0; crc >>= 8) {
        signature[position] = static_cast<std::uint8_t>(crc);
    }
    return signature;
}

SignatureMatch_t CRP_verify_sig(std::span<std::uint8_t const, gcSignatureSize> stored,
                                std::span<std::uint8_t const, gcSignatureSize> computed) {
    bool const isSame = std::ranges::equal(stored.first<cCrcSize>(), computed.first<cCrcSize>());
    return isSame ? SignatureMatch_t::Same : SignatureMatch_t::Different;
}

}  // namespace tdb
