// The marine layers of a chart map: header, every layer record, layers by depth, nodes, forward and backward
// adjacencies, the walk over a node's adjacencies, radii and bridge heights. Input: the MAR subfile of a VMP map
// whose other subfiles are intact. FZ_MAR_SEEDS=DIR writes three seeds there.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "MDB_MarineFile.h"
#include "MPB_FileHooks.h"
#include "Test_MapFiles.h"
#include "Test_MapsDatabase.h"
#include "features/MDB_Marine.h"

namespace {

using martest::Deep;
using martest::MarFile;
using martest::Shallow;
using test::Bytes_t;

// The intact subfiles, built on first use and then shared. They are returned as const because each
// input replaces .MAR in a copy of its own.
std::map<std::string, Bytes_t> const& Base() {
    static std::map<std::string, Bytes_t> const base = test::TestMap_t().Subfiles();
    return base;
}

// Reads through whichever layer the work area holds at the time of the call, so the caller must
// have read the header or opened a layer first.
void Walk(mdb_mar_wa_t& wa) {
    auto const& layer = wa.values.layer;
    // Goes one index past the last node to try a number that does not exist: 3 nodes give indexes
    // 0 to 3. Testing the count first also keeps the + 1 from wrapping at 0xFFFFFFFF.
    std::uint32_t const nodes = layer.nodes.count < 64 ? layer.nodes.count + 1 : 64;
    for (std::uint32_t index = 0; index < nodes; ++index) {
        mdb_mar_node_t node{};
        node.index = index;
        if (mdb_mar_read_node(&wa, &node) != 0) continue;
        // The walk keeps a pointer to the node, which must stay in place until the last step.
        mdb_mar_adj_read_wa_t walk{0, &node};
        mdb_mar_adj_t adjacency{};
        int steps = 0;
        for (int status = mdb_mar_read_frst_adj(&wa, &walk, &adjacency); status == 0 && steps < 256;
             status = mdb_mar_read_nxt_adj(&wa, &walk, &adjacency)) {
            ++steps;
        }
        // Direct reads starting at the node's own first records, made whether or not the node has
        // three of them.
        for (std::uint32_t a = 0; a < 3; ++a) {
            (void)mdb_mar_read_adj(&wa, node.first_adjacency + a, index, &adjacency);
            (void)mdb_mar_read_bk_adj(&wa, node.first_backward + a, index, &adjacency);
        }
        for (std::uint32_t i = 0; i < 6; ++i) {
            std::uint8_t radius = 0;
            (void)mdb_mar_read_radius(&wa, &node, i, &radius);
        }
    }
    // Fixed adjacency numbers with the node index cycling through 0, 1 and 2, so the pairs need
    // not belong together.
    for (std::uint32_t a = 0; a < 8; ++a) {
        mdb_mar_adj_t adjacency{};
        (void)mdb_mar_read_adj(&wa, a, a % 3, &adjacency);
        (void)mdb_mar_read_bk_adj(&wa, a, a % 3, &adjacency);
    }
    for (std::uint32_t key : {0u, 1u, 2u, 3u, 7u, 0xFFFFu, 0xFFFFFFFFu}) {
        std::int32_t height = 0;
        (void)mdb_mar_read_bridge_height(&wa, key, &height);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (char const* dir = std::getenv("FZ_MAR_SEEDS")) {
        int k = 0;
        for (Bytes_t const& b : {MarFile({Shallow(), Deep()}), MarFile({Shallow()}), MarFile({Deep()})}) {
            // The directory must already exist, since ofstream does not create it and a failed
            // open goes unreported.
            std::ofstream(std::string(dir) + "/seed" + std::to_string(k++), std::ios::binary)
                .write(reinterpret_cast<char const*>(b.data()), static_cast<std::streamsize>(b.size()));
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    auto subfiles = Base();
    subfiles[".MAR"] = Bytes_t(data, data + size);
    test::MemoryMapsDatabase_t database(true);
    database.Add(L"CHART.VMP", test::PackVmp(subfiles));
    MDB_user_hndl_type handle;
    handle.database = database;
    mdb_mar_wa_t wa;
    if (mdb_mar_read_header(&wa, "CHART", handle, 42) != 0) return 0;
    // One past the last layer, as with the nodes: 2 layers give indexes 0 to 2, and never more
    // than 32 are tried.
    std::uint32_t const layers = wa.values.layer_count < 32 ? wa.values.layer_count + 1 : 32;
    for (std::uint32_t i = 0; i < layers; ++i) {
        mdb_mar_lyr_info_t layer{};
        (void)mdb_mar_read_layer_header(&wa, i, &layer);
    }
    Walk(wa);
    // Each depth that opens replaces the layer in the work area, so the walk is repeated for it.
    for (std::int32_t depth : {-1, 0, 5, 7, 10, 1000}) {
        if (mdb_mar_open_layer_at_depth(&wa, depth) == 0) Walk(wa);
    }
    mdb_fclose(&wa.file);
    return 0;
}
