// What the maps library reads of an installation, in a program of its own under the fault library: a call that fails
// raises the library's error, and nothing read under it is kept, so the next reading finds the whole.
#include <cerrno>
#include <filesystem>

#include <gtest/gtest.h>

#include "Platform_Encoding.h"
#include "Platform_Process.h"
#include "Test_Faults.h"
#include "Test_Files.h"
#include "Test_Home.h"
#include "Test_MapIndexFile.h"
#include "Test_Products.h"
#include "Test_Typ.h"

namespace {

constexpr std::uint32_t cProduct = 0x00070001;
constexpr std::size_t cEntries = 3002;  // Three pieces of the file's buffer.

struct Installed_t {
    std::wstring bundle, idx, typ;
};

Installed_t Install() {
    test::MapIndexFile_t index;
    for (std::uint32_t id = 1; id <= cEntries; ++id) index.entries.push_back({id, cProduct, id});
    Installed_t installed;
    installed.bundle =
        test::WriteBundle(test::UserMapsFolder() + L"/Coast.zmap",
                          {.name = "Coast", .id = 7, .idx = "Coast.idx", .typ = "COAST.TYP", .products = {{}}});
    installed.idx = installed.bundle + L"Coast.idx";
    installed.typ = installed.bundle + L"COAST.TYP";
    test::Bytes_t const idx = test::Encode(index);
    test::WriteFile(installed.idx, std::string(idx.begin(), idx.end()));
    test::Bytes_t const typ = test::TypFile_t{}.Bytes();
    test::WriteFile(installed.typ, std::string(typ.begin(), typ.end()));
    return installed;
}

class FaultyReading : public testing::Test {
protected:
    // The lines of the program's two readings.
    std::string Read(std::wstring const& under, char const* what, std::optional<test::Fault_t> const& fault = {}) {
        test::FaultPlan_t const plan(under, fault);
        std::wstring const out = test::Home() / L"readings";
        std::filesystem::remove(std::filesystem::path(out));
        auto const status =
            platform::Run({platform::FromNative(READ_INSTALLED), out, platform::FromNative(what), L"7"});
        mCounts = plan.Counts();
        EXPECT_EQ(status, 0) << what;
        return std::filesystem::exists(std::filesystem::path(out)) ? test::ReadText(out) : std::string();
    }

    // Each call of each kind below `under` fails in turn: the first reading either does not need it and is whole, or
    // raises the error; the second one is whole.
    void ExpectEveryFaultRaisedAndForgotten(std::wstring const& under, char const* what, std::string const& whole) {
        std::string const both = whole + '\n' + whole + '\n';
        ASSERT_EQ(Read(under, what), both);
        std::map<std::string, long> const counts = mCounts;
        std::size_t raised = 0;
        for (std::string const kind : {"open", "read", "stat", "fstat", "listing"}) {
            for (long at = 1; at <= counts.at(kind); ++at) {
                std::string const readings = Read(under, what, test::Fault_t{kind, at, EIO});
                std::string const label = platform::ToNative(under) + ' ' + kind + ' ' + std::to_string(at);
                if (readings == both) continue;
                EXPECT_EQ(readings, "error\n" + whole + '\n') << label;
                ++raised;
            }
        }
        EXPECT_GT(raised, 0u) << what;
    }

    Installed_t const mInstalled = Install();
    std::map<std::string, long> mCounts;
};

TEST_F(FaultyReading, AMapIndexReadInPiecesIsWholeOrAnError) {
    ExpectEveryFaultRaisedAndForgotten(mInstalled.idx, "index", std::to_string(cEntries));
    EXPECT_GE(mCounts.at("read"), 3);  // The file is read in pieces.
}

TEST_F(FaultyReading, CustomDrawTypesAreNotLeftClosedByAFailure) {
    ExpectEveryFaultRaisedAndForgotten(mInstalled.typ, "types", "open");
    // The families themselves, and the folder they are listed from.
    ExpectEveryFaultRaisedAndForgotten(test::UserMapsFolder(), "types", "open");
}

}  // namespace
