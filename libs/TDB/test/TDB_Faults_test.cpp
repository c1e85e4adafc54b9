// The listing of installed products in a program of its own under the fault library: a listing, open or read that
// fails raises the library's error, where a bad bundle is passed over, and nothing of that listing is kept.
#include <cerrno>
#include <filesystem>

#include <gtest/gtest.h>

#include "Platform_Encoding.h"
#include "Platform_Process.h"
#include "Test_Faults.h"
#include "Test_Files.h"
#include "Test_Home.h"
#include "Test_Products.h"

namespace tdb {
namespace {

TEST(InstalledProducts, AFailedReadingIsAnErrorAndTheNextReadsAgain) {
    // Two families, one of them with a product whose files are there, and a bundle whose content is no description:
    // passed over.
    test::Bundle_t::Product_t const product{.id = 1, .baseMap = "", .content = test::Encode(test::Tdb_t{})};
    test::WriteBundle(test::UserMapsFolder() + L"/Coast.zmap", {.name = "Coast", .id = 7, .products = {product}});
    test::WriteBundle(test::UserMapsFolder() + L"/Plain.zmap", {.name = "Plain", .id = 8});
    test::WriteFile(test::UserMapsFolder() + L"/Bad.zmap/Info.xml", "<MapProduct/>");
    std::string const whole = "families 7 8 products 458753\n";
    std::wstring const out = test::Home() / L"listings";
    auto const listings = [&](std::optional<test::Fault_t> const& fault) {
        test::FaultPlan_t const plan(test::UserMapsFolder(), fault);
        std::filesystem::remove(std::filesystem::path(out));
        EXPECT_EQ(platform::Run({platform::FromNative(LIST_INSTALLED), out}), 0);
        return std::pair(test::ReadText(out), plan.Counts());
    };
    auto const [unfailed, counts] = listings(std::nullopt);
    ASSERT_EQ(unfailed, whole + whole);
    for (std::string const kind : {"open", "read"}) {
        ASSERT_GT(counts.at(kind), 0) << kind;
        for (long at = 1; at <= counts.at(kind); ++at) {
            EXPECT_EQ(listings(test::Fault_t{kind, at, EIO}).first, "error\n" + whole) << kind << ' ' << at;
        }
    }
    // A look that fails is no missing file: the listing does without it, or raises the error. So with looks that fail
    // from some call on.
    for (std::string const kind : {"stat", "fstat", "listing"}) {
        ASSERT_GT(counts.at(kind), 0) << kind;
        for (long at = 1; at <= counts.at(kind); ++at) {
            for (bool const persists : {false, true}) {
                std::string const listed = listings(test::Fault_t{kind, at, EIO, persists}).first;
                std::string const label = kind + ' ' + std::to_string(at) + (persists ? " on" : "");
                EXPECT_TRUE(listed == whole + whole || listed == "error\n" + whole ||
                            (persists && listed == "error\nerror\n"))
                    << label << ": " << listed;
            }
        }
    }
}

}  // namespace
}  // namespace tdb
