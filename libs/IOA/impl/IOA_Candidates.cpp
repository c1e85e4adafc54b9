#include "IOA_Candidates.h"

#include <sstream>
#include <string>

namespace ioa {
namespace {

constexpr std::string_view theCommonProtocols = "P000 A000 A600 D600 A700 D700";

constexpr std::string_view theNoPcpProductsArray[] = {
    "  7   0 L001 A010 A100 D100 A200 D200 D100 A500 D500",
    " 13   0 L001 A010 A100 D100 A200 D200 D100 A300 D300 A400 D400 A500 D500",
    " 14   0 L001 A010 A100 D100 A200 D200 D100 A400 D400 A500 D500",
    " 15   0 L001 A010 A100 D151 A200 D200 D151 A400 D151 A500 D500",
    " 18   0 L001 A010 A100 D100 A200 D200 D100 A300 D300 A400 D400 A500 D500",
    " 20   0 L002 A011 A100 D150 A200 D201 D150 A400 D450 A500 D550",
    " 22   0 L001 A010 A100 D152 A200 D200 D152 A300 D300 A400 D152 A500 D500 A903",
    " 23   0 L001 A010 A100 D100 A200 D200 D100 A300 D300 A400 D400 A500 D500",
    " 24   0 L001 A010 A100 D100 A200 D200 D100 A300 D300 A400 D400 A500 D500",
    " 25   0 L001 A010 A100 D100 A200 D200 D100 A300 D300 A400 D400 A500 D500",
    " 29   0 L001 A010 A100 D101 A200 D201 D101 A300 D300 A400 D101 A500 D500",
    " 29 400 L001 A010 A100 D102 A200 D201 D102 A300 D300 A400 D102 A500 D500",
    " 31   0 L001 A010 A100 D100 A200 D201 D100 A300 D300 A500 D500",
    " 33   0 L002 A011 A100 D150 A200 D201 D150 A400 D450 A500 D550",
    " 34   0 L002 A011 A100 D150 A200 D201 D150 A400 D450 A500 D550",
    " 35   0 L001 A010 A100 D100 A200 D200 D100 A300 D300 A400 D400 A500 D500",
    " 36   0 L001 A010 A100 D152 A200 D200 D152 A300 D300 A400 D152 A500 D500 A903",
    " 36 300 L001 A010 A100 D152 A200 D200 D152 A300 D300 A500 D500 A903",
    " 39   0 L001 A010 A100 D151 A200 D201 D151 A300 D300 A500 D500 A903",
    " 41   0 L001 A010 A100 D100 A200 D201 D100 A300 D300 A500 D500",
    " 42   0 L001 A010 A100 D100 A200 D200 D100 A300 D300 A400 D400 A500 D500",
    " 44   0 L001 A010 A100 D101 A200 D201 D101 A300 D300 A400 D101 A500 D500",
    " 45   0 L001 A010 A100 D152 A200 D201 D152 A300 D300 A500 D500 A903",
    " 47   0 L001 A010 A100 D100 A200 D201 D100 A300 D300 A500 D500",
    " 48   0 L001 A010 A100 D154 A200 D201 D154 A300 D300 A500 D501 A903",
    " 49   0 L001 A010 A100 D102 A200 D201 D102 A300 D300 A400 D102 A500 D501",
    " 50   0 L001 A010 A100 D152 A200 D201 D152 A300 D300 A500 D501",
    " 52   0 L002 A011 A100 D150 A200 D201 D150 A400 D450 A500 D550",
    " 53   0 L001 A010 A100 D152 A200 D201 D152 A300 D300 A500 D501 A903",
    " 55   0 L001 A010 A100 D100 A200 D201 D100 A300 D300 A500 D500",
    " 56   0 L001 A010 A100 D100 A200 D201 D100 A300 D300 A500 D500",
    " 59   0 L001 A010 A100 D100 A200 D201 D100 A300 D300 A500 D500",
    " 61   0 L001 A010 A100 D100 A200 D201 D100 A300 D300 A500 D500",
    " 62   0 L001 A010 A100 D100 A200 D201 D100 A300 D300 A500 D500",
    " 64   0 L002 A011 A100 D150 A200 D201 D150 A400 D450 A500 D551",
    " 71   0 L001 A010 A100 D155 A200 D201 D155 A300 D300 A500 D501 A903",
    " 72   0 L001 A010 A100 D104 A200 D201 D104 A300 D300 A500 D501",
    " 73   0 L001 A010 A100 D103 A200 D201 D103 A300 D300 A500 D501",
    " 74   0 L001 A010 A100 D100 A200 D201 D100 A300 D300 A500 D500",
    " 76   0 L001 A010 A100 D102 A200 D201 D102 A300 D300 A400 D102 A500 D501",
    " 77   0 L001 A010 A100 D100 A200 D201 D100 A300 D300 A400 D400 A500 D501",
    " 77 301 L001 A010 A100 D103 A200 D201 D103 A300 D300 A400 D403 A500 D501",
    " 77 350 L001 A010 A100 D103 A200 D201 D103 A300 D300 A500 D501",
    " 77 361 L001 A010 A100 D103 A200 D201 D103 A300 D300 A400 D403 A500 D501",
    " 87   0 L001 A010 A100 D103 A200 D201 D103 A300 D300 A400 D403 A500 D501",
    " 88   0 L001 A010 A100 D102 A200 D201 D102 A300 D300 A400 D102 A500 D501",
    " 95   0 L001 A010 A100 D103 A200 D201 D103 A300 D300 A400 D403 A500 D501",
    " 96   0 L001 A010 A100 D103 A200 D201 D103 A300 D300 A400 D403 A500 D501",
    " 97   0 L001 A010 A100 D103 A200 D201 D103 A300 D300 A500 D501",
    " 98   0 L002 A011 A100 D150 A200 D201 D150 A400 D450 A500 D551",
    "100   0 L001 A010 A100 D103 A200 D201 D103 A300 D300 A400 D403 A500 D501",
    "103   0 L001 A010 A100 D103 A200 D201 D103 A300 D300 A500 D501",
    "105   0 L001 A010 A100 D103 A200 D201 D103 A300 D300 A400 D403 A500 D501",
    "106   0 L001 A010 A100 D103 A200 D201 D103 A300 D300 A400 D403 A500 D501",
    "112   0 L001 A010 A100 D152 A200 D201 D152 A300 D300 A500 D501 A903",
};

// From the version of a row without entries on, the receiver reports them itself.
// clang-format off
constexpr std::string_view theIncompletePcpProductsArray[] = {
    " 22   0 A903",
    " 36   0 A903",
    " 39   0 A903",
    " 45   0 A903",
    " 48   0 A903",
    " 53   0 A903",
    " 67 202 A900",
    " 67 205",
    " 71   0 A903",
    " 78 200 A900",
    " 78 206",
    "112   0 A903",
    "118 202 A900",
    "118 204",
    "119 200 A900",
    "119 203",
    "128   0 A903",
    "129 200 A900",
    "129 202",
};
// clang-format on

// Empty when no row fits.
Protocols_t KnownProtocols(Candidates_t const& table, ProductData_t const& product) {
    Candidates_t::Candidate_t best;
    table.FindBest(product.productId, product.softwareVersion, best);
    return best.protocols;
}

}  // namespace

Candidates_t::Candidates_t(std::span<std::string_view const> rows, std::string_view commonEntries) {
    for (std::string_view const row : rows) {
        Candidate_t candidate;
        std::string entries;
        std::istringstream in{std::string(row)};
        std::getline(in >> candidate.productId >> candidate.softwareVersion, entries, '\0');
        candidate.protocols.Append(entries);
        candidate.protocols.Append(commonEntries);
        mProducts[candidate.productId].try_emplace(candidate.softwareVersion, candidate);
    }
}

Candidates_t::Result_t Candidates_t::FindBest(int productId, int softwareVersion, Candidate_t& best) const {
    auto const product = mProducts.find(productId);
    if (product == mProducts.end()) return Result_t::UnknownProduct;
    auto const row = product->second.lower_bound(softwareVersion);  // The versions run downwards.
    if (row == product->second.end()) return Result_t::VersionTooOld;
    best = row->second;
    return Result_t::Found;
}

Candidates_t const& NoPcpCandidates() {
    static Candidates_t const table(theNoPcpProductsArray, theCommonProtocols);
    return table;
}

Candidates_t const& IncompletePcpCandidates() {
    static Candidates_t const table(theIncompletePcpProductsArray, {});
    return table;
}

void SynthesizeMissingPcp(ProductData_t const& product, Protocols_t& protocols) {
    if (Protocols_t const known = KnownProtocols(NoPcpCandidates(), product); !known.empty()) protocols = known;
}

void AppendMissingProtocols(ProductData_t const& product, Protocols_t& protocols) {
    Protocols_t expected = KnownProtocols(IncompletePcpCandidates(), product);
    expected.push_back({'A', 1});
    for (Protocol_t const entry : expected) {
        if (!protocols.Contains(entry)) protocols.push_back(entry);
    }
}

}  // namespace ioa
