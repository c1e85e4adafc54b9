#include "MPB_MapsDatabase.h"

#include "GLO_Assert.h"

namespace mpl {
namespace {

bool Within(std::uint8_t r, MapsDatabaseImpl_t::Resolution_t const& range) {
    return range.low <= r && r <= range.high;
}

}  // namespace

MapsDatabaseImpl_t::Resolution_t MapsDatabaseImpl_t::FindBestResolution(std::uint8_t r, Resolution_t const& a,
                                                                        Resolution_t const& b) {
    bool const inA = Within(r, a);
    bool const inB = Within(r, b);
    if (inA != inB) return inA ? a : b;
    if (inA) return a.high >= b.high ? a : b;                       // Both cover it: the more detailed one.
    if (r < a.low && r < b.low) return a.low < b.low ? a : b;       // Both above it: the nearer one.
    if (r > a.high && r > b.high) return a.high >= b.high ? a : b;  // Both below it: the nearer one.
    return a.low > b.low ? a : b;                                   // One above, one below: the one above.
}

MapsDatabase_t& MapsDatabase_t::operator=(MapsDatabase_t const& other) {
    if (this != &other) mImpl = other.mImpl ? other.mImpl->Clone() : nullptr;
    return *this;
}

MapsDatabaseImpl_t const& MapsDatabase_t::Impl() const {
    glo::Assert(mImpl != nullptr);
    return *mImpl;
}

}  // namespace mpl
