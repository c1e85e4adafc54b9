/*
 * Turns a network model into the bytes of a NOD subfile in one of two formats. The constructor
 * groups the model's own nodes into blocks and derives the lookup tables that the rest reads.
 * Write encodes the node section repeatedly, since records hold the ids of nodes and blocks, ids
 * are positions in the section, and positions depend on record sizes. A pass reads the previous
 * pass's ids and notes where things landed; once both agree, Assemble adds the header, edge tables
 * and other parts. Node and block encoders must be given the same layout and the same external
 * list, because a record stores only an index into its block's tables.
 */
#include "Test_NodWriter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <stdexcept>

#include "Test_MapBytes.h"
#include "Test_MapFiles.h"

namespace test {

namespace {

// Stands for no block, no link or no extra byte, depending on the variable; real indices have to
// stay below it.
constexpr std::uint32_t cNone = 0xFFFFFFFF;
// Passes 0 to 11 may run; a layout still moving after that ends in an exception instead of an
// endless loop.
constexpr int cMaxLayoutPasses = 12;
constexpr std::uint32_t cRushHourAt5 = 1u << 2;  // Network flags: format-1 link records keep the categories at 5.

// A full turn is 2^32 units, so 2^30 gives a quarter turn, pi / 2.
double Radians(std::int32_t semicircles) {
    return semicircles * std::numbers::pi / 2147483648.0;
}

// The unsigned subtraction wraps instead of overflowing, which gives the short way across the
// 180th meridian: from 0x7FFFFFFF to 0x80000000 the difference is 1.
std::int32_t Diff(std::int32_t b, std::int32_t a) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(b) - static_cast<std::uint32_t>(a));
}

// One adjacency record as both formats store it.
struct Adjacency_t {
    std::uint32_t link = 0;     // Model link.
    std::uint32_t target = 0;   // Model node.
    bool forward = true;        // Along the link's direction.
    bool continuation = false;  // Not the first record of its run.
    std::uint8_t level = 0;
    // Counted from the node for a continuation too, so the encoders subtract the earlier record's
    // distance themselves.
    double distance = 0;       // Along the link, in position units.
    double straight = 0;       // From the node to the target.
    std::uint8_t bearing = 0;  // Of the road leaving the node.
    std::uint8_t direct = 0;   // From the node to the target.
    bool shapes = false;       // Shape points lie between the node and its next routing node.
};

// The records of a node: each link at it, forward run then reverse run.
std::vector<Adjacency_t> RecordsOf(NetworkModel_t const& model, std::uint32_t node,
                                   std::vector<std::uint32_t> const& linkOrder) {
    // The order follows linkOrder, which should be the block's own link order: the encoders drop a
    // link index that repeats the previous record's.
    std::vector<Adjacency_t> records;
    for (std::uint32_t l : linkOrder) {
        NetLink_t const& link = model.links[l];
        // Only the first place of the node in the link counts, and a link without the node adds
        // nothing.
        auto const at = std::find(link.nodes.begin(), link.nodes.end(), node);
        if (at == link.nodes.end()) continue;
        std::size_t const k = static_cast<std::size_t>(at - link.nodes.begin());
        auto const stretch = [&](std::size_t from, std::size_t to) {
            // The points from node `from` to node `to` of the link, in walking order.
            std::vector<Point_t> points;
            std::size_t const lo = std::min(from, to), hi = std::max(from, to);
            for (std::size_t j = lo; j <= hi; ++j) {
                points.push_back(model.nodes[link.nodes[j]].at);
                // shapes[j] holds the points between nodes j and j + 1. A list shorter than the
                // number of stretches is allowed; the stretches it leaves out count as straight.
                if (j < hi && j < link.shapes.size()) {
                    points.insert(points.end(), link.shapes[j].begin(), link.shapes[j].end());
                }
            }
            if (from > to) std::reverse(points.begin(), points.end());
            return points;
        };
        // A run names the next routing node and then, if it is another one, the link's last node
        // in that direction. On a link A B C D, node B gives C and D forward but only A in
        // reverse. A run thus has at most two records, and the second is the continuation.
        auto const run = [&](bool forward) {
            std::size_t const last = forward ? link.nodes.size() - 1 : 0;
            std::size_t const next = forward ? k + 1 : k - 1;
            std::vector<std::size_t> targets{next};
            if (next != last) targets.push_back(last);
            // Both records of a run take their bearing from the first two points of this stretch,
            // as they leave the node on the same road. It has at least two points, since k and
            // next differ.
            std::vector<Point_t> const first = stretch(k, next);
            for (std::size_t t = 0; t < targets.size(); ++t) {
                std::vector<Point_t> const points = stretch(k, targets[t]);
                Adjacency_t a;
                a.link = l;
                a.target = link.nodes[targets[t]];
                a.forward = forward;
                a.continuation = t > 0;
                bool const end = targets[t] == last;
                std::uint8_t const nodeLevel = model.nodes[a.target].classBits & 7;
                // At a link's end its own level holds; a node on the way can only lower it. A link
                // of level 3 over a node of level 1 gives 1 there.
                a.level = end ? link.level : std::min(link.level, nodeLevel);
                for (std::size_t j = 1; j < points.size(); ++j) a.distance += FlatUnits(points[j - 1], points[j]);
                a.straight = FlatUnits(points.front(), points.back());
                a.bearing = BearingOf(first[0], first[1]);
                a.direct = BearingOf(points.front(), points.back());
                a.shapes = first.size() > 2;
                records.push_back(a);
            }
        };
        if (k + 1 < link.nodes.size()) run(true);
        if (k > 0) run(false);
    }
    // Forward records first: a walk along a link stops at the first record against its link.
    std::stable_partition(records.begin(), records.end(), [](Adjacency_t const& a) { return a.forward; });
    return records;
}

// The link order of a block: format 1 roundabouts, unpaved links, ferries, then the rest; format 2 by line type.
std::vector<std::uint32_t> BlockLinks(NetworkModel_t const& model, std::vector<std::uint32_t> const& nodes,
                                      std::vector<std::vector<std::uint32_t>> const& nodeLinks, int format) {
    // The set drops links shared by several nodes of the block and leaves them in model order,
    // which the stable sort then keeps within a rank.
    std::set<std::uint32_t> members;
    for (std::uint32_t n : nodes) members.insert(nodeLinks[n].begin(), nodeLinks[n].end());
    std::vector<std::uint32_t> links(members.begin(), members.end());
    auto const rank = [&](std::uint32_t l) {
        NetLink_t const& link = model.links[l];
        // Sorting by line type puts equal types side by side, so that Block2 can describe each
        // type with a single run.
        if (format == 2) return static_cast<int>(link.LineType());
        // The first property that holds decides: a roundabout that is also unpaved ranks as a
        // roundabout.
        return link.roundabout ? 0 : link.unpaved ? 1 : link.ferry ? 2 : 3;
    };
    std::stable_sort(links.begin(), links.end(), [&](std::uint32_t a, std::uint32_t b) { return rank(a) < rank(b); });
    // The link count and the link indices in the records are each stored in one byte.
    if (links.size() > 255) throw std::invalid_argument("WriteNod: a block with more than 255 links");
    return links;
}

// The bits needed to hold the value: 0 for 0, 3 for 5, 8 for 255. The zero case matters, as Block2
// leaves out fields of no width.
int BitLength(std::uint64_t value) {
    int bits = 0;
    while (value >> bits) ++bits;
    return bits;
}

// The position estimate of format 1: a ratio byte (a multiple of 8) and an angle byte.
void PutEstimate1(ByteWriter_t& out, std::uint8_t angle, double ratio) {
    // The ratio of straight to travelled distance in 32nds: 0.5 gives 16. A ratio of 1 would give
    // 32 and is held at 31, and a tiny one is held at 1, so zero is never written.
    auto eighths = static_cast<std::uint32_t>(std::clamp(std::lround(ratio * 256 / 8), 1L, 31L));
    out.U8(eighths).U8(angle);
}

void PutEstimate2(LsbBitWriter_t& out, std::uint8_t angle, double ratio) {
    // Same scale as in format 1, but written through the bit writer, as the fields before it may
    // end inside a byte.
    auto eighths = static_cast<std::uint32_t>(std::clamp(std::lround(ratio * 256 / 8), 1L, 31L));
    out.Put(eighths, 8);
    out.Put(angle, 8);
}

// The mode sets how many fixed bytes follow a record: none for 0, then one, two or three. NetFlags
// announces the same mode, so the two have to change together.
void PutExtra1(ByteWriter_t& out, std::uint8_t extra) {
    if (extra == 1) out.U8(0xA1);
    if (extra == 2) out.U16(0xB2B1);
    if (extra == 3) out.U8(0x01).U16(0xC3C2);  // n = 1: two more bytes.
}

void PutExtra2(LsbBitWriter_t& out, std::uint8_t extra) {
    if (extra == 1) out.Put(0xA1, 8);
    if (extra == 2) out.Put(0xB2B1, 16);
    if (extra == 3) out.Put(0x01, 8), out.Put(0xC3C2, 16);
}

// A distance of format 2: 4 bits that say the width, then the rest.
void PutDistance2(LsbBitWriter_t& out, std::uint32_t value) {
    // The total value bits of each width class; the class number k is written as k one bits at the
    // bottom of the first four bits.
    static constexpr int cWidths[] = {7, 10, 13, 16, 20};
    int k = 0;
    while (k < 4 && value >> cWidths[k]) ++k;
    if (value >> 20) throw std::invalid_argument("WriteNod: a distance beyond 20 bits");
    // What the k one bits and their closing zero leave free of the first four bits takes the
    // value's lowest bits. For 301, k is 1 and two bits are free: the first four bits are 1 | 1 <<
    // 2 = 5, and the other eight hold 301 >> 2 = 75. Classes 3 and 4 have no free bit, so the
    // whole value follows.
    int const lowBits = std::max(0, 3 - k);
    std::uint32_t const c = ((1u << k) - 1) | ((value & ((1u << lowBits) - 1)) << (k + 1));
    out.Put(c & 15u, 4);
    out.Put(value >> lowBits, 4 * (k + 1));
}

// The ids of one pass. They are positions from the start of the node section, shifted down by the
// node or block shift.
struct Layout_t {
    // By model node. A foreign node holds the id the model gives it, which no pass changes.
    std::vector<std::uint32_t> nodeIds;
    // By block index, unlike the block ids in the layout handed out, which are by model node.
    std::vector<std::uint32_t> blockIds;
};

// Holds the state derived once from the model; the passes change only the layouts handed from one
// to the next, never these members.
class Writer_t {
public:
    // The order of the steps matters: blocks need only the nodes, link orders need the blocks and
    // the links at each node, and the borrowing test at the end needs all of them.
    Writer_t(NetworkModel_t const& model, NodOptions_t const& options) : mModel(model), mOptions(options) {
        if (options.format != 1 && options.format != 2) throw std::invalid_argument("WriteNod: format 1 or 2");
        mOffsets = options.linkOffsets;
        for (std::uint32_t l = static_cast<std::uint32_t>(mOffsets.size()); l < model.links.size(); ++l) {
            // Links without a given offset get a made-up one that differs per link and is never
            // zero: 16 for link 0, 64 for link 3.
            mOffsets.push_back(16 * l + 16);
        }
        std::vector<std::uint32_t> block;
        for (std::uint32_t n = 0; n < model.nodes.size(); ++n) {
            // Foreign nodes get no records here; other nodes reach them only through their ids in
            // a block's external table.
            if (model.nodes[n].foreign) continue;
            block.push_back(n);
            // A setting of 0 counts as 1; compared directly, it would never match and all nodes
            // would land in one block.
            if (block.size() == std::max<std::uint32_t>(options.nodesPerBlock, 1)) {
                mBlocks.push_back(block);
                block.clear();
            }
        }
        if (!block.empty()) mBlocks.push_back(block);
        // One link with categories switches the field on for the whole network; links without them
        // then store zeros.
        for (NetLink_t const& link : model.links) mRushHour = mRushHour || link.rushHour.has_value();
        mNodeLinks.resize(model.nodes.size());
        mForeignNeighbour.assign(model.nodes.size(), false);
        for (std::uint32_t l = 0; l < model.links.size(); ++l) {
            bool foreign = false;
            // The checked access stops a link that names a missing node with an exception, before
            // the loop below uses the same index unchecked.
            for (std::uint32_t n : model.links[l].nodes) foreign = foreign || model.nodes.at(n).foreign.has_value();
            for (std::uint32_t n : model.links[l].nodes) {
                mNodeLinks[n].push_back(l);
                if (foreign) mForeignNeighbour[n] = true;
            }
        }
        // What stays at cNone is a foreign node, and later code tells foreign nodes by that.
        mBlockOf.assign(model.nodes.size(), cNone);
        for (std::uint32_t b = 0; b < mBlocks.size(); ++b) {
            for (std::uint32_t n : mBlocks[b]) mBlockOf[n] = b;
            mLinks.push_back(BlockLinks(model, mBlocks[b], mNodeLinks, options.format));
        }
        mUnborrowable.assign(model.nodes.size(), false);
        for (std::uint32_t n = 0; n < model.nodes.size(); ++n) {
            if (mBlockOf[n] == cNone) continue;
            for (Adjacency_t const& a : RecordsOf(model, n, mLinks[mBlockOf[n]])) {
                // A single reverse record that cannot borrow is enough, as the coding is chosen
                // for a node as a whole.
                if (!a.forward && !Borrowable(n, a)) mUnborrowable[n] = true;
            }
        }
    }

    WrittenNod_t Write() {
        Layout_t layout;
        // The first pass works with zero ids for all own nodes and blocks, so its bytes are only a
        // first guess at the sizes.
        layout.nodeIds.assign(mModel.nodes.size(), 0);
        layout.blockIds.assign(mBlocks.size(), 0);
        for (std::uint32_t n = 0; n < mModel.nodes.size(); ++n) {
            // Set once before the loop; each pass starts from a copy of the last layout, which
            // carries these ids along.
            if (mModel.nodes[n].foreign) layout.nodeIds[n] = *mModel.nodes[n].foreign;
        }
        Bytes_t section;
        for (int pass = 0;; ++pass) {
            if (pass == cMaxLayoutPasses) throw std::logic_error("WriteNod: the layout does not settle");
            Layout_t next = layout;
            section = Section(layout, next);
            // Equal ids mean that the bytes just written refer to the places where things really
            // lie. If a single id moved, some reference in the section may be stale and another
            // pass is needed.
            bool const settled = next.nodeIds == layout.nodeIds && next.blockIds == layout.blockIds;
            layout = next;
            // A pass beyond the first is required even where nothing moved, as with a model that
            // has no blocks.
            if (settled && pass > 0) break;
        }
        return Assemble(section, layout);
    }

private:
    bool Format2() const { return mOptions.format == 2; }
    std::uint32_t BlockUnit() const { return 1u << mOptions.blockShift; }
    std::uint32_t NodeUnit() const { return 1u << mOptions.nodeShift; }

    bool External(std::uint32_t node, std::uint32_t target, Layout_t const& layout) const {
        if (mModel.nodes[target].foreign) return true;
        // In format 2 a target in another block always goes through the external table; in format
        // 1 the option decides.
        if (mBlockOf[target] != mBlockOf[node]) return Format2() || mOptions.externalAcrossBlocks;
        // Within a block the difference of ids has to fit a signed 14-bit field: 8191 is still
        // direct, 8192 is external. As this depends on the layout, a block's external table can
        // grow or shrink between passes.
        auto const delta = static_cast<std::int64_t>(layout.nodeIds[target]) - layout.nodeIds[node];
        return delta < -8192 || delta > 8191;
    }

    // A reverse record of relative coding takes its distance and link from its neighbour's first forward record
    // towards its node, which must run over the same link. An inner node of a link of three steps or more has none
    // to take: its reverse continuation names the link's first node, whose forward records name only the next node
    // and the last.
    bool Borrowable(std::uint32_t node, Adjacency_t const& reverse) const {
        std::uint32_t const target = reverse.target;
        // A foreign target has no records here to borrow from.
        if (mBlockOf[target] == cNone) return false;
        for (Adjacency_t const& a : RecordsOf(mModel, target, mLinks[mBlockOf[target]])) {
            // The first forward record that names the node decides. With two parallel links
            // between the same nodes, the reverse record of the second one finds the first link
            // and cannot borrow.
            if (a.forward && a.target == node) return a.link == reverse.link;
        }
        return false;
    }

    bool Absolute(std::uint32_t node) const {
        // These nodes ignore the requested coding, since their reverse records would have nothing
        // valid to refer to.
        if (mForeignNeighbour[node] || mUnborrowable[node]) return true;
        if (mOptions.coding == NodCoding_t::absolute) return true;
        // Alternating coding makes nodes with odd model numbers absolute, which puts both codings
        // into one section.
        return mOptions.coding == NodCoding_t::alternating && node % 2 == 1;
    }

    std::uint16_t LinkRecordSize() const {
        // In format 1 the categories sit in byte 5 of a link record, so a size of 5 is raised to
        // 6. Block1 and the header both ask here, which keeps the record and its stated size
        // equal.
        return mRushHour && !Format2() ? std::max<std::uint16_t>(mOptions.linkRecordSize, 6) : mOptions.linkRecordSize;
    }

    std::uint32_t NetFlags() const {
        bool const rushHour = mRushHour;
        // Bits 3 and 4 hold the extra data mode and bits 5 to 7 the distance shift: mode 2 with
        // shift 1 gives 0x10 | 0x20 = 0x30.
        return (std::uint32_t{mOptions.extraData} & 3u) << 3 | (std::uint32_t{mOptions.distanceShift} & 7u) << 5 |
               (mOptions.shiftDown ? 1u << 13 : 0u) | (rushHour ? 1u << 14 : 0u) |
               (rushHour && !Format2() ? cRushHourAt5 : 0u);
    }

    std::uint32_t Shift() const {
        std::uint32_t const s = mOptions.distanceShift;
        // The size of a distance unit as a power of two. A distance shift of 2 gives units of
        // 2^10, or of 2^6 when format 2 shifts down.
        return Format2() && mOptions.shiftDown ? 8 - s : 8 + s;
    }

    std::uint32_t Units(double distance) const {
        // Rounds to the nearest unit: 1000 at a shift of 8 is 3.9 units and becomes 4.
        return static_cast<std::uint32_t>(std::lround(distance / (1u << Shift())));
    }

    // The external node ids of a block, in the order its nodes first name them.
    std::vector<std::uint32_t> Externals(std::uint32_t b, Layout_t const& layout) const {
        // Records store positions in this list and the block writes the list itself, so it has to
        // come out the same for both; the same block and layout guarantee that.
        std::vector<std::uint32_t> externals;
        for (std::uint32_t n : mBlocks[b]) {
            for (Adjacency_t const& a : RecordsOf(mModel, n, mLinks[b])) {
                if (External(n, a.target, layout) &&
                    std::find(externals.begin(), externals.end(), a.target) == externals.end()) {
                    externals.push_back(a.target);
                }
            }
        }
        return externals;
    }

    std::uint8_t LinkIndex(std::uint32_t b, std::uint32_t link) const {
        // The link must belong to the block. The result fits a byte because BlockLinks refuses
        // longer lists.
        auto const at = std::find(mLinks[b].begin(), mLinks[b].end(), link);
        return static_cast<std::uint8_t>(at - mLinks[b].begin());
    }

    NodLayout_t Public(Layout_t const& layout) const {
        NodLayout_t out;
        out.format2 = Format2();
        out.blockShift = mOptions.blockShift;
        out.nodeShift = mOptions.nodeShift;
        out.nodeIds = layout.nodeIds;
        // Foreign nodes keep cNone, as they lie in no block of this section.
        out.blockIds.assign(mModel.nodes.size(), cNone);
        out.linkIndex.resize(mModel.nodes.size());
        for (std::uint32_t n = 0; n < mModel.nodes.size(); ++n) {
            if (mBlockOf[n] == cNone) continue;
            out.blockIds[n] = layout.blockIds[mBlockOf[n]];
            for (std::uint32_t l : mLinks[mBlockOf[n]]) {
                NetLink_t const& link = mModel.links[l];
                if (std::find(link.nodes.begin(), link.nodes.end(), n) != link.nodes.end()) {
                    out.linkIndex[n][l] = LinkIndex(mBlockOf[n], l);
                }
            }
        }
        // Keyed by block id. In the first pass all block ids are still zero, so the blocks share
        // one key and the last list written stays.
        for (std::uint32_t b = 0; b < mBlocks.size(); ++b) out.externals[layout.blockIds[b]] = Externals(b, layout);
        return out;
    }

    // Reads ids only from layout and writes new ones only to next. Mixing the two would let the
    // bytes of one pass refer to two different arrangements.
    Bytes_t Section(Layout_t const& layout, Layout_t& next) {
        ByteWriter_t out;
        NodLayout_t const shown = Public(layout);
        for (std::uint32_t b = 0; b < mBlocks.size(); ++b) {
            BlockRestrictions_t restrictions;
            // Called for every block in every pass, with ids that may still move. Its data may
            // depend on them, as changed sizes are caught by the next pass.
            if (mOptions.restrictions) restrictions = mOptions.restrictions(mModel, shown, layout.blockIds[b]);
            std::vector<std::uint32_t> const externals = Externals(b, layout);
            Point_t const base = Base(b);
            for (std::uint32_t n : mBlocks[b]) {
                // An id drops the low bits of a position, so a node has to start on a whole unit:
                // with units of 64, a size of 70 is padded to 128 and the id is 2.
                out.PadTo((out.Size() + NodeUnit() - 1) / NodeUnit() * NodeUnit());
                next.nodeIds[n] = static_cast<std::uint32_t>(out.Size() >> mOptions.nodeShift);
                auto const list = restrictions.lists.find(n);
                // Null means no list and leaves the node's flag clear; a list that is present but
                // empty still sets it. The pointer stays good as long as restrictions lives, to
                // the end of this block.
                Bytes_t const* restrictionList = list == restrictions.lists.end() ? nullptr : &list->second;
                Bytes_t const node = Format2() ? Node2(n, b, base, layout, externals, restrictionList)
                                               : Node1(n, b, base, layout, externals, restrictionList, out.Size());
                out.Append(node);
            }
            // The block follows its nodes, past the last node's position.
            std::size_t position = (out.Size() + BlockUnit() - 1) / BlockUnit() * BlockUnit();
            if (position == 0) position = BlockUnit();
            // A node has at least one byte, so rounding up the end puts the block in a later unit
            // than the one where the node starts. The block distance of format 1 relies on that.
            out.PadTo(position);
            next.blockIds[b] = static_cast<std::uint32_t>(position >> mOptions.blockShift);
            out.Append(Format2() ? Block2(b, base, layout, externals, restrictions.data)
                                 : Block1(b, base, layout, externals, restrictions.data));
        }
        return out.Bytes();
    }

    // A block's base: its first node's position with the low byte clear.
    Point_t Base(std::uint32_t b) const {
        // With the low byte clear, 24 bits are enough to store the base, and the low byte of a
        // node's delta is the low byte of its own position.
        Point_t base = mModel.nodes[mBlocks[b][0]].at;
        base.lat = static_cast<std::int32_t>(static_cast<std::uint32_t>(base.lat) & ~0xFFu);
        base.lon = static_cast<std::int32_t>(static_cast<std::uint32_t>(base.lon) & ~0xFFu);
        return base;
    }

    std::uint32_t ExternalIndex(std::vector<std::uint32_t> const& externals, std::uint32_t target) const {
        // The target must be in the list, which holds when the list was made from the same layout
        // that called the target external.
        return static_cast<std::uint32_t>(std::find(externals.begin(), externals.end(), target) - externals.begin());
    }

    Bytes_t Node1(std::uint32_t n, std::uint32_t b, Point_t const& base, Layout_t const& layout,
                  std::vector<std::uint32_t> const& externals, Bytes_t const* restrictionList, std::size_t position) {
        NetNode_t const& node = mModel.nodes[n];
        ByteWriter_t out;
        std::int32_t const lonDelta = Diff(node.at.lon, base.lon) / 256, latDelta = Diff(node.at.lat, base.lat) / 256;
        // The narrow form packs two signed 12-bit deltas into three bytes; 2048 in either one
        // switches both to 16 bits.
        bool const wide = lonDelta < -2048 || lonDelta > 2047 || latDelta < -2048 || latDelta > 2047;
        std::vector<Adjacency_t> const records = RecordsOf(mModel, n, mLinks[b]);
        // The block distance: the block lies this many block units after the one the node's position falls in.
        std::int64_t const distance = static_cast<std::int64_t>(layout.blockIds[b]) -
                                      static_cast<std::int64_t>(position >> mOptions.blockShift) - 1;
        // The distance is one byte. A node at position 100 with units of 64 lies in unit 1, so a
        // block with id 3 stores 3 - 1 - 1 = 1.
        if (distance > 255)
            throw std::invalid_argument("WriteNod: a block too far behind its node: raise the block shift");
        // Early passes can give a negative distance, as block ids start at zero; it is held at 0
        // so that the pass can finish and supply better ids.
        out.U8(static_cast<std::uint32_t>(std::max<std::int64_t>(distance, 0)));
        // Bit 0x20 tells the wide deltas, 0x40 that adjacency records follow and 0x10 that a
        // restriction list comes after them.
        std::uint32_t flags = (node.classBits & 0x0Fu) | (wide ? 0x20u : 0u) | (records.empty() ? 0u : 0x40u) |
                              (restrictionList ? 0x10u : 0u);
        out.U8(flags);
        if (wide) {
            out.U16(static_cast<std::uint16_t>(lonDelta)).U16(static_cast<std::uint16_t>(latDelta));
        } else {
            // Longitude takes the low 12 bits and latitude the high ones: deltas 1 and -1 give
            // 0xFFF001.
            out.U24((static_cast<std::uint32_t>(lonDelta) & 0xFFFu) | (static_cast<std::uint32_t>(latDelta) & 0xFFFu)
                                                                          << 12);
        }
        // This state lives across records, because two records that start a run share one bearing
        // byte.
        bool nibbleHeld = false;
        std::size_t nibbleSlot = 0;
        std::uint32_t heldNibble = 0;
        std::uint32_t previousLink = cNone;
        for (std::size_t i = 0; i < records.size(); ++i) {
            Adjacency_t const& a = records[i];
            std::uint32_t const linkIndex = LinkIndex(b, a.link);
            bool const external = External(n, a.target, layout);
            // A stretch that bends gets an estimate of the straight way too: its length differs by
            // more than 256 units, or it leaves in another direction than the target lies.
            bool const estimate = std::abs(a.distance - a.straight) > 256 || a.bearing != a.direct;
            std::uint32_t const raw =
                static_cast<std::uint32_t>(std::lround(a.distance / (256.0 * (1u << mOptions.distanceShift))));
            std::uint32_t const previousRaw =
                a.continuation ? static_cast<std::uint32_t>(
                                     std::lround(records[i - 1].distance / (256.0 * (1u << mOptions.distanceShift))))
                               : 0;
            // A continuation stores the step from the record before it. Both totals are rounded
            // first, so adding the parts gives the exact rounded total: at shift 0, distances of
            // 640 and 1280 round to 3 and 5 and store 2, where rounding the step alone would give
            // 3.
            std::uint32_t const stored = raw - previousRaw;
            std::uint32_t head = (i + 1 == records.size() ? 0x8000u : 0u) | (a.forward ? 0x40u : 0u) | (a.level & 7u);
            bool const linkByte = i == 0 || linkIndex != previousLink;
            // Bit 0x80 has two meanings. The first record always has a link byte, so there the bit
            // tells half-width bearings; in later records it tells that a link byte follows.
            if (i == 0) {
                head |= mOptions.halfBearings ? 0x80u : 0u;
            } else if (linkByte) {
                head |= 0x80u;
            }
            std::uint32_t neighbourByte = cNone, externalByte = cNone;
            if (external) {
                std::uint32_t const index = ExternalIndex(externals, a.target);
                // Six bits hold indices 0 to 62. The value 63 means that the real index follows in
                // a byte, for index 63 itself as well.
                head |= 0x4000u | (std::min<std::uint32_t>(index, 63) << 8);
                if (index >= 63) externalByte = index;
            } else {
                std::uint32_t const value =
                    static_cast<std::uint32_t>(static_cast<std::int64_t>(layout.nodeIds[a.target]) -
                                               layout.nodeIds[n]) &
                    0x3FFFu;
                // The 14-bit difference is split: the upper six bits go into the head, the lower
                // eight into the byte after it. A difference of -1 is 0x3FFF and gives 0x3F00 and
                // 0xFF.
                head |= (value >> 8) << 8;
                neighbourByte = value & 0xFFu;
            }
            // Collected apart, because the distance also sets bits in the head, which is written
            // before the neighbour, link and distance bytes.
            ByteWriter_t distanceBytes;
            bool withEstimate = estimate;
            // Bit 0x20 marks the estimate and the two bits below it hold the distance's upper
            // part, 0 to 2; 3 is kept for the longer forms, hence the limit of 767. A stored 600
            // sets 0x20 | 2 << 3 = 0x30 in the head and leaves 88 for the byte.
            if (estimate && stored <= 767) {
                head |= 0x20u | (stored >> 8) << 3;
                distanceBytes.U8(stored & 0xFFu);
            } else if (estimate && stored <= 32767) {
                head |= 0x38u;
                // The clear top bit of the first byte tells this 15-bit form from the two longer
                // ones below.
                distanceBytes.U8(stored & 0x7Fu).U8(stored >> 7);
            } else if (!estimate && stored <= 1023) {
                head |= (stored >> 8) << 3;
                distanceBytes.U8(stored & 0xFFu);
            } else if (!estimate && stored <= 16383) {
                head |= 0x38u;
                // Top bits 10 mark a 14-bit distance without an estimate.
                distanceBytes.U8(0x80u | (stored & 0x3Fu)).U8(stored >> 6);
            } else {
                head |= 0x38u;
                distanceBytes.U8(0xC0u | (stored & 0x3Fu)).U16(stored >> 6);
                // Top bits 11 mark the longest form, which has an estimate in any case, so a
                // straight record has to write one too.
                withEstimate = true;
            }
            out.U16(head);
            if (external && externalByte != cNone) out.U8(externalByte);
            if (!external) out.U8(neighbourByte);
            if (linkByte) out.U8(linkIndex);
            out.Append(distanceBytes.Bytes());
            // A continuation leaves on the road of the record before it and stores no bearing of
            // its own.
            if (!a.continuation) {
                if (!mOptions.halfBearings) {
                    out.U8(a.bearing);
                } else if (!nibbleHeld) {
                    // A byte serves two new links: this one takes its low nibble, the next its high one.
                    nibbleSlot = out.Slot(1);
                    heldNibble = a.bearing >> 4u;
                    // Written at once with the high nibble zero, so that the byte is complete if
                    // no second run comes.
                    out.Patch(nibbleSlot, heldNibble, 1);
                    nibbleHeld = true;
                } else {
                    out.Patch(nibbleSlot, heldNibble | (a.bearing >> 4u) << 4, 1);
                    nibbleHeld = false;
                }
            }
            // A zero distance counts as ratio 1, which avoids a division by zero.
            if (withEstimate) PutEstimate1(out, a.direct, a.distance > 0 ? a.straight / a.distance : 1);
            PutExtra1(out, mOptions.extraData);
            previousLink = linkIndex;
        }
        if (restrictionList) out.Append(*restrictionList);
        return out.Bytes();
    }

    Bytes_t Node2(std::uint32_t n, std::uint32_t b, Point_t const& base, Layout_t const& layout,
                  std::vector<std::uint32_t> const& externals, Bytes_t const* restrictionList) {
        NetNode_t const& node = mModel.nodes[n];
        std::vector<Adjacency_t> const records = RecordsOf(mModel, n, mLinks[b]);
        // Absolute records carry their own distances and links. Relative ones lean on the
        // neighbour's records and on the positions of the nodes.
        bool const absolute = Absolute(n);
        bool anyExternal = false;
        // Has to be known before the flags are written, since one external target changes how all
        // neighbour fields of the node are laid out.
        for (Adjacency_t const& a : records) anyExternal = anyExternal || External(n, a.target, layout);
        LsbBitWriter_t out;
        // The shift rounds down for negative deltas as well, so the fraction bits below always add
        // upwards.
        std::int32_t const lonDelta = Diff(node.at.lon, base.lon) >> 8, latDelta = Diff(node.at.lat, base.lat) >> 8;
        // Longitude and latitude widths by code, in order of total size, so the first fit is also
        // a smallest one. Deltas of 3000 and 50 fail codes 0 and 1 and take code 2, with 16 and 8
        // bits.
        static constexpr int cWidths[7][2] = {{12, 12}, {8, 16}, {16, 8}, {16, 16}, {12, 20}, {20, 12}, {20, 20}};
        auto const fits = [](std::int32_t value, int bits) {
            return value >= -(1 << (bits - 1)) && value < (1 << (bits - 1));
        };
        int code = 0;
        while (code < 7 && !(fits(lonDelta, cWidths[code][0]) && fits(latDelta, cWidths[code][1]))) ++code;
        if (code == 7) throw std::invalid_argument("WriteNod: a node too far from its block's base");
        // A node on the map's edge (class bit 3) carries its fine fraction, so that its position is its edge-node
        // record's: in this format the flag that announces the fraction also marks the edge.
        bool const edge = (node.classBits & 0x08u) != 0;
        std::uint32_t const flags = static_cast<std::uint32_t>(code) | (edge ? 0x08u : 0u) |
                                    (restrictionList ? 0x10u : 0u) | (absolute ? 0x20u : 0u) |
                                    (anyExternal ? 0x40u : 0u);
        out.Put(flags, 8);
        out.Put(static_cast<std::uint32_t>(lonDelta), cWidths[code][0]);
        out.Put(static_cast<std::uint32_t>(latDelta), cWidths[code][1]);
        if (edge) {  // Precision 24: four bits of each, below the delta's 2^8.
            out.Put(static_cast<std::uint32_t>(node.at.lon) >> 4 & 0xFu, 4);
            out.Put(static_cast<std::uint32_t>(node.at.lat) >> 4 & 0xFu, 4);
        }
        out.PadToByte();
        int const bearingBits = mOptions.halfBearings ? 4 : 8;
        std::uint32_t previousLink = cNone;
        // Neither direction has the value 2, so the first record always counts as a change.
        int previousKind = 2;
        std::uint32_t runningUnits = 0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            Adjacency_t const& a = records[i];
            std::uint32_t const linkIndex = LinkIndex(b, a.link);
            bool const external = External(n, a.target, layout);
            bool const last = i + 1 == records.size();
            int const kind = a.forward ? 1 : 0;
            std::uint32_t f = (last ? 0x80u : 0u) | (a.level & 7u);
            bool hasLink = false, hasBearing = false, hasDistance = false, estimate = false;
            std::uint32_t distanceUnits = 0;
            if (absolute) {
                hasLink = i == 0 || linkIndex != previousLink;
                // A new link or a new direction starts a run. Anything else is a continuation,
                // which has no bearing and stores only the step from the running total.
                hasBearing = hasLink || kind != previousKind;
                hasDistance = true;
                std::uint32_t const total = Units(a.distance);
                distanceUnits = hasBearing ? total : total - runningUnits;
                runningUnits = total;
                estimate = std::abs(a.distance - a.straight) > 256 || a.bearing != a.direct;
                f |= static_cast<std::uint32_t>(kind) << 6 | (hasLink ? 0x20u : 0u) | (estimate ? 8u : 0u);
                // The first record always has its link byte, so its bit 0x20 is free to tell the
                // bearing width.
                if (i == 0) f = (f & ~0x20u) | (mOptions.halfBearings ? 0x20u : 0u);
            } else {
                std::uint32_t relativeCode = 0;
                if (kind == 0) {
                    // Reverse records store neither distance nor link. Nodes where these could not
                    // be borrowed were made absolute, so they never get here.
                    relativeCode = a.continuation ? 2 : 0;
                    hasBearing = !a.continuation;
                } else {
                    // Rounded to whole units like the travelled distance below, so that the two
                    // can be compared: at a shift of 8, 1000.7 becomes 1128 >> 8 << 8 = 1024.
                    std::uint32_t const straight =
                        static_cast<std::uint32_t>(std::llround(std::floor(a.straight)) + (1ll << (Shift() - 1))) >>
                        Shift() << Shift();
                    std::uint32_t const total = Units(a.distance) << Shift();
                    // A straight record has no shape flag: shape points make a stretch bent even on the line.
                    bool const bent = total > straight + (1u << Shift()) / 2 || a.bearing != a.direct || a.shapes;
                    if (a.continuation) {
                        // Code 5 has a distance only, 6 just the link, and 7 link, bearing and
                        // distance.
                        relativeCode = 5;
                    } else {
                        relativeCode = bent ? 7 : 6;
                    }
                    hasLink = !a.continuation;
                    hasBearing = relativeCode == 7;
                    hasDistance = relativeCode == 5 || relativeCode == 7;
                    // Only the excess over the straight way is stored: totals of 1536 and 1024 at
                    // a shift of 8 give 2. Where rounding makes the total smaller, it is 0.
                    distanceUnits = total > straight ? (total - straight) >> Shift() : 0;
                }
                f |= relativeCode << 4;
                // The bearing width overwrites the middle bit of the code. This loses nothing: a
                // first record is never a continuation, so its code is 0, 6 or 7, and the two
                // outer bits still tell these apart.
                if (i == 0) f = (f & ~0x20u) | (mOptions.halfBearings ? 0x20u : 0u);
            }
            out.Put(f, 8);
            if (hasLink) out.Put(linkIndex, 8);
            if (hasBearing) out.Put(static_cast<std::uint32_t>(a.bearing) >> (8 - bearingBits), bearingBits);
            if (hasDistance) {
                // One bit for shape points, written only where an absolute forward record starts a
                // link; other records have no place for it.
                if (absolute && kind == 1 && hasLink) out.Put(a.shapes ? 1 : 0, 1);
                PutDistance2(out, distanceUnits);
            }
            if (external) {
                // The lowest bit tells an external index from a difference of ids. It exists only
                // in nodes whose flag 0x40 is set.
                out.Put(1u | ExternalIndex(externals, a.target) << 1, 9);
            } else {
                std::int64_t const delta = static_cast<std::int64_t>(layout.nodeIds[a.target]) - layout.nodeIds[n];
                int length = 0;
                while (length < 7 && (delta < -(1ll << (length + 6)) || delta >= (1ll << (length + 6)))) ++length;
                // The field has length + 7 bits in two's complement. At the largest length, 7,
                // these are 14 bits, the range that External lets through.
                auto const value = static_cast<std::uint32_t>(delta) & ((1u << (length + 7)) - 1);
                if (anyExternal) {
                    // The bit that tells external targets takes one place of the nine, so five
                    // value bits fit here instead of six and the rest grows by one.
                    out.Put(static_cast<std::uint32_t>(length) << 1 | (value & 31u) << 4, 9);
                    out.Put(value >> 5, length + 2);
                } else {
                    // Three bits of length, then six of the value. A difference of 100 needs
                    // length 1: the nine bits are 1 | 36 << 3 = 289, and 100 >> 6 = 1 follows in
                    // two bits.
                    out.Put(static_cast<std::uint32_t>(length) | (value & 63u) << 3, 9);
                    out.Put(value >> 6, length + 1);
                }
            }
            if (absolute && estimate) PutEstimate2(out, a.direct, a.distance > 0 ? a.straight / a.distance : 1);
            PutExtra2(out, mOptions.extraData);
            previousLink = linkIndex;
            previousKind = kind;
        }
        // The restriction list consists of whole bytes and has to start on one.
        out.PadToByte();
        Bytes_t bytes = out.Bytes();
        if (restrictionList) bytes = bytes + *restrictionList;
        return bytes;
    }

    Bytes_t Block1(std::uint32_t b, Point_t const& base, Layout_t const& layout,
                   std::vector<std::uint32_t> const& externals, Bytes_t const& restrictionData) {
        (void)layout;
        std::vector<std::uint32_t> const& links = mLinks[b];
        std::uint32_t counts[3] = {};
        for (std::uint32_t l : links) {
            NetLink_t const& link = mModel.links[l];
            if (link.roundabout) ++counts[0];
            if (link.unpaved) ++counts[1];
            if (link.ferry) ++counts[2];
        }
        // The bytes needed for the size of the restriction data, also stored in the lowest two
        // flag bits; 0 means that there is neither size nor data.
        int const width = restrictionData.empty()          ? 0
                          : restrictionData.size() < 256   ? 1
                          : restrictionData.size() < 65536 ? 2
                                                           : 3;
        std::uint32_t flags =
            static_cast<std::uint32_t>(width) | (counts[0] ? 4u : 0u) | (counts[1] ? 8u : 0u) | (counts[2] ? 16u : 0u);
        ByteWriter_t out;
        // Both base values drop their clear low byte. A latitude stays within a quarter turn,
        // 2^30, so 23 bits hold it with its sign.
        out.U8(flags)
            .U24(static_cast<std::uint32_t>(base.lon) >> 8)
            .U24((static_cast<std::uint32_t>(base.lat) >> 8) & 0x7FFFFFu);
        out.U8(static_cast<std::uint32_t>(links.size())).U8(static_cast<std::uint32_t>(externals.size()));
        for (std::uint32_t l : links) {
            NetLink_t const& link = mModel.links[l];
            ByteWriter_t record;
            std::uint32_t const value = link.access & 0x3FFu;
            // The ten access bits are split: the upper two sit above the 22-bit offset, the lower
            // eight in the last byte. An access of 0x2A5 puts 2 at bit 22 and 0xA5 at the end.
            record.U24((mOffsets[l] & 0x3FFFFFu) | (value >> 8) << 22).U8(link.Attribute()).U8(value & 0xFFu);
            Bytes_t bytes = record.Bytes();
            bytes.resize(LinkRecordSize(), 0);
            if (mRushHour) {
                // The categories follow the value byte (network flags bit 2).
                auto const [a, c] = link.rushHour.value_or(std::pair<std::uint8_t, std::uint8_t>{0, 0});
                // Three bits for each of the two values, the first one lowest: 3 and 5 give 43.
                // LinkRecordSize has made sure that byte 5 exists.
                bytes.at(5) = static_cast<std::uint8_t>((a & 7u) | (c & 7u) << 3);
            }
            out.Append(bytes);
        }
        for (std::uint32_t e : externals) out.U24(ExternalId(e, layout));
        if (width) out.Uint(static_cast<std::uint32_t>(restrictionData.size()), width).Append(restrictionData);
        for (std::uint32_t c : counts) {
            // A zero count is left out, which its clear flag bit announces.
            if (c) out.U8(c);
        }
        return out.Bytes();
    }

    // The three link flags: one line without a line table, shape records, higher-level records.
    static std::uint32_t LinkFlags(NetLink_t const& link) {
        // Flags set on the link win over those derived from its shapes, so a model can state other
        // ones.
        if (link.flags) return *link.flags & 7u;
        bool shapes = false;
        for (auto const& stretch : link.shapes) shapes = shapes || !stretch.empty();
        return 1u | (shapes ? 2u : 0u);
    }

    std::uint32_t ExternalId(std::uint32_t target, Layout_t const& layout) const {
        return layout.nodeIds[target] & 0xFFFFFFu;
    }

    Bytes_t Block2(std::uint32_t b, Point_t const& base, Layout_t const& layout,
                   std::vector<std::uint32_t> const& externals, Bytes_t const& restrictionData) {
        std::vector<std::uint32_t> const& links = mLinks[b];
        std::uint64_t const blockPosition = std::uint64_t{layout.blockIds[b]} << mOptions.blockShift;
        // Which links start here: their entries name their first node by a back-reference.
        std::vector<bool> relative;
        std::uint64_t maxBack = 0, maxRelative = 0, maxAbsolute = 0;
        std::uint32_t linkBase = cNone;
        for (std::uint32_t l : links) {
            std::uint32_t const first = mModel.links[l].nodes.front();
            // A link that starts in this block is found through its first node, others by their
            // plain offset.
            relative.push_back(mBlockOf[first] == b);
            // Offsets of links that start here are stored from the smallest of them, which keeps
            // the numbers short.
            if (relative.back()) linkBase = std::min(linkBase, mOffsets[l]);
        }
        // No link starts here, so nothing is counted from the base.
        if (linkBase == cNone) linkBase = 0;
        for (std::size_t i = 0; i < links.size(); ++i) {
            std::uint32_t const l = links[i];
            if (relative[i]) {
                // Bytes from the node back from the block. Nodes come before their block, so this
                // is positive, except in the first pass, where both ids are zero.
                std::uint64_t const back = blockPosition - (std::uint64_t{layout.nodeIds[mModel.links[l].nodes.front()]}
                                                            << mOptions.nodeShift);
                maxBack = std::max(maxBack, back);
                maxRelative = std::max<std::uint64_t>(maxRelative, mOffsets[l] - linkBase);
            } else {
                maxAbsolute = std::max<std::uint64_t>(maxAbsolute, mOffsets[l]);
            }
        }
        int const backBits = BitLength(maxBack);
        // One width serves both kinds of reference. With 9 bits to go back, 6 for the offset from
        // the base and 7 for a plain offset it is max(8, 15, 7, 10) = 15. The 8 is needed because
        // the flags store the width less 8, and backBits + 1 leaves at least one bit for the
        // offset.
        int const referenceBits =
            std::max({8, backBits + BitLength(maxRelative), BitLength(maxAbsolute), backBits + 1});
        std::vector<std::uint32_t> values;
        for (std::uint32_t l : links) {
            std::uint16_t const value = mModel.links[l].access;
            // Each nonzero access value is listed once, and entries refer to it by number, counted
            // from 1, with 0 for none.
            if (value && std::find(values.begin(), values.end(), value) == values.end()) values.push_back(value);
        }
        bool classes[16] = {};
        std::uint32_t optionalMask = 0;
        bool rushHour = NetFlags() & (1u << 14);
        for (std::uint32_t l : links) {
            classes[mModel.links[l].classCode & 15u] = true;
            // An optional bit set on any link gives all entries of the block a place for it.
            optionalMask |= mModel.links[l].optional & 7u;
        }
        bool low = false, high = false, other = false;
        for (int c = 0; c < 16; ++c) {
            if (!classes[c]) continue;
            if (c != 7) other = true;
            (c < 8 ? low : high) = true;
        }
        // Classes take no bits if only class 7 occurs, three if all lie below 8 or all from 8 up,
        // and four if they are mixed: 1 and 7 give coding 1, 8 and 10 give 2, 7 and 9 give 3.
        std::uint32_t const classCoding = !other ? 0 : !high ? 1 : !low ? 2 : 3;
        int const classBits = classCoding == 0 ? 0 : classCoding == 3 ? 4 : 3;
        // The numbers run from 0 to the count itself: three values need 0 to 3, which is two bits.
        int const valueBits = values.empty() ? 0 : std::max(1, BitLength(values.size()));
        int const optionalBits =
            BitLength(optionalMask & 1u) + BitLength(optionalMask & 2u ? 1 : 0) + BitLength(optionalMask & 4u ? 1 : 0);
        // Entries have this same width in bits and follow each other without byte alignment. It
        // has to match what the loop below writes, field by field.
        int const entryBits = 12 + referenceBits + valueBits + (rushHour ? 6 : 0) + classBits + optionalBits;
        int const drWidth = restrictionData.empty()          ? 0
                            : restrictionData.size() < 256   ? 1
                            : restrictionData.size() < 65536 ? 2
                                                             : 3;
        std::uint32_t const flags = static_cast<std::uint32_t>(drWidth) |
                                    static_cast<std::uint32_t>(referenceBits - 8) << 2 |
                                    static_cast<std::uint32_t>(backBits) << 7 | (values.empty() ? 0u : 1u << 11) |
                                    (optionalMask ? 1u << 12 : 0u) | classCoding << 13;
        // The link-type runs.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;  // type, first link
        for (std::size_t i = 0; i < links.size(); ++i) {
            std::uint32_t const type = mModel.links[links[i]].LineType();
            // As the links are sorted by type, a change of type starts the next run and no type
            // comes back later.
            if (runs.empty() || runs.back().first != type) runs.push_back({type, static_cast<std::uint32_t>(i)});
        }
        ByteWriter_t out;
        out.U16(flags)
            .U32(static_cast<std::uint32_t>(base.lon))
            .U32(static_cast<std::uint32_t>(base.lat))
            .U32(linkBase);
        out.U16(static_cast<std::uint32_t>(entryBits)).U8(static_cast<std::uint32_t>(links.size()));
        out.U8(static_cast<std::uint32_t>(externals.size())).U8(static_cast<std::uint32_t>(runs.size()));
        if (!values.empty()) out.U8(static_cast<std::uint32_t>(values.size()));
        LsbBitWriter_t table;
        for (std::size_t i = 0; i < links.size(); ++i) {
            NetLink_t const& link = mModel.links[links[i]];
            std::size_t const start = table.Bits();
            // The attribute fills bits 0 to 7, bit 8 tells which kind of reference follows and
            // bits 9 to 11 hold the link flags.
            table.Put(link.Attribute() | (relative[i] ? 0x100u : 0u) | LinkFlags(link) << 9, 12);
            std::uint32_t const l = links[i];
            if (relative[i]) {
                std::uint64_t const back =
                    blockPosition - (std::uint64_t{layout.nodeIds[link.nodes.front()]} << mOptions.nodeShift);
                table.Put(mOffsets[l] - linkBase, referenceBits - backBits);
                // No bits are needed in the first pass or when no link starts here.
                if (backBits) table.Put(static_cast<std::uint32_t>(back), backBits);
            } else {
                table.Put(mOffsets[l], referenceBits);
            }
            if (valueBits) {
                auto const at = std::find(values.begin(), values.end(), link.access);
                table.Put(link.access ? static_cast<std::uint32_t>(at - values.begin()) + 1 : 0, valueBits);
            }
            if (rushHour) {
                auto const [a, c] = link.rushHour.value_or(std::pair<std::uint8_t, std::uint8_t>{0, 0});
                table.Put((a & 7u) | (c & 7u) << 3, 6);
            }
            if (classCoding == 1 || classCoding == 3) table.Put(link.classCode, classBits);
            // Coding 2 occurs only with classes from 8 up, so the difference lies between 0 and 7.
            if (classCoding == 2) table.Put(link.classCode - 8u, 3);
            for (std::uint32_t bit = 0; bit < 3; ++bit) {
                if (optionalMask & (1u << bit)) table.Put((link.optional >> bit) & 1u, 1);
            }
            while (table.Bits() < start + static_cast<std::size_t>(entryBits)) table.Put(0, 1);
        }
        out.Append(table.Bytes());
        for (std::uint32_t e : externals) out.U24(ExternalId(e, layout));
        for (auto const& [type, first] : runs) {
            ByteWriter_t record;
            record.U16(type | first << 8);
            Bytes_t bytes = record.Bytes();
            bytes.resize(mOptions.linkTypeRecordSize, 0);
            out.Append(bytes);
        }
        for (std::uint32_t value : values) out.U16(value);
        if (drWidth) out.Uint(static_cast<std::uint32_t>(restrictionData.size()), drWidth).Append(restrictionData);
        if (optionalMask) out.U8(optionalMask);
        return out.Bytes();
    }

    Bytes_t EdgeTable(int table, Layout_t const& layout) const {
        std::vector<std::uint32_t> nodes;
        for (std::uint32_t n = 0; n < mModel.nodes.size(); ++n) {
            // Foreign nodes can be in an edge table too; they are written with their given id.
            if (mModel.nodes[n].edgeTable == table) nodes.push_back(n);
        }
        std::sort(nodes.begin(), nodes.end(), [&](std::uint32_t a, std::uint32_t b) {
            Point_t const& p = mModel.nodes[a].at;
            Point_t const& q = mModel.nodes[b].at;
            // Ordered by longitude, with latitude deciding between equal ones.
            return std::pair(p.lon, p.lat) < std::pair(q.lon, q.lat);
        });
        ByteWriter_t out;
        for (std::uint32_t n : nodes) {
            Point_t const& p = mModel.nodes[n].at;
            std::size_t const start = out.Size();
            out.U24(static_cast<std::uint32_t>(p.lon) >> 8).U24((static_cast<std::uint32_t>(p.lat) >> 8) & 0x7FFFFFu);
            out.U24(layout.nodeIds[n]);
            if (Format2()) {
                std::uint32_t const d = 4;  // Precision 24.
                std::uint32_t const mask = (1u << d) - 1;
                // The top half of each low byte, the same bits that Node2 stores for an edge node,
                // so both give one position. Low bytes 0x5A and 0xC3 make 0xC5, longitude in the
                // lower half.
                std::uint32_t const x = ((static_cast<std::uint32_t>(p.lon) >> (8 - d)) & mask) |
                                        ((static_cast<std::uint32_t>(p.lat) >> (8 - d)) & mask) << d;
                out.Uint(x, static_cast<int>((2 * d + 7) / 8));
            }
            out.PadTo(start + EdgeRecordSize());
        }
        return out.Bytes();
    }

    std::uint32_t EdgeRecordSize() const {
        // A size of 0 in the options picks the size of the fields written above: nine bytes, plus
        // the fraction byte in format 2.
        return mOptions.edgeRecordSize ? mOptions.edgeRecordSize : Format2() ? 10 : 9;
    }

    WrittenNod_t Assemble(Bytes_t const& section, Layout_t const& layout) {
        std::uint16_t const length = mOptions.headerLength;
        SubfileHeader_t header("NOD", length);
        ByteWriter_t body;
        // Node and block ids count from here, so the section has to be the first part after the
        // header.
        std::uint32_t const sectionAt = length;
        body.Append(section);
        std::uint32_t const locationsAt = sectionAt + static_cast<std::uint32_t>(body.Size());
        ByteWriter_t locations;
        // One record per block, in block order, padded to the record size. Only format 2 puts the
        // table into the file.
        for (std::uint32_t id : layout.blockIds) {
            std::size_t const start = locations.Size();
            locations.Uint(id, mOptions.locationWidth);
            locations.PadTo(start + mOptions.locationRecordSize);
        }
        if (Format2()) body.Append(locations.Bytes());
        Bytes_t const edge1 = EdgeTable(1, layout), edge2 = EdgeTable(2, layout);
        // Called once and only with the settled layout, so it can use the ids as final.
        Bytes_t const routing = mOptions.linkSection ? mOptions.linkSection(Public(layout)) : Bytes_t{};
        std::uint32_t const edge1At = sectionAt + static_cast<std::uint32_t>(body.Size());
        body.Append(edge1);
        std::uint32_t const edge2At = sectionAt + static_cast<std::uint32_t>(body.Size());
        body.Append(edge2);
        std::uint32_t const routingAt = sectionAt + static_cast<std::uint32_t>(body.Size());
        body.Append(routing);
        auto const size = static_cast<std::uint32_t>(section.size());
        // Format 2 leaves the first pair of fields zero and gives the section's place further back
        // in the header.
        header.Put(21, Format2() ? 0 : sectionAt, 4).Put(25, Format2() ? 0 : size, 4).Put(29, NetFlags(), 4);
        header.Put(33, mOptions.blockShift, 1).Put(34, mOptions.nodeShift, 1).Put(35, LinkRecordSize(), 2);
        header.Put(37, routing.empty() ? 0 : routingAt, 4).Put(41, static_cast<std::uint32_t>(routing.size()), 4);
        // An empty table gets position 0 as well as size 0.
        header.Put(49, edge1.empty() ? 0 : edge1At, 4).Put(53, static_cast<std::uint32_t>(edge1.size()), 4);
        header.Put(57, EdgeRecordSize(), 2).Put(59, mModel.edgeLevel, 1);
        header.Put(63, edge2.empty() ? 0 : edge2At, 4).Put(67, static_cast<std::uint32_t>(edge2.size()), 4);
        if (Format2()) {
            // These fields reach up to byte 123 of the header, which the configured header length
            // should cover in format 2.
            header.Put(103, sectionAt, 4).Put(107, size, 4).Put(111, mOptions.linkTypeRecordSize, 2);
            header.Put(113, locationsAt, 4).Put(117, static_cast<std::uint32_t>(locations.Size()), 4);
            header.Put(121, mOptions.locationRecordSize, 2).Put(123, mOptions.locationWidth - 1u, 1);
        }
        WrittenNod_t written;
        written.bytes = header.Bytes() + body.Bytes();
        written.layout = Public(layout);
        written.linkOffsets = mOffsets;
        // A node lies at this position plus its id shifted up by the node shift.
        written.nodeSection = sectionAt;
        return written;
    }

    // Model and options are held by reference and must outlive the writer.
    NetworkModel_t const& mModel;
    NodOptions_t const& mOptions;
    std::vector<std::uint32_t> mOffsets;
    std::vector<std::vector<std::uint32_t>> mBlocks;     // Model nodes.
    std::vector<std::uint32_t> mBlockOf;                 // Block of each model node.
    std::vector<std::vector<std::uint32_t>> mLinks;      // Model links of each block, in index order.
    std::vector<std::vector<std::uint32_t>> mNodeLinks;  // Links at each model node.
    std::vector<bool> mForeignNeighbour;                 // Nodes on a link with a foreign node.
    std::vector<bool> mUnborrowable;                     // Nodes with a reverse record that has nothing to borrow.
    bool mRushHour = false;
};

}  // namespace

double FlatUnits(Point_t const& a, Point_t const& b) {
    // Half the wrapped difference is added to one end, so the mean also comes out right where a
    // plain sum of both would overflow.
    double const meanLat = a.lat + Diff(b.lat, a.lat) / 2.0;
    double const dlon =
        std::abs(static_cast<double>(Diff(b.lon, a.lon))) * std::cos(Radians(static_cast<std::int32_t>(meanLat)));
    // Treats the surface as flat and shrinks the longitude difference by the cosine of the mean
    // latitude: at 60 degrees a difference of 1000 counts as 500.
    double const dlat = Diff(b.lat, a.lat);
    return std::sqrt(dlon * dlon + dlat * dlat);
}

std::uint8_t BearingOf(Point_t const& a, Point_t const& b) {
    std::int32_t const meanLat = static_cast<std::int32_t>(a.lat + Diff(b.lat, a.lat) / 2);
    // Longitude is shrunk here as in FlatUnits, so bearings and distances follow the same flat
    // picture.
    double const east = Diff(b.lon, a.lon) * std::cos(Radians(meanLat));
    double const north = Diff(b.lat, a.lat);
    // The angle from the x axis of (-east, north), as a fraction of half a turn, on the 2^31 scale.
    double angle = std::atan2(north, -east) / std::numbers::pi * 2147483648.0;
    if (angle >= 2147483647.0) angle = -2147483647.0;  // Half a turn is stored as its negative.
    auto const fixed = static_cast<std::int64_t>(std::floor(angle));
    // Counts in half steps of the result. Taking off 128 would turn the zero direction by a
    // quarter turn; 127 also adds a half step, so that halving rounds to the nearest. The result
    // runs clockwise from north: due north gives 128 - 127 = 1 and then 0, due east -256 - 127 =
    // -383 and then 64.
    std::int64_t const step = (fixed >> 23) - 127;
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(step >> 1) & 0xFFu);
}

WrittenNod_t WriteNod(NetworkModel_t const& model, NodOptions_t const& options) {
    // The writer lives only for this call, so its references to the arguments stay good. Input
    // that cannot be encoded ends in std::invalid_argument, a layout that keeps moving in
    // std::logic_error.
    return Writer_t(model, options).Write();
}

}  // namespace test
