// A route search's memo of the nodes it has decoded: each node's record with its block, and its whole adjacency list,
// so that the search reads a node from the file once however often it asks for it.
//
// The memo answers each request as the readers would answer it from the file: a list request is answered from the
// node's whole list (every record, all levels, no filter) by the reader's own rules of levels, runs and filters. A
// list that the memo cannot answer so (one that does not decode whole, holds more than 30 records, or has records that
// wait for a bearing from the records around them) is read from the file at each request, as is a node that fails to
// read. So a search gives the same answers with the memo and without it; the readers' caches see fewer reads, and the
// statistics record's cache counts count those. The list readers of a search also take from the memo what it knows of
// the nodes around a list: an external neighbour's block and position, and the forward record of a neighbour that a
// reverse record borrows from, each as a read of the file would give it.
//
// It lives outside the search's buffer, on the search's thread, from rte_node_memo_attach to rte_node_memo_detach; a
// search that cannot have it runs without it. It takes its memory in chunks from the search's room (about 80 bytes a
// node with its share of the blocks and the table, and 28 bytes a list record; in a room that holds a few of them,
// chunks of a large page, which the system can back with large pages), and once the room is full it starts
// over in the memory it holds: it drops every node and keeps those asked for next, which lie about the search's
// frontier, where the next requests go. A room that cannot take its first chunks leaves the search without it.
#pragma once

#include <cstdint>

#include "core/MDB_NodeRecords.h"
#include "roads/MDB_Adjacency.h"
#include "roads/MDB_RouteNodes.h"
#include "roads/MDB_RouteWorkArea.h"

// Attached and detached by rte_node_memo_attach and rte_node_memo_detach (roads/MDB_RouteNodes.h).

// Whether the search has its memo, with room to answer. Such a search leaves the NOD part's kept forward records alone:
// the memo answers a reverse record's borrow from the neighbour's list where it holds it, and keeping a record at each
// list read and looking one up at each borrow, in sets by node id that a search's reads scatter over, costs it more
// than the borrows that the kept records alone would answer save.
bool rte_node_memo_on(RTE_wa_type const* route);

// The node's record and block from the memo: true with the reader's status in `*status` where the memo answers.
bool rte_node_memo_info(RTE_wa_type* route, MDB_rte_nod_wa_type* view, MDB_rte_node_block_type* block,
                        MDB_rte_node_info_type* node, int* status);

// The node's adjacency list from the memo, as RTE_get_node_adj_list asks for it: true with the reader's status in
// `*status` where the memo answers.
bool rte_node_memo_list(RTE_wa_type* route, MDB_rte_nod_wa_type* view, MDB_rte_node_info_type const* node,
                        MDB_rte_node_block_type const* block, std::uint8_t minLevel, MDB_adj_node_info_type* out,
                        std::uint8_t capacity, std::uint8_t* count, std::uint32_t* end, std::uint32_t const* neighbour,
                        std::uint32_t const* link, std::uint8_t allLevels, int* status);

// The node's adjacency towards `neighbour` over the link at offset `link`, as RTE_get_node_adjacency finds it from the
// node's record and list: true with its status in `*status` where the memo holds the node's whole list.
bool rte_node_memo_adjacency(RTE_wa_type* route, MDB_rte_nod_wa_type const* view, std::uint32_t nodeId,
                             std::uint32_t neighbour, std::uint32_t link, MDB_adj_node_info_type* out, int* status);

// The first forward record towards `neighbour` of the node's whole list in the memo, as a read of the node's forward
// records towards that neighbour finds it: true where the memo holds the node's list, read against `block`, and the
// list has such a record. A reverse record borrows its distance and link from it.
bool rte_node_memo_forward(RTE_wa_type* route, MDB_rte_nod_wa_type const* view, std::uint32_t nodeId,
                           MDB_rte_node_block_type const& block, std::uint32_t neighbour, MDB_adj_node_info_type* out);

// The block and position of a node that the memo knows, as a read of the node by its position in the node section
// finds them; null where it does not know the node. The block holds until the memo adds a node.
MDB_rte_node_block_type const* rte_node_memo_place(RTE_wa_type* route, MDB_rte_nod_wa_type const* view,
                                                   std::uint32_t nodeId, scposn_type* posn);

// The readers behind the memo: the node's record as RTE_get_node_info reads it, and the list as RTE_get_node_adj_list
// reads it, with, in format 2 and where `kinds` is given, the RTE_ADJ_KIND_* bits of each stored entry.
int rte_read_node_info(MDB_rte_nod_wa_type* view, MDB_rte_node_block_type* block, MDB_rte_node_info_type* node,
                       RTE_wa_type* route);
int rte_read_node_adj_list(MDB_rte_nod_wa_type* view, RTE_wa_type* route, MDB_rte_node_info_type const* node,
                           MDB_rte_node_block_type const* block, std::uint8_t minLevel, MDB_adj_node_info_type* out,
                           std::uint8_t capacity, std::uint8_t* count, std::uint32_t* end,
                           std::uint32_t const* neighbour, std::uint32_t const* link, std::uint8_t allLevels,
                           std::uint8_t* kinds);
