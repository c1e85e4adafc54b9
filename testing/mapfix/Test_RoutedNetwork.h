// A road network's map with routing data, for the tests of every reader and facade that follows links.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Test_MapWriter.h"
#include "Test_NetWriter.h"
#include "Test_NetworkModel.h"
#include "Test_NodWriter.h"

namespace test {

// The model's map in either NOD format with a NET that names each link by its name and carries its address data and
// sorted road index: classic records with routing references to their NOD routing records and lines whose points
// carry node marks, or format-2 records behind their shape data, in the order of their first node's block, with the
// link block table that finds the block. `edit` may change the NET first, its records still in model order.
struct RoutedNetworkFiles_t {
    using Edit_t = std::function<void(std::map<std::string, std::uint32_t> const& labels, NetFile_t& file)>;

    RoutedNetworkFiles_t(NetworkModel_t const& model, int format, Edit_t const& edit = {}, NodOptions_t options = {}) {
        HuffmanCode_t const code = ShapeCodeOf(model, 24);
        std::set<std::string> names;
        for (NetLink_t const& link : model.links) names.insert(link.name);
        auto const shell = [&](std::vector<std::uint32_t> const& ids) {
            MapModel_t map = NetworkMap(model, ids, format == 1);
            map.extraLabels.assign(names.begin(), names.end());
            map.geometryCode = code;
            map.rgnFlags = 2u << 1;  // Table 1, which the NET flags name too.
            return map;
        };
        labels = WriteMap(shell({})).labels;
        NetFile_t file = NetOf(model, format, labels, code);
        file.flags = 1u << 2;
        options.format = format;
        if (format == 1) {
            RoutingSection_t const routing = RoutingSection(model, {});
            for (std::size_t i = 0; i < file.classic.size(); ++i) {
                std::optional<RoutingRef_t>& reference = file.classic[i].routing;  // Its address bits stay.
                if (!reference) reference.emplace();
                reference->widthCode = 2;
                reference->offset = routing.offsets[i];
            }
            options.linkSection = [&model](NodLayout_t const& layout) {
                return RoutingSection(model, layout.nodeIds).bytes;
            };
        }
        if (edit) edit(labels, file);
        std::vector<std::uint32_t> order(model.links.size());  // Model links by record.
        for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
        if (format == 2) {
            // Records in the order of their first node's block; the road index and continuations follow them.
            NodLayout_t const first = WriteNod(model, options).layout;
            std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
                return first.blockIds[model.links[a].nodes.front()] < first.blockIds[model.links[b].nodes.front()];
            });
            std::vector<std::uint32_t> recordOf(order.size());
            for (std::uint32_t r = 0; r < order.size(); ++r) recordOf[order[r]] = r;
            std::vector<Format2Link_t> records;
            for (std::uint32_t l : order) records.push_back(file.format2[l]);
            for (Format2Link_t& record : records) {
                if (record.continuationRecord) record.continuationRecord = recordOf.at(*record.continuationRecord);
            }
            file.format2 = records;
            for (StreetEntry_t& entry : file.streets) entry.link = recordOf.at(entry.link);
        }
        WrittenNet_t const written = WriteNet(file);
        net = written;
        for (std::uint32_t r = 0; r < order.size(); ++r) {
            net.linkIds[order[r]] = written.linkIds[r];
            net.recordAt[order[r]] = written.recordAt[r];
        }
        options.linkOffsets = net.linkIds;
        nod = WriteNod(model, options);
        if (format == 2) {
            file.blockTable = LinkBlockTable(model, nod.layout, net.linkIds);
            file.blockWidth = 4;
            file.blockRecordSize = 4;
            net.bytes = WriteNet(file).bytes;
        }
        subfiles = WriteMap(shell(net.linkIds)).subfiles;
        subfiles[".NOD"] = nod.bytes;
        subfiles[".NET"] = net.bytes;
    }

    std::map<std::string, std::uint32_t> labels;
    WrittenNod_t nod;
    WrittenNet_t net;  // By model link.
    std::map<std::string, Bytes_t> subfiles;
};

}  // namespace test
