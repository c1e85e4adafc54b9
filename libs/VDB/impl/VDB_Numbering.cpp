#include "VDB_Numbering.h"

#include <algorithm>
#include <iterator>

namespace vdb {

Name_t Numbering_t::Name(std::uint32_t number) const {
    std::wstring const digits = std::to_wstring(number);
    return Name_t(prefix + std::wstring(width - std::min(width, digits.size()), L'0') + digits);
}

std::uint32_t TakenNumbers_t::FirstFree(Numbering_t const& series, std::uint32_t from, std::uint32_t end,
                                        std::function<bool(Name_t const&)> const& isTaken) {
    auto known = mSeries.find(series);
    if (known == mSeries.end()) {
        if (!isTaken(series.Name(from))) return from;  // Most series never need more.
        known = mSeries.emplace(series, mRuns.size()).first;
        mRuns.emplace_back();
    }

    // Take the run that reaches `from`, or start one there, and extend it as far as it goes.
    Runs_t& runs = mRuns[known->second];
    auto next = runs.upper_bound(from);
    bool const isReached = next != runs.begin() && std::prev(next)->second >= from;
    auto const run = isReached ? std::prev(next) : runs.emplace_hint(next, from, from);
    while (run->second < end) {
        if (next != runs.end() && next->first == run->second) {
            run->second = next->second;
            next = runs.erase(next);
            continue;
        }
        Name_t const name = series.Name(run->second);
        if (!isTaken(name)) break;
        mPlaces.emplace(name.CollationKey(), Place_t{known->second, run->second++});
    }
    return std::min(run->second, end);
}

void TakenNumbers_t::Release(Name_t const& name) {
    auto const [first, last] = mPlaces.equal_range(name.CollationKey());
    for (auto place = first; place != last; ++place) {
        auto const [series, number] = place->second;
        Runs_t& runs = mRuns[series];
        auto const run = std::prev(runs.upper_bound(number));
        std::uint32_t const runEnd = std::exchange(run->second, number);
        if (number + 1 < runEnd) runs.emplace(number + 1, runEnd);
    }
    mPlaces.erase(first, last);
}

}  // namespace vdb
