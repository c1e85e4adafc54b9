// Reads a family of what the test that starts it installed, twice, and writes a line for each reading to the file that
// it is given: under the fault library a test fails one call of the first reading and sees what the second one finds.
//
//     MPL_read_installed OUT index FAMILY   the number of entries of the family's map index
//     MPL_read_installed OUT types FAMILY   whether the family's custom draw types are open
//
// A reading that raises the library's error writes "error".
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "GLO_Exception.h"
#include "MPL_CustomDrawTypes.h"
#include "MPL_MapIndex.h"

namespace {

std::string Reading(std::function<std::string()> const& read) {
    try {
        return read();
    } catch (glo::Exception_t const&) {
        return "error";
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    std::string const what = argv[2];
    auto const family = static_cast<std::uint16_t>(std::strtoul(argv[3], nullptr, 10));
    std::function<std::string()> read;
    if (what == "index") {
        read = [&] {
            mpl::MapIndex_t const& index = mpl::MapIndex(family);
            return std::to_string(std::distance(index.begin(), index.end()));
        };
    } else if (what == "types") {
        read = [&] { return std::string(mpl::CustomDrawTypes(family)->IsOpen() ? "open" : "closed"); };
    } else {
        return 2;
    }
    std::ofstream out(argv[1]);
    for (int reading = 0; reading < 2; ++reading) out << Reading(read) << '\n';
    return out ? 0 : 1;
}
