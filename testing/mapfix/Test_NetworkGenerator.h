// Seeded road networks of ten thousand to a million nodes, for the route search's tests and benchmarks, and the map
// that carries one: TRE, RGN and LBL with the links' lines in tiles, NET and NOD in either format.
//
//     test::NetworkModel_t const model = test::GenerateNetwork({.nodes = 10000, .seed = 3});
//     test::RoadMapFiles_t const files = test::WriteRoadMap(model, 2);
//
// The network is a grid whose nodes are jittered by up to an eighth of a step, so that no link is 29 m long or less.
// Every sixth row and column is a major road of route level 1, every twelfth of level 2 and every twenty-fourth of
// level 3; a major road runs in links of two steps, so that its ends carry continuation records. The other links
// are minor roads of one step, some of them removed, one-way, unpaved, ferries, bent by a shape point, with access
// masks, speed bonus steps in km/h or mph, category marks and attribute bit 7. Small one-way squares are roundabouts.
// Restrictions at junctions: turns of three nodes that are penalised, prohibited or exempt, some of them with date
// and time modifiers, and on single links one-way rules, special speeds, tolls and penalties of two nodes, each of
// these stored at both of its nodes so that both search directions find it. No link is closed to vehicle class 0.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Test_NetWriter.h"
#include "Test_NetworkModel.h"
#include "Test_NodWriter.h"

namespace test {

struct GeneratorOptions_t {
    std::uint32_t nodes = 10000;  // At least; the grid is the smallest square that holds them.
    std::uint32_t seed = 1;
    std::uint32_t removedPercent = 12;  // Of the minor links.
    bool restrictions = true;
};

NetworkModel_t GenerateNetwork(GeneratorOptions_t const& options);

// The generated grid's geometry, for tests that pick places in it.
inline constexpr std::int32_t cGeneratedStep = 256 * 24;  // Position units between grid nodes, about 57 m.

// A map of the model in one NOD format: NET records with their lines in subdivisions of at most 250 lines each, a
// tile of the network apiece (classic records with routing references and number-node marks, or format-2 records
// behind their shape data in the order of their first node's block, with the link block table), and NOD with the
// restrictions. Ids fit their fields for a million nodes.
struct RoadMapFiles_t {
    WrittenNod_t nod;
    WrittenNet_t net;  // By model link.
    std::map<std::string, Bytes_t> subfiles;
};
RoadMapFiles_t WriteRoadMap(NetworkModel_t const& model, int format);

}  // namespace test
