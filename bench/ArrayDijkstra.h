// The yardsticks of the route search: Dijkstra's search as a well-written one runs it, with the graph in flat arrays
// (first out, head, weight) and an indexed 4-ary heap over state ids.
//
//     bench::TurnGraph_t const graph(oracle, model.nodes.size());
//     bench::ArraySearch_t search(graph.States());
//     bench::Found_t const found = search.Cheapest(graph, departures, arrivals, direct);
//
// `TurnGraph_t` prices turns: a state is a link step together with the step it was entered by, so its arcs are the
// turns of the route cost model, priced once when the graph is built. `NodeGraph_t` is the floor: a state is a
// node, an arc the cost of a step alone, and no turn is priced.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "Test_RouteOracle.h"

namespace bench {

using Leg_t = test::RouteOracle_t::Leg_t;

// A graph in compressed rows: the arcs of state s are mHead and mWeight from mFirstOut[s] to mFirstOut[s + 1].
class ArrayGraph_t {
public:
    std::uint32_t States() const { return static_cast<std::uint32_t>(mFirstOut.size() - 1); }
    std::uint32_t FirstOut(std::uint32_t s) const { return mFirstOut[s]; }
    std::uint32_t Head(std::uint32_t a) const { return mHead[a]; }
    std::uint32_t Weight(std::uint32_t a) const { return mWeight[a]; }

protected:
    // Ends the row of the state before and starts the next one's.
    void StartRow() { mFirstOut.push_back(static_cast<std::uint32_t>(mHead.size())); }
    void Add(std::uint32_t head, std::uint64_t weight) {
        if (weight > std::numeric_limits<std::uint32_t>::max()) throw std::overflow_error("a weight of over 32 bits");
        mHead.push_back(head);
        mWeight.push_back(static_cast<std::uint32_t>(weight));
    }

    std::vector<std::uint32_t> mFirstOut, mHead, mWeight;
};

// States are the oracle's arcs; an arc of the graph is a turn from one arc onto one that leaves where it ends.
class TurnGraph_t : public ArrayGraph_t {
public:
    TurnGraph_t(test::RouteOracle_t const& oracle, std::uint32_t nodes) {
        std::vector<test::OracleArc_t> const& arcs = oracle.Arcs();
        std::vector<std::uint32_t> first(nodes + 1, 0);  // The oracle's arcs are sorted by the node they leave.
        for (test::OracleArc_t const& arc : arcs) ++first[arc.from + 1];
        for (std::uint32_t n = 0; n < nodes; ++n) first[n + 1] += first[n];
        for (std::uint32_t in = 0; in < arcs.size(); ++in) {
            StartRow();
            std::uint32_t const node = arcs[in].to;
            for (std::uint32_t out = first[node]; out < first[node + 1]; ++out) {
                if (std::optional<std::uint64_t> const cost = oracle.Onward(in, out)) Add(out, *cost);
            }
        }
        StartRow();
    }
};

// States are the model's nodes; an arc costs what a step along it costs alone.
class NodeGraph_t : public ArrayGraph_t {
public:
    NodeGraph_t(test::RouteOracle_t const& oracle, std::uint32_t nodes) {
        std::vector<test::OracleArc_t> const& arcs = oracle.Arcs();
        std::uint32_t a = 0;
        for (std::uint32_t node = 0; node < nodes; ++node) {
            StartRow();
            for (; a < arcs.size() && arcs[a].from == node; ++a) {
                if (std::optional<std::uint64_t> const cost = oracle.Alone(a)) Add(arcs[a].to, *cost);
            }
        }
        StartRow();
    }
};

struct Found_t {
    std::optional<std::uint64_t> cost;
    std::uint32_t settled = 0;
};

// One search's working memory, sized once for a graph's states and made clean again after each search by undoing
// what it touched.
class ArraySearch_t {
public:
    explicit ArraySearch_t(std::uint32_t states)
        : mDistance(states, cUnreached), mPosition(states, cAbsent), mSettled(states, false) {}

    // From the `sources` (a state with its cost) until the first state with a finishing cost is settled, or all of
    // them are; `direct` is a route of no arc. The cost is the cheapest total.
    Found_t Cheapest(ArrayGraph_t const& graph, std::span<Leg_t const> sources, std::span<Leg_t const> finishes,
                     std::optional<std::uint64_t> direct) {
        Found_t found;
        std::uint64_t best = direct.value_or(cUnreached);
        mFinish.assign(finishes.begin(), finishes.end());
        for (Leg_t const& source : sources) Relax(source.arc, source.cost);
        while (!mHeap.empty()) {
            auto const [key, state] = Pop();
            if (key >= best) break;
            mSettled[state] = true;
            ++found.settled;
            for (Leg_t const& finish : mFinish) {
                if (finish.arc == state) best = std::min(best, key + finish.cost);
            }
            for (std::uint32_t a = graph.FirstOut(state), end = graph.FirstOut(state + 1); a < end; ++a) {
                std::uint32_t const head = graph.Head(a);
                if (!mSettled[head]) Relax(head, key + graph.Weight(a));
            }
        }
        if (best != cUnreached) found.cost = best;
        Clean();
        return found;
    }

private:
    static constexpr std::uint64_t cUnreached = std::numeric_limits<std::uint64_t>::max();
    static constexpr std::uint32_t cAbsent = 0xFFFFFFFF;
    static constexpr std::size_t cArity = 4;

    struct Item_t {
        std::uint64_t key;
        std::uint32_t state;
    };

    void Relax(std::uint32_t state, std::uint64_t key) {
        if (key >= mDistance[state]) return;
        if (mDistance[state] == cUnreached) mTouched.push_back(state);
        mDistance[state] = key;
        std::size_t hole = mPosition[state];
        if (hole == cAbsent) {
            hole = mHeap.size();
            mHeap.push_back({key, state});
        }
        Up(hole, {key, state});
    }

    Item_t Pop() {
        Item_t const top = mHeap.front();
        mPosition[top.state] = cAbsent;
        Item_t const last = mHeap.back();
        mHeap.pop_back();
        if (!mHeap.empty()) Down(0, last);
        return top;
    }

    void Up(std::size_t hole, Item_t item) {
        while (hole > 0) {
            std::size_t const parent = (hole - 1) / cArity;
            if (mHeap[parent].key <= item.key) break;
            Place(hole, mHeap[parent]);
            hole = parent;
        }
        Place(hole, item);
    }

    void Down(std::size_t hole, Item_t item) {
        std::size_t const size = mHeap.size();
        for (;;) {
            std::size_t const first = hole * cArity + 1;
            if (first >= size) break;
            std::size_t least = first;
            for (std::size_t c = first + 1; c < std::min(first + cArity, size); ++c) {
                if (mHeap[c].key < mHeap[least].key) least = c;
            }
            if (mHeap[least].key >= item.key) break;
            Place(hole, mHeap[least]);
            hole = least;
        }
        Place(hole, item);
    }

    void Place(std::size_t at, Item_t item) {
        mHeap[at] = item;
        mPosition[item.state] = static_cast<std::uint32_t>(at);
    }

    void Clean() {
        for (std::uint32_t state : mTouched) {
            mDistance[state] = cUnreached;
            mPosition[state] = cAbsent;
            mSettled[state] = false;
        }
        mTouched.clear();
        mHeap.clear();
    }

    std::vector<std::uint64_t> mDistance;
    std::vector<std::uint32_t> mPosition;
    std::vector<bool> mSettled;
    std::vector<Item_t> mHeap;
    std::vector<std::uint32_t> mTouched;
    std::vector<Leg_t> mFinish;
};

}  // namespace bench
