/*
 * Provides the building blocks from which test files are put together: a byte writer with fields
 * that can be filled in later, bit writers for both bit orders, variable-length numbers, Huffman
 * codes and a nibble mask. HuffmanCode_t::FromFrequencies works out code lengths only and leaves
 * the codes to FromLengths, so both ways of making a code number it alike. Its symbols then go out
 * through MsbBitWriter_t, while Table writes what is needed to rebuild the code.
 */
#include "Test_MapBytes.h"

#include <algorithm>
#include <queue>
#include <stdexcept>
#include <tuple>

namespace test {

ByteWriter_t& ByteWriter_t::Uint(std::uint32_t value, int bytes) {
    // Bytes beyond the fourth are zero, as a field wider than the value holds.
    for (int i = 0; i < bytes; ++i) mBytes.push_back(static_cast<std::uint8_t>(i < 4 ? value >> (8 * i) : 0));
    return *this;
}

ByteWriter_t& ByteWriter_t::Append(std::span<std::uint8_t const> bytes) {
    mBytes.insert(mBytes.end(), bytes.begin(), bytes.end());
    return *this;
}

ByteWriter_t& ByteWriter_t::Text(std::string_view text, bool terminated) {
    mBytes.insert(mBytes.end(), text.begin(), text.end());
    if (terminated) mBytes.push_back(0);
    return *this;
}

ByteWriter_t& ByteWriter_t::Zeros(std::size_t count) {
    mBytes.resize(mBytes.size() + count, 0);
    return *this;
}

ByteWriter_t& ByteWriter_t::PadTo(std::size_t size) {
    if (mBytes.size() < size) mBytes.resize(size, 0);
    return *this;
}

// Reserves a zeroed field and returns its offset, to be handed to Patch once the value is known.
std::size_t ByteWriter_t::Slot(int bytes) {
    std::size_t const at = mBytes.size();
    Zeros(bytes);
    return at;
}

// The range is checked before the first byte changes, so a refused patch leaves the bytes as they
// were.
void ByteWriter_t::Patch(std::size_t at, std::uint32_t value, int bytes) {
    if (at + bytes > mBytes.size()) throw std::out_of_range("patch beyond the bytes written");
    for (int i = 0; i < bytes; ++i) mBytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Width 0 picks the shortest form; a larger width spreads a small value over more bytes. 5 is 0B
// in one byte and 16 00 in two.
Bytes_t Vs(std::uint32_t value, int width) {
    int shortest = value < (1u << 7) ? 1 : value < (1u << 14) ? 2 : value < (1u << 21) ? 3 : 4;
    // Three of the 32 bits of the longest form are tag bits, which leaves 29 for the value.
    if (value >= (1u << 29)) throw std::out_of_range("vs value too large");
    if (width == 0) width = shortest;
    if (width < shortest || width > 4) throw std::out_of_range("vs width cannot hold the value");
    std::uint64_t coded = 0;
    switch (width) {
        case 1: coded = (std::uint64_t{value} << 1) | 1; break;
        case 2: coded = (std::uint64_t{value} << 2) | 2; break;
        case 3: coded = (std::uint64_t{value} << 3) | 4; break;
        default: coded = std::uint64_t{value} << 3; break;
    }
    Bytes_t bytes;
    for (int i = 0; i < width; ++i) bytes.push_back(static_cast<std::uint8_t>(coded >> (8 * i)));
    return bytes;
}

void LsbBitWriter_t::Put(std::uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i, ++mBits) {
        if (mBits % 8 == 0) mBytes.push_back(0);
        if ((value >> i) & 1) mBytes.back() |= static_cast<std::uint8_t>(1u << (mBits % 8));
    }
}

// Moving the count is enough: the unfilled bits are already 0, and the next Put starts a new byte
// because the count is a multiple of 8.
void LsbBitWriter_t::PadToByte() {
    mBits = (mBits + 7) / 8 * 8;
}

Bytes_t LsbBitWriter_t::Bytes() const {
    return mBytes;
}

// The highest of the given bits goes first, into the top of the byte: Put(5, 3) gives 0xA0.
void MsbBitWriter_t::Put(std::uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i, ++mBits) {
        if (mBits % 8 == 0) mBytes.push_back(0);
        if ((value >> i) & 1) mBytes.back() |= static_cast<std::uint8_t>(0x80u >> (mBits % 8));
    }
}

void MsbBitWriter_t::PadToByte() {
    mBits = (mBits + 7) / 8 * 8;
}

Bytes_t MsbBitWriter_t::Bytes() const {
    return mBytes;
}

// Reversing the bytes puts what was written first into the last byte.
Bytes_t BackwardBitWriter_t::Bytes() const {
    Bytes_t bytes = mForward.Bytes();
    std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

HuffmanCode_t HuffmanCode_t::FromFrequencies(std::map<std::uint32_t, std::uint64_t> const& frequencies, int width) {
    if (frequencies.empty()) throw std::invalid_argument("no symbols");
    // A lone symbol would sit at the root with depth 0, a length that FromLengths refuses, so it
    // gets one bit.
    if (frequencies.size() == 1) return FromLengths({{frequencies.begin()->first, 1}}, width);
    // Nodes: leaves first, then the joined ones; each joined node remembers its two children.
    struct Node_t {
        std::uint64_t weight;
        int left = -1;
        int right = -1;
        std::uint32_t symbol = 0;
    };
    std::vector<Node_t> nodes;
    using Entry_t = std::tuple<std::uint64_t, int>;
    // The lightest entry is on top, and equal weights are ordered by node index, so the same
    // frequencies give the same code on each run.
    std::priority_queue<Entry_t, std::vector<Entry_t>, std::greater<>> queue;
    for (auto const& [symbol, weight] : frequencies) {
        if (weight == 0) throw std::invalid_argument("a frequency of 0");
        nodes.push_back({weight, -1, -1, symbol});
        queue.emplace(weight, static_cast<int>(nodes.size() - 1));
    }
    while (queue.size() > 1) {
        auto const [weightA, a] = queue.top();
        queue.pop();
        auto const [weightB, b] = queue.top();
        queue.pop();
        nodes.push_back({weightA + weightB, a, b, 0});
        queue.emplace(weightA + weightB, static_cast<int>(nodes.size() - 1));
    }
    std::map<std::uint32_t, int> lengths;
    // The last node joined is the root. A leaf's depth below it is its code length: weights 1, 1
    // and 2 give lengths 2, 2 and 1.
    std::vector<std::pair<int, int>> stack{{static_cast<int>(nodes.size() - 1), 0}};
    while (!stack.empty()) {
        auto const [index, depth] = stack.back();
        stack.pop_back();
        Node_t const& node = nodes[index];
        if (node.left < 0) {
            lengths[node.symbol] = depth;
        } else {
            stack.emplace_back(node.left, depth + 1);
            stack.emplace_back(node.right, depth + 1);
        }
    }
    return FromLengths(lengths, width);
}

// Needs at least one symbol, since the first entry is read unconditionally.
HuffmanCode_t HuffmanCode_t::FromLengths(std::map<std::uint32_t, int> const& lengths, int width) {
    HuffmanCode_t code;
    code.mWidth = width;
    std::vector<std::pair<int, std::uint32_t>> order;
    for (auto const& [symbol, length] : lengths) {
        if (length < 1 || length > 32) throw std::out_of_range("code length outside 1 to 32");
        order.emplace_back(length, symbol);
    }
    // Sorting by length and then symbol makes the code canonical. Lengths 2, 2 and 1 for symbols
    // 5, 6 and 7 give 7 the code 0, 5 the code 10 and 6 the code 11.
    std::sort(order.begin(), order.end());
    std::uint64_t next = 0;
    int length = order.front().first;
    for (auto const& [codeLength, symbol] : order) {
        next <<= (codeLength - length);
        length = codeLength;
        // A third code of length 1 would be 2, which no longer fits in one bit. The 64-bit counter
        // keeps this test valid at length 32 too.
        if (next >> length) throw std::invalid_argument("code lengths over-fill the code space");
        code.mCodes[symbol] = {static_cast<std::uint32_t>(next), length};
        code.mOrder.push_back(symbol);
        ++next;
    }
    return code;
}

int HuffmanCode_t::Longest() const {
    int longest = 0;
    for (auto const& [symbol, code] : mCodes) longest = std::max(longest, code.length);
    return longest;
}

// Symbols follow in code order, so the counts by length and this order are enough to assign the
// same codes again.
Bytes_t HuffmanCode_t::Table() const {
    ByteWriter_t out;
    int const longest = Longest();
    out.U8(mWidth).U8(longest);
    std::vector<int> counts(longest + 1, 0);
    for (auto const& [symbol, code] : mCodes) ++counts[code.length];
    for (int length = 1; length <= longest; ++length) out.U16(counts[length]);
    for (std::uint32_t symbol : mOrder) out.Uint(symbol, mWidth);
    return out.Bytes();
}

void HuffmanCode_t::Put(MsbBitWriter_t& out, std::uint32_t symbol) const {
    Code_t const code = CodeOf(symbol);
    out.Put(code.bits, code.length);
}

// Works in place by exclusive or, so a second call with the same key restores the table. The low
// nibble of a byte comes first, and the mask repeats after 16 nibbles, that is after 8 bytes.
void ScrambleLevels(std::span<std::uint8_t> table, std::uint32_t key) {
    static constexpr std::uint8_t cTable[16] = {9, 4, 14, 1, 11, 6, 0, 13, 3, 8, 15, 2, 7, 12, 5, 10};
    auto const maskOf = [key](std::size_t nibble) {
        std::size_t const keyNibble = (key >> ((nibble & 7) * 4)) & 15;
        return cTable[(nibble + keyNibble) & 15];
    };
    std::size_t nibble = 0;
    for (std::uint8_t& byte : table) {
        std::uint8_t const low = maskOf(nibble++);
        std::uint8_t const high = maskOf(nibble++);
        byte = static_cast<std::uint8_t>(byte ^ (low | (high << 4)));
    }
}

}  // namespace test
