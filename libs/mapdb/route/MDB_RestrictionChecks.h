// The rules and checks that apply a map's driving restrictions (MDB_Restrictions.h) to a route: which restrictions
// count for the configured vehicle, what each one costs, when its date-time modifiers hold, and the checks of the
// route search (turns while expanding, paths where the two sides meet), of the route builder (tolls, special speeds)
// and of the goal set-up (one-way rules of a goal's link).
//
// A restriction without modifiers always applies; one with modifiers applies at all times with `time_restr_always`,
// otherwise only with a departure date, when a batch of its modifiers holds at the estimated moment of arrival at the
// restricting node. Penalties are seconds (metres on shortest routes); all ones means prohibited and is the largest
// value in every comparison. A product saturates at 0xFFFFFFFE, and a configured all-ones cost stays all ones.
#pragma once

#include <cstdint>

#include "core/MDB_NodeRecords.h"
#include "roads/MDB_Restrictions.h"
#include "roads/MDB_RouteConfig.h"
#include "roads/MDB_RouteWorkArea.h"
#include "route/MDB_Calendar.h"

// The toll state of one route computation: the sorted ids of the toll systems the route has entered, kept as a first
// run of `kept_cnt` ids and a second run behind it, and the amount charged so far. The caller sets it up, hands it to
// the final build of the route and reads the total when destroying it.
struct MDB_rte_monetary_cost_wa_t {
    std::uint32_t* charge_ids = nullptr;  // From MDB_mem_alloc, grown in steps of 20 ids.
    std::uint32_t charge_cnt = 0;
    std::uint32_t kept_cnt = 0;
    std::uint32_t charge_cap = 0;
    std::uint32_t total = 0;
};

// No id array and all counters 0; answers the same pointer.
MDB_rte_monetary_cost_wa_t* MDB_rte_init_monetary_cost_wa(MDB_rte_monetary_cost_wa_t* money);
// Frees the id array; answers the total.
std::uint32_t MDB_rte_destroy_monetary_cost_wa(MDB_rte_monetary_cost_wa_t* money);

// A node's restriction list holds at most this many modifiers a check reads at once.
inline constexpr std::uint8_t RTE_dtm_batch = 12;
// The slots of the node window that the meeting check hands to the path check.
inline constexpr std::uint8_t RTE_path_slots = 61;

// ---- Rules.

// True when the restriction does not count for the configured vehicle on the link `candidate` (null: none, so that
// every exemption is honoured): an exempt vehicle is exempt unless the candidate itself is closed to it, and an
// exemption mask equal to the exemption pattern exempts nobody without `strict_access`. Types 7, 15 with data 0 and
// 1 with data bit 0 clear never count, nor types 8, 9 and 10 (and 4 with data 10) when the configuration ignores them.
bool ignore_restriction(MDB_rte_cfg_type const* cfg, mdb_rte_restriction_type const* record,
                        MDB_adj_node_info_type const* candidate);

// The special speed of a type-8 record as a speed class with bonus steps: its data selects whether it holds (0 and
// 8 always, 1, 4 and 5 only with modifiers), bits 4-8 give the speed in steps of 5 (bit 9: mph, else km/h), 0 meaning
// class 7 with 6 steps. True only when the record yields a speed; the outputs are set only then.
bool cnvrt_special_speed(mdb_rte_restriction_type const* record, MDB_rte_cfg_type const* cfg, std::uint8_t* speedClass,
                         std::uint8_t* bonus, std::uint8_t* mph);
// Whether special speed (a class, steps) is lower than (b class, steps): a lower class, or fewer steps in the class.
bool rte_special_speed_lower(std::uint8_t aClass, std::uint8_t aSteps, std::uint8_t bClass, std::uint8_t bSteps);

// The penalty of a restriction by its type: 0 none, all ones prohibited; multiplied by `est_spd` on shortest routes.
std::uint32_t get_restriction_cost(RTE_wa_type const* route, mdb_rte_restriction_type const* record);

// Whether the modifiers put the moment inside the restriction's time. Without a date (and with a modifier) true.
// Each modifier's date part and time part are tested in order; the last one that holds decides (true unless it is
// negated), and a first negated modifier that does not hold makes it true. A packed date of the file that is no date
// makes its date part fail.
bool rte_is_time_restricted(date_type const* date, time_type const* time, mdb_rte_dtm_type const* modifiers,
                            std::uint8_t count);
// The same for a moment known to within `minutes` after the given one: beyond an hour the date alone; else the
// moment t1 (the given one, or `minutes` − 15 later beyond a quarter of an hour) or 30 minutes after it.
bool windowed_is_time_restricted(date_type const* date, time_type const* time, mdb_rte_dtm_type const* modifiers,
                                 std::uint8_t count, std::uint32_t minutes);
// The test at the estimated moment of arrival at `position`: the departure plus the straight-line time from the
// start goal (the backward side's target) at `est_spd`, when the route and the position are given. Without a time the
// date alone; without a date false.
bool check_time_restrictions(RTE_wa_type const* route, date_type const* date, time_type const* time,
                             scposn_type const* position, std::uint8_t windowed, mdb_rte_dtm_type const* modifiers,
                             std::uint8_t count);

// ---- Checks. Each answers 0, or 1 for a reader's failure or a both-directions record of other than two nodes.

// The restrictions of the side's root node s1 (with `node`, its record, and `block`) on leaving it over `candidate`
// towards s0, the restriction list at file position `list`. A movement matches from its end backwards along the
// side's path: s0, s1 and the candidate's link, s2 (compared as `prevNode`, unless that is all ones) and the link by
// which s1 was reached, then further back through the side's settled arrivals. One-way rules rewrite the candidate's
// one-way bits and special speeds its speed; `*cost` receives the largest penalty of the others that apply.
int rte_is_turn_restricted(RTE_wa_type* route, RTE_srch_wa_type* side, MDB_adj_node_info_type* candidate,
                           MDB_rte_node_info_type const* node, MDB_rte_node_block_type const* block,
                           std::uint32_t prevNode, std::uint32_t list, std::uint32_t* cost);

// The restrictions of node P[start + step] on the path P (route node keys, `RTE_path_slots` of them) from P[start]
// towards P[limit]: a movement matches when its nodes are the path's from `start` on (in reverse order with
// `reversed`). `*restricted` becomes 1 for a prohibiting match; the largest finite penalty raises `*cost`, with
// `inner` (may be null) only for a movement through that node.
int rte_is_path_restricted(RTE_wa_type* route, std::uint32_t const* nodes, std::uint8_t reversed, std::uint8_t start,
                           std::uint8_t limit, std::uint8_t* restricted, std::uint32_t* cost,
                           std::uint32_t const* inner);

// The tolls of leaving node X (`node`, `block`, its restriction list at `list`) over `link` to its far node Y, added to
// the route work area's monetary work area: toll records of two nodes in that direction (the other with `reversed`),
// with each modifier that applies in time: mode 3 charges, mode 2 enters a toll system, mode 1 charges on leaving one
// that was entered. 2 when the first id array cannot be had; 1 when it cannot grow.
int RTE_get_money_restrs(MDB_rte_nod_wa_type* view, RTE_wa_type* route, MDB_rte_node_info_type const* node,
                         MDB_rte_node_block_type const* block, std::uint32_t list, MDB_adj_node_info_type const* link,
                         std::uint8_t reversed);
// The tolls of the goal link at `nodeId` of the start goal (`origin`) or the destination goal.
int RTE_get_goal_money_restrs(RTE_wa_type* route, std::uint32_t nodeId, std::uint8_t origin);

// The special speeds of the route link `link` leaving X (`node`, `block`, its list at `list`): the lowest one that
// applies in time (`windowed` as check_time_restrictions takes it) is written into the link's adjacency entry, a plain
// one (data 0) only with `takePlain`. `plain` (may be null) receives the lowest plain one: bits 0-2 its class, 3-5 its
// steps, 6 its mph flag, bit 7 kept; class 7 with 7 steps for none.
int RTE_find_speed_restr(MDB_rte_nod_wa_type* view, RTE_wa_type* route, MDB_rte_cfg_type const* cfg,
                         MDB_rte_node_info_type const* node, MDB_rte_node_block_type const* block, std::uint32_t list,
                         std::uint8_t windowed, std::uint8_t takePlain, MDB_adj_node_info_type* link,
                         std::uint8_t* plain);
