// Uses the settings of the map products as a map viewer does: makes them, and stores the product that it is given as
// the last one used, with its restrictions message turned off. It runs in the test's environment, so that a preloaded
// library can make the calls of one run fail. Given a file after the product, it first marks that file as changed just
// now, as another program's save would, so that each use of the settings reads it again.
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include <sys/stat.h>

#include "TDB_Registry.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) return 2;
    try {
        if (struct stat status{}; argc == 3 && stat(argv[2], &status) == 0) chmod(argv[2], status.st_mode & 07777);
        auto const product = static_cast<std::uint32_t>(std::stoul(argv[1]));
        tdb::Registry_t& registry = tdb::Registry();
        registry.MRUProduct(product);
        registry.SetProductRestrictionsMessage(product, false);
        return 0;
    } catch (std::exception const& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
