// Builds in a program of their own, under the fault library: a call that fails ends the build with an error, and
// leaves the earlier image as it was and nothing in the temporary folder.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>

#include "DSK_Exception.h"
#include "MSB_Child.h"
#include "MSB_Testing.h"
#include "Platform_Encoding.h"
#include "Platform_Process.h"
#include "Test_Faults.h"
#include "WIN_TempFile.h"

namespace vdx {
namespace {

using msbtest::Ending_t;
using Counts_t = std::map<std::string, long>;

class FaultyBuild : public msbtest::MapImage {
protected:
    void SetUp() override {
        Build(mChosen);
        mEarlier = test::ReadBytes(mTarget);
    }

    Ending_t BuildUnder(std::wstring const& under, std::optional<test::Fault_t> const& fault = std::nullopt) {
        test::FaultPlan_t const plan(under, fault);
        std::wstring const message = test::Home() / L"build-message";
        std::filesystem::remove(std::filesystem::path(message));
        auto const status = platform::Run({platform::FromNative(BUILD_IMAGE), mTarget, message});
        mCounts = plan.Counts();
        mMessage = std::filesystem::exists(std::filesystem::path(message)) ? test::ReadText(message) : std::string();
        mEnding =
            status && *status <= static_cast<int>(Ending_t::Other) ? static_cast<Ending_t>(*status) : Ending_t::Other;
        return mEnding;
    }

    // The calls of each kind that a good build makes below `under`.
    Counts_t CountsUnder(std::wstring const& under) {
        EXPECT_EQ(BuildUnder(under), Ending_t::Built) << platform::ToNative(under);
        mEarlier = test::ReadBytes(mTarget);  // Each image is stamped with the time it was made.
        return mCounts;
    }

    void ExpectTheEarlierImage(std::string const& label) const {
        EXPECT_EQ(test::ReadBytes(mTarget), mEarlier) << label;
        ExpectNothingLeft(label);
    }

    void ExpectNothingLeft(std::string const& label) const {
        EXPECT_EQ(mFolder.Files(), std::vector<std::wstring>{L"image.img"}) << label;
        EXPECT_EQ(msbtest::TemporaryFiles(), std::vector<std::wstring>{}) << label;
    }

    vdb::Database_t const mChosen = msbtest::ChosenMaps({0x100, 0x200});  // As the program builds.
    test::Bytes_t mEarlier;
    Counts_t mCounts;
    std::string mMessage;                // Of the last build under the fault library that failed.
    Ending_t mEnding = Ending_t::Built;  // Of the last build under the fault library.
};

// The names and sizes of the image's files: what two builds of the same maps share, as each stamps its time.
std::map<std::wstring, std::size_t> Contents(std::wstring const& image) {
    std::map<std::wstring, std::size_t> contents;
    for (auto const& [name, bytes] : msbtest::ReadImage(image).files) contents[name] = bytes.size();
    return contents;
}

std::string Label(std::wstring const& under, test::Fault_t const& fault) {
    return platform::ToNative(under) + ": " + fault.kind + ' ' + std::to_string(fault.at) + ' ' +
           std::to_string(fault.error);
}

// Each call of these kinds below each path fails in turn.
TEST_F(FaultyBuild, AFailedListingOrReadOfAFamilyFileOrAMapFailsTheBuild) {
    struct {
        std::wstring under;
        std::vector<std::string> kinds;
    } const cases[] = {
        // A map of separate files and its folder.
        {mInstalled.coast + L"Product1/00000256", {"open", "stat", "fstat", "listing"}},
        {mInstalled.coast + L"Index", {"open", "stat", "fstat"}},      // The search index and its sort file.
        {mInstalled.coast + L"Coast.trf", {"open", "read", "fstat"}},  // The traffic file.
    };
    for (auto const& [under, kinds] : cases) {
        Counts_t const counts = CountsUnder(under);
        auto const whole = Contents(mTarget);
        for (std::string const& kind : kinds) {
            ASSERT_GT(counts.at(kind), 0) << platform::ToNative(under) << ' ' << kind;
            for (long at = 1; at <= counts.at(kind); ++at) {
                test::Fault_t const fault{kind, at, EIO};
                // A read that the image does not need may fail, such as that of a map's routing file once it is
                // copied, when the map is only asked for its id.
                if (BuildUnder(under, fault) == Ending_t::Built) {
                    EXPECT_EQ(Contents(mTarget), whole) << Label(under, fault);
                    mEarlier = test::ReadBytes(mTarget);
                    continue;
                }
                EXPECT_EQ(mEnding, Ending_t::Error) << Label(under, fault);
                ExpectTheEarlierImage(Label(under, fault));
            }
        }
    }
}

// The settings decide on the routing files: a build that cannot read them builds with the default, or fails, and every
// image that it makes is whole.
TEST_F(FaultyBuild, AFailedReadOfTheSettingsIsTheDefaultOrAnError) {
    test::Home().Write(msbtest::cUserFile, "<plist><dict><key>RouteCalcData</key><false/></dict></plist>");
    std::wstring const settings = test::Home() / msbtest::cUserFile;
    Counts_t const counts = CountsUnder(settings);
    auto const without = Contents(mTarget);
    ASSERT_FALSE(without.contains(L"00000256.NOD"));
    test::Home().Write(msbtest::cUserFile, "<plist><dict/></plist>");
    ASSERT_EQ(BuildUnder(settings), Ending_t::Built);
    auto const with = Contents(mTarget);
    ASSERT_TRUE(with.contains(L"00000256.NOD"));
    test::Home().Write(msbtest::cUserFile, "<plist><dict><key>RouteCalcData</key><false/></dict></plist>");
    mEarlier = test::ReadBytes(mTarget);
    for (std::string const kind : {"open", "read", "stat", "fstat"}) {
        ASSERT_GT(counts.at(kind), 0) << kind;
        for (long at = 1; at <= counts.at(kind); ++at) {
            for (bool const persists : {false, true}) {
                test::Fault_t const fault{.kind = kind, .at = at, .error = EIO, .persists = persists};
                std::string const label = Label(settings, fault) + (persists ? " on" : "");
                if (BuildUnder(settings, fault) == Ending_t::Built) {
                    auto const contents = Contents(mTarget);
                    EXPECT_TRUE(contents == without || contents == with) << label;
                    mEarlier = test::ReadBytes(mTarget);
                    continue;
                }
                EXPECT_EQ(mEnding, Ending_t::Error) << label;
                ExpectTheEarlierImage(label);
            }
        }
    }
}

// The list file counts in the estimates: one that cannot be looked at is no empty list.
TEST_F(FaultyBuild, AListFileThatCannotBeLookedAtFailsTheBuild) {
    EXPECT_EQ(BuildUnder(win::TempPath() + L"doc", test::Fault_t{"stat", 1, EIO, true}), Ending_t::Error);
    EXPECT_GT(mCounts["stat"], 0);
    ExpectTheEarlierImage("a failed look at the list file");
}

// The samples of a count of calls that the tests fail.
std::vector<long> Samples(long count) {
    std::vector<long> samples{1, 2, (count + 1) / 2, count};
    std::erase_if(samples, [&](long at) { return at > count; });
    std::ranges::sort(samples);
    samples.erase(std::ranges::unique(samples).begin(), samples.end());
    return samples;
}

// Whatever call fails, the error names the file and gives the system's reason, which the build's own messages, such as
// that of a map reader's status, would not: "Mdr file name: FAMILY" alone does not tell that the sort file could not be
// read.
TEST_F(FaultyBuild, AFailedCallIsToldWithItsFileAndTheSystemsReason) {
    struct {
        std::wstring under, named;  // Where the calls fail, and the path that the message must name.
        std::vector<std::string> kinds;
    } const cases[] = {
        {mInstalled.coast + L"Index/FAMILY.SRT", mInstalled.coast + L"Index/FAMILY.SRT", {"open", "read", "fstat"}},
        {mInstalled.coast + L"Product1/00000256/00000256.LBL",
         mInstalled.coast + L"Product1/00000256/00000256.LBL",
         {"open", "read", "fstat"}},
        {mInstalled.coast + L"Product1/00000256", mInstalled.coast + L"Product1/00000256", {"listing"}},
        {mInstalled.coast + L"Info.xml", mInstalled.coast + L"Info.xml", {"open", "read", "fstat"}},
        // A product file that reads short for a failed read, which is no damaged one.
        {mInstalled.coast + L"Product1/Product.tdb", mInstalled.coast + L"Product1/Product.tdb", {"read"}},
        {mInstalled.coast + L"Coast.idx", mInstalled.coast + L"Coast.idx", {"open", "read"}},
        {mInstalled.coast + L"Coast.trf", mInstalled.coast + L"Coast.trf", {"open", "read"}},
        {mFolder.Path(), mFolder.Path(), {"open", "read", "write", "fstat", "close", "rename"}},
    };
    for (auto const& c : cases) {
        Counts_t const counts = CountsUnder(c.under);
        for (std::string const& kind : c.kinds) {
            ASSERT_GT(counts.at(kind), 0) << platform::ToNative(c.under) << ' ' << kind;
            for (long const at : Samples(counts.at(kind))) {
                test::Fault_t const fault{kind, at, kind == "write" ? ENOSPC : EIO};
                if (BuildUnder(c.under, fault) == Ending_t::Built) {
                    mEarlier = test::ReadBytes(mTarget);
                    continue;
                }
                std::string const label = Label(c.under, fault) + ": " + mMessage;
                EXPECT_EQ(mEnding, Ending_t::Error) << label;
                EXPECT_NE(mMessage.find(platform::ToNative(c.named)), std::string::npos) << label;
                EXPECT_NE(mMessage.find(kind == "write" ? "No space left on device" : "Input/output error"),
                          std::string::npos)
                    << label;
                // Past the rename only the folder's sync is left, which the message tells with the new image in place.
                if (test::ReadBytes(mTarget) != mEarlier && mMessage.starts_with(platform::ToNative(mTarget) + " (")) {
                    mEarlier = test::ReadBytes(mTarget);
                }
                ExpectTheEarlierImage(label);
            }
        }
    }
}

TEST_F(FaultyBuild, TheImageTakesThePlaceOfTheEarlierOnlyWhenWholeAndSynced) {
    std::wstring const& folder = mFolder.Path();  // And what lies in it.
    Counts_t const counts = CountsUnder(folder);
    for (std::string const kind : {"write", "sync", "rename"}) {
        long const count = counts.at(kind);
        ASSERT_GT(count, 0) << kind;
        for (long const at : Samples(count)) {
            test::Fault_t const fault{kind, at, kind == "write" ? ENOSPC : EIO};
            EXPECT_EQ(BuildUnder(folder, fault), Ending_t::Error) << Label(folder, fault);
            // The folder's sync comes after the rename: the new image is in place, which the error tells.
            if (kind != "sync" || at != count) {
                ExpectTheEarlierImage(Label(folder, fault));
            } else {
                mEarlier = test::ReadBytes(mTarget);
            }
        }
    }
}

// Raises from the progress at the image phase's last step, when every file is in the image.
class RaisingProgress_t final : public thr::Progress_t {
public:
    void Update() const override {
        if (raise && Completed() > 0 && Completed() + 1 >= Total()) raise();
    }

    std::function<void()> raise;
};

TEST_F(FaultyBuild, AFailedOrCancelledImagePhaseKeepsTheEarlierImage) {
    struct {
        char const* name;
        std::function<void()> raise;
        Ending_t ending;
    } const cases[] = {
        {"cancelled", [this] { mCancel.Set(); }, Ending_t::Terminate},
        {"full", [] { throw dsk::DiskFull_t(); }, Ending_t::Exit},
        {"failed", [] { throw glo::Exception_t(L"failed"); }, Ending_t::Error},
    };
    // Of other bytes than the new image, which may write what was there already.
    mEarlier = test::Bytes_t(mEarlier.size() * 2, 0xAB);
    test::WriteFile(mTarget, std::string(mEarlier.begin(), mEarlier.end()));
    for (auto const& c : cases) {
        RaisingProgress_t progress;
        mPhases.onEntry = [&](char phase) { progress.raise = phase == 'I' ? c.raise : nullptr; };
        Ending_t ending = Ending_t::Built;
        try {
            CreateMapImage(mMessages, progress, mCancel, mPhases, mTarget, mChosen, L"Receiver", {}, false, false);
        } catch (glo::ExitThread_t const&) {
            ending = Ending_t::Exit;
        } catch (glo::Terminate_t const&) {
            ending = Ending_t::Terminate;
        } catch (glo::Exception_t const&) {
            ending = Ending_t::Error;
        }
        EXPECT_EQ(ending, c.ending) << c.name;
        ExpectTheEarlierImage(c.name);
        mCancel.Reset();
    }
}

TEST_F(FaultyBuild, AnImageOverALargerFileKeepsNoTail) {
    test::Bytes_t larger = mEarlier;
    larger.resize(mEarlier.size() + 100'000, 0xEE);
    auto const contents = Contents(mTarget);
    test::WriteFile(mTarget, std::string(larger.begin(), larger.end()));
    Build(mChosen);
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(mTarget)), mEarlier.size());
    EXPECT_EQ(Contents(mTarget), contents);
    ExpectNothingLeft("over a larger file");
}

// A build killed at a write leaves files that the next build removes: its drafts, and its temporary files.
TEST_F(FaultyBuild, ABuildTidiesWhatAKilledBuildLeft) {
    for (std::wstring const& under : {win::AppTempPath(), mFolder.Path() + L'/'}) {
        long const writes = CountsUnder(under).at("write");
        ASSERT_GT(writes, 0) << platform::ToNative(under);
        for (long const at : Samples(writes)) {
            test::Fault_t const fault{.kind = "write", .at = at, .kills = true};
            EXPECT_EQ(BuildUnder(under, fault), Ending_t::Other) << Label(under, fault);
            EXPECT_EQ(test::ReadBytes(mTarget), mEarlier) << Label(under, fault);
            Build(mChosen);
            mEarlier = test::ReadBytes(mTarget);
            ExpectNothingLeft(Label(under, fault));
        }
    }
}

}  // namespace
}  // namespace vdx
