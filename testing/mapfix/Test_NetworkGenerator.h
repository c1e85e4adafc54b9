// Seeded road networks of ten thousand to a million nodes, for the route search's tests and benchmarks, and the map
// that carries one: TRE, RGN and LBL with the links' lines in tiles, NET and NOD in either format.
//
//     test::NetworkModel_t const model = test::GenerateNetwork({.nodes = 10000, .seed = 3});
//     test::RoadMapFiles_t const files = test::WriteRoadMap(model, 2);
//
// The network is a grid whose nodes are jittered by up to an eighth of a step, so that no link is 29 m long or less.
// Every sixth row and column is a major road of route level 1, every twelfth of level 2 and every twenty-fourth of
// level 3; a major road runs in links of four steps (the last of a line may be shorter), so that its nodes carry
// continuation records to its ends, inner nodes back to its first node too. A link's road class is its route level,
// as a search of the second NOD format takes a road class for a level. The other links are minor roads of one step,
// some of them removed (never all of a node's), one-way, unpaved, ferries, bent by a shape point, with access masks,
// speed bonus steps in km/h or mph, category marks and attribute bit 7. Small one-way squares are roundabouts.
// Restrictions at junctions: turns of three nodes that are penalised, prohibited or exempt, some of them with date and
// time modifiers, and on single links one-way rules, special speeds, tolls and penalties of two nodes, each of these
// stored at both of its nodes so that both search directions find it. No link is closed to vehicle class 0.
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
// The map's name (its id in eight hexadecimal digits) and the two map-information words that name its family.
struct RoadMapOptions_t {
    std::string name = "00000100";
    std::uint16_t series = 0;
    std::uint16_t dateWord = 0;
};
RoadMapFiles_t WriteRoadMap(NetworkModel_t const& model, int format, RoadMapOptions_t const& options = {});

// A family of maps: the generated network cut into `maps` bands of columns, west to east, at columns of major roads'
// link ends. The nodes of a cut lie in both bands, on the edge of each map (node bit 3) and in its edge-node tables:
// the second for nodes of route level 2 and up, the first for the others. Links along a cut belong to the western
// band; restrictions stay with the band that holds all their nodes and links. `models[k].nodes[i]` is model node
// `nodes[k][i]`.
struct NetworkFamily_t {
    std::vector<NetworkModel_t> models;
    std::vector<std::vector<std::uint32_t>> nodes;
    std::vector<std::vector<std::uint32_t>> links;  // Model link by band link.
};
NetworkFamily_t SplitNetwork(NetworkModel_t const& model, std::uint32_t maps);

// The basemap of a generated network: its roads of route level 2 and up with the nodes they join, in the family's
// terms (`models[0]`), without restrictions.
NetworkFamily_t BasemapOf(NetworkModel_t const& model);

}  // namespace test
