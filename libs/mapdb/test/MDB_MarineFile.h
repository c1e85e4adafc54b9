// The marine layers that their tests and their fuzz harness share: a MAR subfile of layers laid out one table after
// another, and two layers of three nodes, a shallow one and a deep one with node flags and two-byte references.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Test_Bytes.h"
#include "Test_MapBytes.h"

namespace martest {

using test::Bytes_t;
using test::Hex;

// The MAR header: the layer table at 37, its size set by MarFile to the layers written.
inline Bytes_t const cHeader = Hex("25 00 'TALDEX MAR' 01 00 00*7 25 00 00 00 5c 00 00 00 b8 00 00 00 00*4");

// A layer's tables, placed one after another behind the layer table.
struct Layer_t {
    std::int32_t depth;
    std::uint32_t flags;
    std::uint32_t nodeCount;  // May exceed the node records written.
    Bytes_t nodes, vertices, blocks, adjacencies, backward, radii, bridges;
    std::uint32_t nodeSize, vertexSize, adjacencySize, bridgeSize;
    std::uint32_t radiusRange;
    std::uint8_t s, t, n, r;
};

inline Bytes_t MarFile(std::vector<Layer_t> const& layers) {
    test::ByteWriter_t out;
    out.Append(cHeader);
    out.Patch(29, static_cast<std::uint32_t>(92 * layers.size()), 4);
    std::size_t const tables = out.Size();
    out.Zeros(92 * layers.size());
    for (std::size_t i = 0; i < layers.size(); ++i) {
        Layer_t const& layer = layers[i];
        auto const place = [&](Bytes_t const& bytes) {
            std::uint32_t const at = static_cast<std::uint32_t>(out.Size());
            out.Append(bytes);
            return at;
        };
        std::size_t const at = tables + 92 * i;
        out.Patch(at, static_cast<std::uint32_t>(layer.depth), 4);
        out.Patch(at + 4, layer.flags, 4);
        auto const table = [&](std::size_t field, Bytes_t const& bytes, std::uint32_t recordSize, std::uint32_t size) {
            out.Patch(at + field, place(bytes), 4);
            out.Patch(at + field + 4, recordSize, 4);
            out.Patch(at + field + 8, size, 4);
        };
        table(8, layer.nodes, layer.nodeSize, layer.nodeCount * layer.nodeSize);
        table(20, layer.vertices, layer.vertexSize, static_cast<std::uint32_t>(layer.vertices.size()));
        table(32, layer.blocks, 12, static_cast<std::uint32_t>(layer.blocks.size()));
        table(44, layer.adjacencies, layer.adjacencySize, static_cast<std::uint32_t>(layer.adjacencies.size()));
        table(56, layer.backward, 1, static_cast<std::uint32_t>(layer.backward.size()));
        out.Patch(at + 68, place(layer.radii), 4);
        out.Patch(at + 72, layer.radiusRange, 4);
        table(76, layer.bridges, layer.bridgeSize, static_cast<std::uint32_t>(layer.bridges.size()));
        out.Patch(at + 88, layer.s | (layer.t << 8) | (layer.n << 16) | (std::uint32_t{layer.r} << 24), 4);
    }
    return out.Bytes();
}

inline Bytes_t Vertices() {
    test::LsbBitWriter_t out;  // Three bytes a vertex: 11 bits, 11 bits, a flag.
    std::uint32_t const vertices[4][3] = {{1, 2, 1}, {3, 4, 0}, {5, 6, 1}, {7, 8, 0}};
    for (auto const& v : vertices) {
        out.Put(v[0], 11);
        out.Put(v[1], 11);
        out.Put(v[2], 1);
        out.PadToByte();
    }
    return out.Bytes();
}

inline Bytes_t Radii() {
    test::LsbBitWriter_t out;
    out.Put(1, 1), out.Put(15, 4), out.Put(0, 1), out.Put(1, 1), out.Put(0, 4);  // node 0 from bit 0
    out.Put(0, 5);
    out.Put(1, 1), out.Put(5, 4);  // node 1 from bit 16
    return out.Bytes();
}

inline Layer_t Shallow() {
    return {5,
            0,
            3,
            Hex("00 00 00 01 01 10 02 02 ff"),  // first adjacency, first backward, radius bit
            Vertices(),
            Hex("00 00 00 00 e8 03 00 00 d0 07 00 00  06 00 00 00 88 13 00 00 70 17 00 00"),
            Hex("01 02 00 11 02 03 01 10"),  // X, Y, V1, V2
            Hex("01 00"),
            Radii(),
            Hex("00 78 00 01 ff ff 02 07 00 02 09 00"),
            3,
            3,
            4,
            3,
            4,
            4,
            2,
            4,
            0};
}

inline Layer_t Deep() {
    Layer_t layer = Shallow();
    layer.depth = 10;
    layer.flags = 2;        // Node flags in the top bit of the first adjacency index.
    layer.nodeCount = 300;  // Node references take two bytes.
    layer.nodes = Hex("80 00 00 01 01 10");
    layer.adjacencies = Hex("01 00 2c 01 00 11");
    layer.adjacencySize = 6;
    layer.bridges = {};
    return layer;
}

}  // namespace martest
