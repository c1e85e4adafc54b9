// Lists what the test that starts it installed, twice, and writes a line for each listing to the file that it is
// given: the ids of the families and then of the products, or "error" when the listing raised the library's error.
// Under the fault library a test fails one call of the first listing and sees what the second one finds.
#include <fstream>
#include <string>

#include "GLO_Exception.h"
#include "TDB_InstalledProducts.h"

namespace {

std::string Listing() {
    try {
        tdb::InstalledProducts_t const& installed = tdb::InstalledProducts();
        std::string line = "families";
        for (auto const& entry : installed.FamilyInfo()) line += ' ' + std::to_string(entry.first);
        line += " products";
        for (auto const& entry : installed.ProductInfo()) line += ' ' + std::to_string(entry.first);
        return line;
    } catch (glo::Exception_t const&) {
        return "error";
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::ofstream out(argv[1]);
    for (int listing = 0; listing < 2; ++listing) out << Listing() << '\n';
    return out ? 0 : 1;
}
