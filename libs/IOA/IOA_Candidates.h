// What we know of older receivers, which send no capability list or an incomplete one.
#pragma once

#include <functional>
#include <map>
#include <span>
#include <string_view>

#include "IOA_Protocols.h"
#include "IOA_UnitPackets.h"

namespace ioa {

// Capability lists by product. Each holds from its software version up to the product's next.
class Candidates_t {
public:
    struct Candidate_t {
        int productId = 0;
        int softwareVersion = 0;
        Protocols_t protocols;
    };

    enum class Result_t { Found, UnknownProduct, VersionTooOld };

    // A row is "PRODUCT VERSION A100 D100 ...", and gets the common entries appended. Of two rows for one version
    // the first counts.
    Candidates_t(std::span<std::string_view const> rows, std::string_view commonEntries);

    Result_t FindBest(int productId, int softwareVersion, Candidate_t& best) const;

private:
    std::map<int, std::map<int, Candidate_t, std::greater<>>> mProducts;
};

Candidates_t const& NoPcpCandidates();
Candidates_t const& IncompletePcpCandidates();

// For a receiver that sent no list. It stays as it is when the receiver is unknown.
void SynthesizeMissingPcp(ProductData_t const& product, Protocols_t& protocols);

// For one that sent a list: adds what it is known to leave out, and A001.
void AppendMissingProtocols(ProductData_t const& product, Protocols_t& protocols);

}  // namespace ioa
