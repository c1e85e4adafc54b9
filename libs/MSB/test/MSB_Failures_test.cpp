#include <filesystem>

#include "MSB_Testing.h"

namespace vdx {
namespace {

using msbtest::MapImage;

// Sets the cancel event once a trimmer has reported progress.
class CancellingProgress_t final : public thr::Progress_t {
public:
    explicit CancellingProgress_t(thr::Event_t const& cancel) : mCancel(cancel) {}

    void Update() const override {
        if (armed && Completed() > 0) mCancel.Set();
    }

    bool armed = false;

private:
    thr::Event_t mCancel;
};

enum class Ending_t { Built, Exit, Terminate, Error };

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
        mPhases.onEntry = [&](char phase) {
            if (phase == c.phase) mCancel.Set();
        };
        test::WriteFile(mTarget, "");
        EXPECT_EQ(EndingOf([&] { Build(msbtest::ChosenMaps()); }), c.ending) << c.phase;
        EXPECT_TRUE(msbtest::TemporaryFiles().empty()) << c.phase;
        EXPECT_TRUE(mMessages.shown.empty());
        mCancel.Reset();
    }
}

TEST_F(MapImage, ACancelDuringATrimDeletesWhatTheTrimmerWrote) {
    for (char const phase : {'M', 'T'}) {
        CancellingProgress_t progress(mCancel);
        mPhases.onEntry = [&](char entered) { progress.armed = entered == phase; };
        test::WriteFile(mTarget, "");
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

TEST_F(MapImage, AMediumThatFailsToWriteFailsTheBuild) {
    std::uint64_t const size = [&] {
        Build(msbtest::ChosenMaps());
        return std::filesystem::file_size(std::filesystem::path(mTarget));
    }();
    for (std::uint64_t const limit : {std::uint64_t{512}, size / 2, size - 1}) {
        test::WriteFile(mTarget, "");
        {
            test::FullDisk_t const full(limit);
            EXPECT_EQ(EndingOf([&] { Build(msbtest::ChosenMaps()); }), Ending_t::Error) << limit;
        }
        EXPECT_TRUE(msbtest::TemporaryFiles().empty()) << limit;
    }
}

TEST_F(MapImage, ABrokenProductIsShownAndEndsTheBuild) {
    std::filesystem::create_symlink("gone",
                                    std::filesystem::path(mInstalled.coast + L"Product1/00000512/00000512.TYP"));
    EXPECT_EQ(EndingOf([&] { Build(msbtest::ChosenMaps()); }), Ending_t::Exit);
    EXPECT_EQ(mMessages.shown,
              std::vector<std::wstring>{L"There is a problem with your \nSecond installation.\n\nPlease re-install the "
                                        L"product and try again."});
    EXPECT_TRUE(msbtest::TemporaryFiles().empty());
}

TEST_F(MapImage, AFamilyIndexFolderWithoutAnIndexIsABrokenInstallation) {
    std::filesystem::remove(std::filesystem::path(mInstalled.coast + L"Index/FAMILY.MDR"));
    std::wstring message;
    try {
        Build(msbtest::ChosenMaps());
    } catch (glo::Exception_t const& error) {
        message = error.Message();
    }
    EXPECT_TRUE(message.starts_with(L"No map directory files found.\nFamily: 7\nMdr file name: ")) << message;
    EXPECT_TRUE(msbtest::TemporaryFiles().empty());
}

}  // namespace
}  // namespace vdx
