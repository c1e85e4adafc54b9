#include <gtest/gtest.h>

#include "MDR_Oracles.h"

namespace {

using mdrtest::Ids_t;
using test::Bytes_t;

// Both levels of the second form, over every subset of their maps.
TEST(TrimMdrSecondForm, EverySubsetGivesASoundIndexWithTheKeptRecords) {
    for (test::IndexModel_t const& model : {test::Version2CountrySource(), test::Version2StateSource()}) {
        for (Ids_t const& ids : mdrtest::Subsets(model.maps)) {
            std::uint32_t estimate = 0;
            Bytes_t const output = mdrtest::Trim(model, ids, &estimate);
            std::string what = model.stateLocalities.flags & 0x800 ? "countries," : "states,";
            for (std::uint32_t id : ids) what += " " + std::to_string(id >> 8);
            mdrtest::ExpectSound(output, what);
            mdrtest::ExpectRecords(model, ids, output);
            std::printf("[ estimate ] %s: estimated %u, written %zu\n", what.c_str(), estimate, output.size());
        }
    }
}

}  // namespace
