/*
 * Drives builds into cancels, full disks, shortage of memory and damaged installations, and checks
 * how each one ends. EndingOf turns the exception that leaves a build into an Ending_t, while
 * other tests catch the exception itself to look at its text. Trouble is timed through two hooks:
 * mPhases.onEntry runs as a phase begins, and the progress classes act from Update in the middle
 * of its work. The failing builds must also leave no temporary file. The cancel event, the
 * messages and the target are shared by the rows of a test, so loops reset what they rely on.
 */
#include <cerrno>
#include <filesystem>
#include <functional>
#include <new>

#include "DSK_Exception.h"
#include "MPB_Exception.h"
#include "MPL_MapIndex.h"
#include "MSB_Child.h"
#include "MSB_Testing.h"
#include "Platform_Encoding.h"
#include "TDB_Exception.h"
#include "Test_Expect.h"
#include "WIN_Exception.h"

namespace vdx {
namespace {

using msbtest::MapImage;

// Sets the cancel event once a trimmer has reported progress.
class CancellingProgress_t final : public thr::Progress_t {
public:
    // Keeps a copy of the event. Setting the copy has to end the build that watches the original,
    // so copies must stand for one and the same event.
    explicit CancellingProgress_t(thr::Event_t const& cancel) : mCancel(cancel) {}

    void Update() const override {
        // Waiting for a completed step places the cancel inside the work of the phase, not at its
        // entry, which the test of the cancelled phases covers.
        if (armed && Completed() > 0) mCancel.Set();
    }

    // Switched by the phase hook of the test, so that the cancel strikes in the chosen phase only.
    bool armed = false;

private:
    thr::Event_t mCancel;
};

// Raises an exception of the builders from the progress, once the phase has counted a step.
class RaisingProgress_t final : public thr::Progress_t {
public:
    void Update() const override {
        // An empty function counts as false and is skipped. Otherwise the exception leaves through
        // Update into whichever builder reported the step.
        if (raise && Completed() > 0) raise();
    }

    std::function<void()> raise;
};

using msbtest::Ending_t;

// Runs the action and names the way it ended. The two thread endings are caught ahead of
// glo::Exception_t, so they keep their own values whatever they derive from. What is none of the
// three, such as std::bad_alloc, becomes Other.
template <class Action>
Ending_t EndingOf(Action&& action) {
    try {
        action();
    } catch (glo::ExitThread_t const&) {
        return Ending_t::Exit;
    } catch (glo::Terminate_t const&) {
        return Ending_t::Terminate;
    } catch (glo::Exception_t const&) {
        return Ending_t::Error;
    } catch (...) {
        return Ending_t::Other;
    }
    return Ending_t::Built;
}

TEST_F(MapImage, ACancelEndsEachPhaseAsItsPartsDoAndLeavesNoTemporaryFile) {
    struct {
        char phase;
        Ending_t ending;
    } const cases[] = {
        {'M', Ending_t::Exit},       // The family scan of the index builder.
        {'T', Ending_t::Exit},       // That of the traffic builder.
        {'I', Ending_t::Terminate},  // The image's medium, or the map builder.
    };
    for (auto const& c : cases) {
        // The event is set as the phase of the row begins, so the phases before it have run to
        // their end.
        mPhases.onEntry = [&](char phase) {
            if (phase == c.phase) mCancel.Set();
        };
        test::WriteFile(mTarget, "");
        EXPECT_EQ(EndingOf([&] { Build(msbtest::ChosenMaps()); }), c.ending) << c.phase;
        EXPECT_TRUE(msbtest::TemporaryFiles().empty()) << c.phase;
        EXPECT_TRUE(mMessages.shown.empty());
        // The event would otherwise still be set and cancel the next row's build in its first
        // phase.
        mCancel.Reset();
    }
}

TEST_F(MapImage, ACancelDuringATrimDeletesWhatTheTrimmerWrote) {
    for (char const phase : {'M', 'T'}) {
        CancellingProgress_t progress(mCancel);
        // Entering any other phase disarms the progress again. The hook refers to the progress of
        // this pass, and the next pass replaces it before it builds.
        mPhases.onEntry = [&](char entered) { progress.armed = entered == phase; };
        test::WriteFile(mTarget, "");
        // Calls CreateMapImage directly in order to hand in its own progress. The cancel is met
        // within the trim here, so the ending is Terminate, where a cancel at the entry of the
        // same phases gives Exit.
        EXPECT_EQ(EndingOf([&] {
                      CreateMapImage(mMessages, progress, mCancel, mPhases, mTarget, msbtest::ChosenMaps(), L"Receiver",
                                     {}, false, false);
                  }),
                  Ending_t::Terminate)
            << phase;
        EXPECT_TRUE(msbtest::TemporaryFiles().empty()) << phase;
        mCancel.Reset();
    }
}

TEST_F(MapImage, OnlyTheImagePhaseTurnsAFullDiskOrAShortageOfMemoryIntoAMessage) {
    wchar_t const* const noMemory = L"There is not enough memory available on your PC.";
    wchar_t const* const excess = L"The map set is approximately ";
    struct {
        char phase;
        bool isFull;  // Else out of memory.
        // 0x100000 is 1,048,576 bytes, enough for the set to pass the check ahead of the phases.
        // Otherwise the phase of the row would not be reached.
        glo::Optional_t<unsigned long long> capacity;
        Ending_t ending;
        wchar_t const* message;  // How it starts; null for none.
    } const cases[] = {
        {'I', false, {}, Ending_t::Exit, noMemory},       {'I', true, {}, Ending_t::Exit, nullptr},
        {'I', true, 0x100000, Ending_t::Exit, excess},    {'M', true, 0x100000, Ending_t::Error, nullptr},
        {'T', false, 0x100000, Ending_t::Other, nullptr},
    };
    for (auto const& c : cases) {
        RaisingProgress_t progress;
        mPhases.onEntry = [&](char phase) {
            // Cleared at the entry of each phase, so that only the phase of the row raises
            // anything.
            progress.raise = nullptr;
            if (phase != c.phase) return;
            progress.raise = c.isFull ? std::function<void()>([] { throw dsk::DiskFull_t(); })
                                      : std::function<void()>([] { throw std::bad_alloc(); });
        };
        mMessages.shown.clear();
        test::WriteFile(mTarget, "");
        Ending_t const ending = EndingOf([&] {
            CreateMapImage(mMessages, progress, mCancel, mPhases, mTarget, msbtest::ChosenMaps(), L"Receiver",
                           c.capacity, false, false);
        });
        EXPECT_EQ(ending, c.ending) << c.phase << c.isFull;
        // Asserted and not just expected, because the next check reads the first message.
        ASSERT_EQ(mMessages.shown.size(), c.message ? 1U : 0U) << c.phase << c.isFull;
        if (c.message) {
            EXPECT_TRUE(mMessages.shown[0].starts_with(c.message)) << mMessages.shown[0];
        }
        EXPECT_TRUE(msbtest::TemporaryFiles().empty());
    }
}

TEST_F(MapImage, AMediumThatFailsToWriteFailsTheBuild) {
    // A first build without a limit tells the full size of the image. The limits taken from it
    // stop the writing at the first 512 bytes, halfway, and one byte before the end.
    std::uint64_t const size = [&] {
        Build(msbtest::ChosenMaps());
        return std::filesystem::file_size(std::filesystem::path(mTarget));
    }();
    for (std::uint64_t const limit : {std::uint64_t{512}, size / 2, size - 1}) {
        test::WriteFile(mTarget, "");
        {
            // The limit ends with this block, so the target can be emptied again for the next
            // pass.
            test::FullDisk_t const full(limit);
            EXPECT_EQ(EndingOf([&] { Build(msbtest::ChosenMaps()); }), Ending_t::Error) << limit;
        }
        EXPECT_TRUE(msbtest::TemporaryFiles().empty()) << limit;
    }
}

TEST_F(MapImage, ABrokenProductIsShownAndEndsTheBuild) {
    // The link points to nothing: the folder lists a file of that name, but it cannot be opened.
    std::filesystem::create_symlink("gone",
                                    std::filesystem::path(mInstalled.coast + L"Product1/00000512/00000512.TYP"));
    EXPECT_EQ(EndingOf([&] { Build(msbtest::ChosenMaps()); }), Ending_t::Exit);
    EXPECT_EQ(mMessages.shown,
              std::vector<std::wstring>{L"There is a problem with your \nSecond installation.\n\nPlease re-install the "
                                        L"product and try again."});
    EXPECT_TRUE(msbtest::TemporaryFiles().empty());
}

// A target that is there but cannot be looked at is no missing one, and its room is not known.
TEST_F(MapImage, ATargetThatCannotBeLookedAtIsToldWithTheReason) {
    std::filesystem::path const target(platform::ToNative(mTarget));
    std::filesystem::remove(target);
    // The link names itself, so following it never ends and the system reports ELOOP. The file has
    // to be removed first, since a link cannot be created over an existing name.
    std::filesystem::create_symlink(target.filename(), target);
    win::FileError_t const error = test::Raised<win::FileError_t>([&] { Build(msbtest::ChosenMaps()); });
    EXPECT_EQ(error.Path(), mTarget);
    EXPECT_EQ(error.SystemError(), ELOOP);
    EXPECT_TRUE(msbtest::TemporaryFiles().empty());
}

TEST_F(MapImage, AFamilyIndexFolderWithoutAnIndexIsABrokenInstallation) {
    std::filesystem::remove(std::filesystem::path(mInstalled.coast + L"Index/FAMILY.MDR"));
    // Stays empty if the build throws nothing, and the check of its beginning then fails.
    std::wstring message;
    try {
        Build(msbtest::ChosenMaps());
    } catch (glo::Exception_t const& error) {
        message = error.Message();
    }
    EXPECT_TRUE(message.starts_with(L"No map directory files found.\nFamily: 7\nMdr file name: ")) << message;
    EXPECT_TRUE(msbtest::TemporaryFiles().empty());
}

TEST_F(MapImage, ATrafficFileThatDoesNotReadAsOneFailsTheBuildAndIsNamed) {
    std::wstring const path = mInstalled.coast + L"Coast.trf";
    // Its magic, its version and its header: each refused as no traffic file, where nothing would be kept of it.
    for (std::size_t const at : {2, 3, 4, 5, 6, 8, 10, 12, 64}) {
        // Starts from the intact file in each pass, so just one byte is wrong at a time. Flipping
        // all of its bits guarantees that it differs.
        test::Bytes_t damaged = mInstalled.traffic;
        damaged[at] ^= 0xFF;
        test::WriteFile(path, std::string(damaged.begin(), damaged.end()));
        std::wstring message;
        try {
            Build(msbtest::ChosenMaps());
        } catch (glo::Exception_t const& error) {
            message = error.Message();
        }
        EXPECT_TRUE(message.ends_with(L"\nTraffic file: " + path + L"\n")) << at;
        EXPECT_TRUE(msbtest::TemporaryFiles().empty()) << at;
    }
}

TEST_F(MapImage, ASearchIndexWhoseSizesCannotHoldIsDamagedNotOverTheLimit) {
    test::Bytes_t damaged = mInstalled.index;
    damaged.at(64) ^= 0xFF;  // The high byte of the size of a type list.
    test::WriteFile(mInstalled.coast + L"Index/FAMILY.MDR", std::string(damaged.begin(), damaged.end()));
    // A size blown up this way could push the estimate past the 4 GB limit, which would show a
    // message and end in Exit. Error without a message tells the damage apart from a set that is
    // too large.
    EXPECT_EQ(EndingOf([&] { Build(msbtest::ChosenMaps()); }), Ending_t::Error);
    EXPECT_TRUE(mMessages.shown.empty());
    EXPECT_TRUE(msbtest::TemporaryFiles().empty());
}

// The index counts three entries: cut anywhere in the last, or before it, it has lost map 0x300, and a product whose
// maps are all chosen would be marked complete without it.
TEST_F(MapImage, AMapIndexCutShortOfItsEntriesFailsTheBuildAndKeepsTheEarlierImage) {
    std::wstring const path = mInstalled.coast + L"Coast.idx";
    test::Bytes_t const intact = test::ReadBytes(path);
    ASSERT_EQ(intact.size(), 14u + 3 * 12);
    // This image is deliberately not emptied in the loop: a build that fails over the index must
    // leave it byte for byte as it was.
    Build(msbtest::ChosenMaps({0x100, 0x200, 0x300}));
    test::Bytes_t const earlier = test::ReadBytes(mTarget);
    // The whole file has 14 + 3 * 12 = 50 bytes. Size 14 leaves no entry, 26 one and 38 two; 43
    // and 49 cut into the third, and the division in the expected text rounds them down to two, as
    // (49 - 14) / 12 gives 2.
    for (std::size_t const size : {14, 26, 38, 43, 49}) {
        test::WriteFile(path, std::string(intact.begin(), intact.begin() + static_cast<std::ptrdiff_t>(size)));
        mpl::MapIndex(0);  // Forgets the index read before, as a new run would not have it.
        auto const error = test::Raised<tdb::BadProductInstallation_t>([&] {
            Build(msbtest::ChosenMaps({0x100, 0x200, 0x300}));
        });
        EXPECT_TRUE(error.Message().starts_with(L"Index file cut short, holding " + std::to_wstring((size - 14) / 12) +
                                                L" of its 3 entries: " + path))
            << size;
        EXPECT_EQ(test::ReadBytes(mTarget), earlier) << size;
        EXPECT_TRUE(msbtest::TemporaryFiles().empty()) << size;
    }
}

TEST_F(MapImage, AChosenMapThatTheMapIndexCannotPlaceFailsTheBuild) {
    // Coast.idx: the 14-byte header, then 12 bytes for each of 0x100, 0x200 and 0x300 (map id, product, tile).
    std::wstring const path = mInstalled.coast + L"Coast.idx";
    test::Bytes_t const intact = test::Encode(test::MapIndexFile_t{.entries = {{0x100, msbtest::cCoast, 0x100},
                                                                               {0x200, msbtest::cCoast, 0x200},
                                                                               {0x300, msbtest::cCoast, 0x300}}});
    std::vector<test::Bytes_t> damaged;
    // The entry of 0x100 takes bytes 14 to 25 and that of 0x200 bytes 26 to 37, each with four
    // bytes for the map id, the product and the tile. Offsets 20 and 21 thus hit the first
    // product, 25 its tile, 30 and 32 the second product and 35 its tile.
    for (std::size_t const at : {20, 21, 25, 30, 32, 35}) {  // The product or tile of map 0x100 or 0x200.
        damaged.push_back(intact);
        damaged.back().at(at) ^= 0x01;
    }
    for (test::Bytes_t const& bytes : damaged) {
        test::WriteFile(path, std::string(bytes.begin(), bytes.end()));
        test::WriteFile(mTarget, "");
        std::wstring message;
        try {
            // Only mpl::MapException_t is caught, so an exception of another kind fails the test.
            Build(msbtest::ChosenMaps());
        } catch (mpl::MapException_t const& error) {
            message = error.Message();
        }
        // The message gives the id in decimal: 0x100 is 256 and 0x200 is 512. Either is accepted,
        // whichever entry was damaged.
        EXPECT_TRUE(message.find(L"Map id: 256\n") != message.npos || message.find(L"Map id: 512\n") != message.npos)
            << message;
        EXPECT_TRUE(message.ends_with(L"\nIndex file: " + path + L"\n")) << message;
        EXPECT_TRUE(msbtest::TemporaryFiles().empty());
    }
    // With the intact index back in place the same choice builds, which shows that the flipped
    // bits alone caused the failures.
    test::WriteFile(path, std::string(intact.begin(), intact.end()));
    test::WriteFile(mTarget, "");
    Build(msbtest::ChosenMaps());
    EXPECT_TRUE(msbtest::ReadImage(mTarget).files.contains(L"00000007.TRF"));
}

TEST_F(MapImage, AFamilyWithoutATrafficFileBuildsWithoutOne) {
    // Coast as installed, but naming no traffic file; what lies in its folder is not looked at.
    test::WriteBundle(test::UserMapsFolder() + L"/Coast.zmap", {.name = "Coast",
                                                                .id = 7,
                                                                .idx = "Coast.idx",
                                                                .mdr = "Index",
                                                                .typ = "Types/Coast.Typ",
                                                                .products = {{.id = 1}, {.id = 2}}});
    Build(msbtest::ChosenMaps());
    auto const image = msbtest::ReadImage(mTarget);
    // The search index of the family is still there: doing without a traffic file drops that one
    // file and not the others.
    EXPECT_TRUE(image.files.contains(L"00000007.MDR"));
    EXPECT_FALSE(image.files.contains(L"00000007.TRF"));
}

}  // namespace
}  // namespace vdx
