// Byte and bit writers for map fixtures, written from docs/map-format.md and sharing no code with the map reader.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string_view>
#include <vector>

#include "Test_Bytes.h"

namespace test {

// Little-endian fields appended in order. A slot reserved now is filled in once its value is known.
class ByteWriter_t {
public:
    ByteWriter_t& Uint(std::uint32_t value, int bytes);
    ByteWriter_t& U8(std::uint32_t value) { return Uint(value, 1); }
    ByteWriter_t& U16(std::uint32_t value) { return Uint(value, 2); }
    ByteWriter_t& U24(std::uint32_t value) { return Uint(value, 3); }
    ByteWriter_t& U32(std::uint32_t value) { return Uint(value, 4); }
    ByteWriter_t& Append(std::span<std::uint8_t const> bytes);
    ByteWriter_t& Text(std::string_view text, bool terminated = false);
    ByteWriter_t& Zeros(std::size_t count);
    ByteWriter_t& PadTo(std::size_t size);  // Zeros up to `size`; never cuts.

    std::size_t Size() const { return mBytes.size(); }
    std::size_t Slot(int bytes);  // Reserves `bytes` zero bytes and returns their position.
    void Patch(std::size_t at, std::uint32_t value, int bytes);

    Bytes_t const& Bytes() const { return mBytes; }

private:
    Bytes_t mBytes;
};

// A vs number (docs/map-format.md) in its shortest form, or in a wider form of 1 to 4 bytes that can hold it.
Bytes_t Vs(std::uint32_t value, int width = 0);

// Bits packed least significant first: the first bit goes to bit 0 of byte 0.
class LsbBitWriter_t {
public:
    void Put(std::uint32_t value, int bits);  // Its low `bits` bits, lowest first.
    void PadToByte();
    std::size_t Bits() const { return mBits; }
    Bytes_t Bytes() const;

private:
    Bytes_t mBytes;
    std::size_t mBits = 0;
};

// Bits packed most significant first: the first bit goes to bit 7 of byte 0, and a value's top bit comes first.
class MsbBitWriter_t {
public:
    void Put(std::uint32_t value, int bits);
    void PadToByte();
    std::size_t Bits() const { return mBits; }
    Bytes_t Bytes() const;

private:
    Bytes_t mBytes;
    std::size_t mBits = 0;
};

// Bits for a reader that starts at the end and walks to lower addresses, taking bit 7 of each byte first. The first
// bit put is the top bit of the last byte.
class BackwardBitWriter_t {
public:
    void Put(std::uint32_t value, int bits) { mForward.Put(value, bits); }
    void PadToByte() { mForward.PadToByte(); }
    std::size_t Bits() const { return mForward.Bits(); }
    Bytes_t Bytes() const;

private:
    MsbBitWriter_t mForward;
};

// A canonical Huffman code in the table layout of docs/map-format.md.
class HuffmanCode_t {
public:
    struct Code_t {
        std::uint32_t bits;
        int length;
    };

    // The code lengths of a Huffman code for these frequencies (each above 0); longest code at most 32 bits.
    static HuffmanCode_t FromFrequencies(std::map<std::uint32_t, std::uint64_t> const& frequencies, int width = 1);
    // Canonical codes for given lengths, symbols of one length in ascending order.
    static HuffmanCode_t FromLengths(std::map<std::uint32_t, int> const& lengths, int width = 1);

    Bytes_t Table() const;
    Code_t CodeOf(std::uint32_t symbol) const { return mCodes.at(symbol); }
    int Longest() const;
    void Put(MsbBitWriter_t& out, std::uint32_t symbol) const;

private:
    int mWidth = 1;
    std::map<std::uint32_t, Code_t> mCodes;
    std::vector<std::uint32_t> mOrder;  // Symbols in code order.
};

// Scrambles or unscrambles a TRE level table in place with its key: the same operation both ways.
void ScrambleLevels(std::span<std::uint8_t> table, std::uint32_t key);

}  // namespace test
