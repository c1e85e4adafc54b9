/*
 * Compares names through a collation table at the primary level, converting wide names to
 * mEncoding first. The functors differ in how they treat length: equality demands the same size,
 * partial equality looks only at the shorter length, and ordering uses size to break a tie.
 */
#include "MPL_NameCompare.h"

#include <algorithm>

#include "core/MDB_Collation.h"

namespace mpl {
namespace {

constexpr std::uint8_t gcPrimary = 0;

// −1, 0 or 1 over the first n of the two texts.
int Compare(MDB_srt_wa_type const& sort, std::string const& first, std::string const& second, std::size_t n) {
    return mdb_chr_strncmp_lvls(&sort, first.c_str(), second.c_str(), static_cast<std::uint32_t>(n), gcPrimary);
}

bool Less(MDB_srt_wa_type const& sort, std::string const& first, std::string const& second) {
    // For "AB" and "ABC" two characters are compared and tie, so the sizes 2 and 3 decide and the
    // shorter name sorts first.
    int const result = Compare(sort, first, second, std::min(first.size(), second.size()));
    if (first.size() == second.size() || result != 0) return result < 0;
    return first.size() < second.size();
}

}  // namespace

bool NameEqual_t::operator()(std::string const& first, std::string const& second) const {
    return first.size() == second.size() && Compare(mSort, first, second, first.size()) == 0;
}

// Either name may be the shorter one. The relation is not transitive: "MAIN" matches both "MAIN
// ST" and "MAIN RD", which do not match each other.
bool NamePartialEqual_t::operator()(std::string const& first, std::string const& second) const {
    return Compare(mSort, first, second, std::min(first.size(), second.size())) == 0;
}

bool NameLessThan_t::operator()(std::string const& first, std::string const& second) const {
    return Less(mSort, first, second);
}

bool WNameEqual_t::operator()(std::wstring const& first, std::wstring const& second) const {
    if (first.size() != second.size()) return false;
    std::string const a = glo::string(first, mEncoding);
    return Compare(mSort, a, glo::string(second, mEncoding), a.size()) == 0;
}

bool WNamePartialEqual_t::operator()(std::wstring const& first, std::wstring const& second) const {
    return NamePartialEqual_t(mSort)(glo::string(first, mEncoding), glo::string(second, mEncoding));
}

bool WNameLessThan_t::operator()(std::wstring const& first, std::wstring const& second) const {
    return Less(mSort, glo::string(first, mEncoding), glo::string(second, mEncoding));
}

}  // namespace mpl
