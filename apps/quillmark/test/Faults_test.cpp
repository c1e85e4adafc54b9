#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include <poll.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Platform_Encoding.h"
#include "Platform_FileSystem.h"
#include "Process.h"
#include "Test_Expect.h"
#include "Test_Faults.h"
#include "Test_Home.h"
#include "Test_Settings.h"
#include "Test_UsbRig.h"
#include "Test_Vpi.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;
using Arguments_t = std::vector<std::wstring>;

constexpr char cReading[] = "Reading speeds in km/h (--units metric).\n";

// The outline of a whole VPI file, "" for an empty one, "old" for the old one, or "damaged".
std::string OutlineOf(std::wstring const& path) {
    try {
        test::Bytes_t const bytes = test::ReadBytes(path);
        if (test::ReadText(path) == "old") return "old";
        return bytes.empty() ? "" : test::DecodeVpi(bytes).Outline();
    } catch (std::exception const&) {
        return "damaged";
    }
}

class Faults : public testing::Test {
protected:
    void SetUp() override { mPoints.Write(L"a.csv", "1,2,p"); }

    test::TempFolder_t mPoints;
    test::TempFolder_t mOut;
    test::TempFolder_t mTemporary;
    test::ScopedEnv_t const mTemporaryVariable{"TMPDIR", mTemporary.Path()};
};

struct Delivery_t {
    char const* name;
    Arguments_t arguments;
    std::wstring file;
    std::string outline;  // Of the new file.
    bool hasOldFile;
};

// Each file call of a load, in turn, fails as on a full or a failing disk.
TEST_F(Faults, AFailedCallKeepsTheOldFileOrTheNewAndLeavesNothingBehind) {
    std::wstring const card = mOut / L"card";
    Delivery_t const deliveries[] = {
        {"to a new folder", {L"load", mPoints.Path(), L"--to", mOut / L"new"}, mOut / L"new/POI.VPI", "a: p", false},
        {"to a card", {L"load", mPoints.Path(), L"--volume", card}, card + L"/Taldex/POI/POI.VPI", "a: p", true},
        {"emptying a card", {L"remove", L"--volume", card}, card + L"/Taldex/POI/POI.VPI", "", true},
    };
    auto const reset = [&] {
        test::ResetHome();
        fs::remove_all(mOut / L"new");
        mOut.Write(L"card/Taldex/POI/POI.VPI", "old");
    };
    std::vector<std::string> bases{""};  // The file is moved from the temporary folder, or copied from another volume.
    if (!test::OtherFileSystem().empty()) bases.push_back(test::OtherFileSystem());
    for (std::string const& base : bases) {
        test::TempFolder_t const temporary(base);
        test::ScopedEnv_t const variable("TMPDIR", temporary.Path());
        auto const leftOver = [&] {
            std::vector<std::wstring> files = temporary.Files();
            for (std::wstring const& file : mOut.Files()) {
                if (!file.ends_with(L"/POI.VPI")) files.push_back(file);
            }
            return files;
        };

        for (auto const& [name, arguments, file, outline, hasOldFile] : deliveries) {
            reset();
            test::FaultPlan_t const counting(test::Home().Path(), std::nullopt);
            ASSERT_EQ(Quillmark(arguments).exitCode, 0) << name;
            auto const counts = counting.Counts();
            ASSERT_GT(counts.at("rename"), 0) << name;

            for (auto const& [kind, count] : counts) {
                // Looks are swept whole, for what they decide, by the tests below; here a few of them suffice.
                bool const isLook = kind == "stat" || kind == "fstat" || kind == "listing";
                for (long at = 1; at <= count; at += isLook ? std::max(1L, count / 4) : 1) {
                    for (int const error : {EIO, ENOSPC}) {
                        if (error == ENOSPC && kind != "write" && kind != "open" && kind != "mkdir") continue;
                        std::string const label = std::string(name) + (base.empty() ? "" : ", copied") + ", " + kind +
                                                  ' ' + std::to_string(at) + ' ' + std::to_string(error);
                        reset();
                        Outcome_t outcome{};
                        {
                            test::FaultPlan_t const plan(test::Home().Path(), test::Fault_t{kind, at, error});
                            outcome = Quillmark(arguments);
                        }
                        std::string const result = fs::exists(file) ? OutlineOf(file) : "missing";
                        if (outcome.exitCode == 0) {
                            EXPECT_EQ(result, outline) << label;
                        } else {
                            EXPECT_EQ(outcome.exitCode, 1) << label;
                            EXPECT_NE(outcome.err.substr(outcome.err.starts_with(cReading) ? sizeof cReading - 1 : 0),
                                      "")
                                << label;
                            EXPECT_TRUE(result == outline || result == (hasOldFile ? "old" : "missing"))
                                << label << ": " << result;
                            // A load that put its file in place fails only for what it says.
                            if (result == outline && outline != (hasOldFile ? "old" : "missing")) {
                                EXPECT_THAT(outcome.err,
                                            testing::AnyOf(HasSubstr("may not be safe until the card is ejected"),
                                                           HasSubstr("settings could not be saved"),
                                                           HasSubstr("could not be removed. The next load")))
                                    << label;
                            }
                        }
                        // What a failed removal leaves, the next load removes.
                        if (kind == "remove") Quillmark(arguments);
                        EXPECT_THAT(leftOver(), ElementsAre()) << label;
                    }
                }
            }
        }
    }
}

// Gives this process a mount namespace of its own, where it may mount what it likes unseen by others; as a user
// other than root, in a user namespace too, which it must enter before it has any thread.
bool EnterOwnMountNamespace() {
    uid_t const user = geteuid();
    gid_t const group = getegid();
    if (user == 0) {
        if (unshare(CLONE_NEWNS) != 0) return false;
    } else {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        auto const write = [](char const* path, std::string const& text) {
            std::ofstream file(path);
            file << text;
            return static_cast<bool>(file.flush());
        };
        if (!write("/proc/self/setgroups", "deny") ||
            !write("/proc/self/uid_map", "0 " + std::to_string(user) + " 1") ||
            !write("/proc/self/gid_map", "0 " + std::to_string(group) + " 1")) {
            return false;
        }
    }
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool MountSmallCard(std::wstring const& folder) {
    return mount("tmpfs", platform::ToNative(folder).c_str(), "tmpfs", 0, "size=200k") == 0;
}

// Whether a process here may have a 200 KB tmpfs of its own.
bool CanMountSmallCard(std::wstring const& folder) {
    pid_t const child = fork();
    if (child == 0) _exit(EnterOwnMountNamespace() && MountSmallCard(folder) ? 0 : 1);
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A card of 200 KB holds a 94 KB file, and the load's is 115 KB: only one fits, so the old one makes room. With each
// call of the load on the card failing in turn, once or from then on, the card holds the old file or the new one; or,
// only where the old could not be put back either, the load says so, and where its copy is. With QM_SWEEP=full, also
// with EACCES and EINTR, short, and killed: then its copy is kept, and the next load leaves nothing behind.
TEST_F(Faults, ACardWithRoomForOneFileKeepsTheOldFileOrTheNew) {
    std::wstring const card = mOut / L"card";
    fs::create_directory(platform::ToNative(card));
    if (!CanMountSmallCard(card)) GTEST_SKIP() << "No tmpfs can be mounted here, nor in a user namespace";
    bool const isFull = std::getenv("QM_SWEEP") && std::string(std::getenv("QM_SWEEP")) == "full";
    test::InFreshProcess([&] {
        ASSERT_TRUE(EnterOwnMountNamespace() && MountSmallCard(card));
        test::Bytes_t const old = test::RandomBytes(94 * 1024, 7);
        std::string const sound(115 * 1024, 'M');
        mPoints.Write(L"a.mp3", sound);
        std::string const place = platform::ToNative(card);
        std::wstring const file = card + L"/Taldex/POI/POI.VPI";
        std::wstring const folder = card + L"/Taldex/POI";  // Whose calls fail: the volume's own are others' to test.
        struct {
            char const* name;
            Arguments_t arguments;
        } const loads[] = {
            {"--to", {L"load", mPoints.Path(), L"--to", card + L"/Taldex/POI"}},
            {"--volume", {L"load", mPoints.Path(), L"--volume", card}},
        };
        auto const reset = [&] {
            test::ResetHome();
            fs::remove_all(platform::ToNative(card + L"/Taldex"));
            fs::remove_all(platform::ToNative(mTemporary.Path()));
            fs::create_directory(platform::ToNative(mTemporary.Path()));
            fs::create_directories(platform::ToNative(card + L"/Taldex/POI"));
            test::WriteFile(file, std::string(old.begin(), old.end()));
        };
        for (auto const& [name, arguments] : loads) {
            long lostCount = 0;  // Of the loads that could not put the old file back either.
            std::map<std::string, long> counts;
            reset();
            {
                test::FaultPlan_t const counting(folder, std::nullopt);
                ASSERT_EQ(Quillmark(arguments).exitCode, 0) << name;
                counts = counting.Counts();
            }
            ASSERT_EQ(OutlineOf(file), "a: p") << name;
            ASSERT_GT(counts["rename"], 0) << name;
            ASSERT_GT(counts["remove"], 0) << name;  // The old file made room.
            std::vector<test::Fault_t> ways;
            for (int const error : {EIO, ENOSPC}) {
                for (bool const persists : {false, true}) ways.push_back({.error = error, .persists = persists});
            }
            if (isFull) {
                // An interruption that never ends would be retried for ever.
                ways.push_back({.error = EACCES});
                ways.push_back({.error = EACCES, .persists = true});
                ways.push_back({.error = EINTR});
                ways.push_back({.kills = true});
                ways.push_back({.isShort = true});
            }

            for (auto const& [kind, count] : counts) {
                for (long at = 1; at <= count; ++at) {
                    for (test::Fault_t const& way : ways) {
                        bool const isWriteError = way.error == ENOSPC || way.error == EINTR;
                        if (isWriteError && kind != "write" && kind != "open" && kind != "sync") continue;
                        if (way.isShort && kind != "read" && kind != "write") continue;
                        int const error = way.error;
                        std::string const label =
                            std::string(name) + ", " + kind + ' ' + std::to_string(at) +
                            (way.kills     ? " killed"
                             : way.isShort ? " short"
                                           : ' ' + std::string(std::strerror(error)) + (way.persists ? ", on" : ""));
                        {
                            reset();
                            Outcome_t outcome{};
                            {
                                test::Fault_t fault = way;
                                fault.kind = kind;
                                fault.at = at;
                                test::FaultPlan_t const plan(folder, fault);
                                outcome = Quillmark(arguments);
                            }
                            if (way.kills && outcome.exitCode < 0) {
                                // Killed as the card held neither, the old file's copy is in the temporary folder.
                                bool const isOld = fs::exists(platform::ToNative(file)) && test::ReadBytes(file) == old;
                                bool const isKept = std::ranges::any_of(mTemporary.Files(), [&](std::wstring const& f) {
                                    return test::ReadBytes(mTemporary / f) == old;
                                });
                                EXPECT_TRUE(isOld || OutlineOf(file) == "a: p" || isKept) << label;
                                EXPECT_EQ(Quillmark(arguments).exitCode, 0) << label << ", the next load";
                                EXPECT_THAT(mTemporary.Files(), ElementsAre()) << label << ", the next load";
                                continue;
                            }
                            std::string const lost = " now holds no custom points. The old file is kept as ";
                            std::size_t const told = outcome.err.find(lost);
                            if (outcome.exitCode == 0) {
                                EXPECT_EQ(OutlineOf(file), "a: p") << label;
                            } else if (told == std::string::npos) {
                                EXPECT_EQ(outcome.exitCode, 1) << label;
                                bool const isOld = fs::exists(platform::ToNative(file)) && test::ReadBytes(file) == old;
                                EXPECT_TRUE(isOld || OutlineOf(file) == "a: p") << label << '\n' << outcome.err;
                                if (error != 0) {
                                    EXPECT_THAT(outcome.err, HasSubstr(std::strerror(error))) << label;
                                }
                            } else {
                                ++lostCount;
                                EXPECT_EQ(outcome.exitCode, 1) << label;
                                EXPECT_FALSE(fs::exists(platform::ToNative(file))) << label;
                                std::size_t const start = told + lost.size();
                                std::string const copy =
                                    outcome.err.substr(start, outcome.err.find(':', start) - start);
                                EXPECT_EQ(test::ReadBytes(platform::FromNative(copy)), old) << label;
                                EXPECT_THAT(outcome.err, HasSubstr("The file could not be written to " + place))
                                    << label << '\n'
                                    << outcome.err;
                            }
                            auto const leftOver = [&] {
                                std::vector<std::wstring> left;
                                for (fs::path const& entry : fs::recursive_directory_iterator(place)) {
                                    if (fs::is_regular_file(entry) && entry != platform::ToNative(file))
                                        left.push_back(entry.wstring());
                                }
                                return left;
                            };
                            if (told == std::string::npos) {
                                EXPECT_THAT(mTemporary.Files(), ElementsAre()) << label;
                            }
                            // A draft that could not be removed, or looked at, is the next load's to remove.
                            if (!leftOver().empty()) {
                                EXPECT_EQ(Quillmark(arguments).exitCode, 0) << label;
                            }
                            EXPECT_THAT(leftOver(), ElementsAre()) << label;
                        }
                    }
                }
            }
            EXPECT_GT(lostCount, 0) << name;  // A rename that fails from then on fails the putting back too.
        }
    });
}

// Killed at each call on a card that has room for one file, a load leaves the card the old file or the new one, or a
// copy of the old one in the temporary folder, which the next run puts back, whatever its target. A run that finds the
// card holding a later file removes the copy; one that finds no card, or fails, tells where the copy is, and only once.
TEST_F(Faults, AKilledLoadsCopyOfTheOldFileGoesBackOrIsTold) {
    std::wstring const card = mOut / L"card";
    fs::create_directory(platform::ToNative(card));
    if (!CanMountSmallCard(card)) GTEST_SKIP() << "No tmpfs can be mounted here, nor in a user namespace";
    test::InFreshProcess([&] {
        ASSERT_TRUE(EnterOwnMountNamespace() && MountSmallCard(card));
        test::Bytes_t const old = test::RandomBytes(94 * 1024, 7);
        mPoints.Write(L"a.mp3", std::string(115 * 1024, 'M'));
        std::wstring const folder = card + L"/Taldex/POI";
        std::wstring const file = folder + L"/POI.VPI";
        Arguments_t const load{L"load", mPoints.Path(), L"--volume", card};
        fs::create_directory(platform::ToNative(mOut / L"other"));
        Arguments_t const nexts[] = {{L"load", mPoints.Path(), L"--to", mOut / L"elsewhere"},
                                     {L"remove", L"--volume", mOut / L"other"}};
        auto const reset = [&] {
            test::ResetHome();
            fs::remove_all(platform::ToNative(card + L"/Taldex"));
            fs::remove_all(platform::ToNative(mTemporary.Path()));
            fs::create_directory(platform::ToNative(mTemporary.Path()));
            fs::create_directories(platform::ToNative(folder));
            test::WriteFile(file, std::string(old.begin(), old.end()));
        };
        auto const holds = [&](std::wstring const& path) -> std::string {
            if (!fs::exists(platform::ToNative(path))) return "missing";
            return test::ReadBytes(path) == old ? "old" : OutlineOf(path);
        };
        auto const onCard = [&] {
            std::vector<std::wstring> files;
            for (fs::path const& entry : fs::recursive_directory_iterator(platform::ToNative(card))) {
                if (fs::is_regular_file(entry)) files.push_back(platform::FromNative(entry.native()));
            }
            return files;
        };
        auto const kill = [&](test::Fault_t const& at) {
            reset();
            test::Fault_t fault = at;
            fault.kills = true;
            test::FaultPlan_t const plan(folder, fault);
            return Quillmark(load);
        };
        std::map<std::string, long> counts;
        reset();
        {
            test::FaultPlan_t const counting(folder, std::nullopt);
            ASSERT_EQ(Quillmark(load).exitCode, 0);
            counts = counting.Counts();
        }

        std::optional<test::Fault_t> emptying;  // A kill that leaves the card without a file.
        int turn = 0;
        for (auto const& [kind, count] : counts) {
            for (long at = 1; at <= count; ++at) {
                std::string const label = kind + ' ' + std::to_string(at);
                Outcome_t const killed = kill({.kind = kind, .at = at});
                ASSERT_LT(killed.exitCode, 0) << label;
                std::string const left = holds(file);
                EXPECT_TRUE(left == "old" || left == "a: p" || left == "missing") << label << ": " << left;
                if (left == "missing" && !emptying) emptying = test::Fault_t{.kind = kind, .at = at};

                Outcome_t const next = Quillmark(nexts[turn++ % 2]);
                EXPECT_EQ(next.exitCode, 0) << label << '\n' << next.err;
                EXPECT_EQ(holds(file), left == "missing" ? "old" : left) << label;
                EXPECT_EQ(next.err.find("It is back in its place.") != std::string::npos, left == "missing")
                    << label << '\n'
                    << next.err;
                EXPECT_THAT(onCard(), ElementsAre(file)) << label;
                EXPECT_THAT(mTemporary.Files(), ElementsAre()) << label;
            }
        }
        ASSERT_TRUE(emptying) << "No kill left the card without its file";

        // The card holds a file that was written later: the copy goes, and nothing is said.
        kill(*emptying);
        test::WriteFile(file, "later");
        Outcome_t const later = Quillmark(nexts[0]);
        EXPECT_EQ(later.exitCode, 0) << later.err;
        EXPECT_EQ(test::ReadText(file), "later");
        EXPECT_THAT(later.err, testing::Not(HasSubstr("interrupted")));
        EXPECT_THAT(mTemporary.Files(), ElementsAre());

        // The card is not there: the copy is told once, and stays.
        kill(*emptying);
        fs::remove_all(platform::ToNative(card + L"/Taldex"));
        Outcome_t const away = Quillmark(nexts[1]);
        std::string const kept = "custom points are kept as ";
        auto const keptAs = [&](std::string const& told) {
            std::size_t const from = told.find(kept) + kept.size();
            return platform::FromNative(told.substr(from, told.find_first_of(":,", from) - from));
        };
        ASSERT_NE(away.err.find(kept), std::string::npos) << away.err;
        std::wstring const copy = keptAs(away.err);
        EXPECT_THAT(away.err, HasSubstr("It could not be put back: " + platform::ToNative(folder) +
                                        "/ (No such file or directory). Its custom points are kept as " +
                                        platform::ToNative(copy) + ": copy that to " + platform::ToNative(file) +
                                        " to have them back."));
        EXPECT_EQ(test::ReadBytes(copy), old);
        Outcome_t const again = Quillmark(nexts[1]);
        EXPECT_THAT(again.err, testing::Not(HasSubstr("interrupted"))) << again.err;
        EXPECT_EQ(test::ReadBytes(copy), old);
        EXPECT_THAT(mTemporary.Files(),
                    ElementsAre(L"taldex-" + std::to_wstring(geteuid()) + L'/' + copy.substr(copy.rfind(L'/') + 1)));

        // Each call of the next run under the temporary folder or on the card fails in turn: the old file is back,
        // or the run says where its copy is, for the file and the system's reason.
        long keptCount = 0;  // Of the runs that could not put the copy back.
        for (std::wstring const& under : {mTemporary.Path(), folder}) {
            kill(*emptying);
            std::map<std::string, long> calls;
            {
                test::FaultPlan_t const counting(under, std::nullopt);
                Quillmark(nexts[0]);
                calls = counting.Counts();
            }
            for (auto const& [kind, count] : calls) {
                for (long at = 1; at <= count; ++at) {
                    std::string const label = platform::ToNative(under) + ", " + kind + ' ' + std::to_string(at);
                    kill(*emptying);
                    Outcome_t faulted{};
                    {
                        test::FaultPlan_t const plan(under, test::Fault_t{.kind = kind, .at = at, .error = EIO});
                        faulted = Quillmark(nexts[0]);
                    }
                    Outcome_t const after = Quillmark(nexts[1]);
                    if (holds(file) == "old") continue;
                    ++keptCount;
                    std::string const told = faulted.err + after.err;
                    ASSERT_NE(told.find(kept), std::string::npos) << label << '\n' << told;
                    EXPECT_THAT(told, HasSubstr("(Input/output error)")) << label << '\n' << told;
                    EXPECT_EQ(test::ReadBytes(keptAs(told)), old) << label << '\n' << told;
                }
            }
        }
        EXPECT_GT(keptCount, 0);
    });
}

// Each file call of a load or a removal fails in turn, below its temporary folder and below the destination: no failure
// is told as another, unlooked-for error or without the system's reason, and the destination holds the old file or the
// new. In CI each call fails once with EIO; with QM_SWEEP=full also with ENOSPC, EACCES and EINTR, from then on, short,
// and by a kill, after which the next load must leave nothing behind.
TEST_F(Faults, EveryFailedCallIsToldWithTheSystemsReason) {
    bool const isFull = std::getenv("QM_SWEEP") && std::string(std::getenv("QM_SWEEP")) == "full";
    std::string const other = test::OtherFileSystem();
    test::TempFolder_t const elsewhere(other);  // So that the file is copied there, not moved.
    std::wstring const card = elsewhere / L"card";
    std::wstring const onCard = card + L"/Taldex/POI/POI.VPI";
    test::Receiver_t receiver;
    test::UsbRig_t rig;
    rig.Plug(receiver);
    struct {
        char const* name;
        Arguments_t arguments;
        std::wstring file;  // Empty for the receiver's region.
        std::string outline;
    } const targets[] = {
        {"load --to", {L"load", mPoints.Path(), L"--to", elsewhere / L"out"}, elsewhere / L"out/POI.VPI", "a: p"},
        {"load --volume", {L"load", mPoints.Path(), L"--volume", card}, onCard, "a: p"},
        {"remove --volume", {L"remove", L"--volume", card}, onCard, ""},
        {"load --usb", {L"load", mPoints.Path(), L"--usb"}, L"", "a: p"},
        {"remove --usb", {L"remove", L"--usb"}, L"", ""},
    };
    auto const reset = [&] {
        test::ResetHome();
        fs::remove_all(platform::ToNative(elsewhere / L"out"));
        test::WriteFile(elsewhere / L"out/POI.VPI", "old");
        test::WriteFile(onCard, "old");
    };
    auto const delivered = [&](std::wstring const& file) {
        if (!file.empty()) return fs::exists(platform::ToNative(file)) ? OutlineOf(file) : "missing";
        if (!receiver.Regions().contains(46)) return std::string("old");
        test::Bytes_t const region = receiver.Regions().at(46);
        try {
            return region.empty() ? std::string() : test::DecodeVpi(region).Outline();
        } catch (std::exception const&) {
            return std::string("damaged");
        }
    };
    struct Way_t {
        int error;
        bool persists, kills, isShort;
    };
    std::vector<Way_t> ways{{EIO, false, false, false}};
    if (isFull) {
        for (int const error : {ENOSPC, EACCES, EINTR}) ways.push_back({error, false, false, false});
        for (int const error : {EIO, ENOSPC}) ways.push_back({error, true, false, false});
        ways.push_back({EIO, false, true, false});
        ways.push_back({0, false, false, true});
    }
    long runs = 0;
    for (auto const& [name, arguments, file, outline] : targets) {
        // The load's own temporary folder; the other files of the home folder are for the tests of their own.
        std::vector<std::wstring> unders{mTemporary / (L"taldex-" + std::to_wstring(geteuid()))};
        if (!file.empty() && !other.empty()) unders.push_back(elsewhere.Path());
        for (std::wstring const& under : unders) {
            std::map<std::string, long> counts;
            reset();
            {
                test::FaultPlan_t const counting(under, std::nullopt);
                ASSERT_EQ(Quillmark(arguments).exitCode, 0) << name;
                counts = counting.Counts();
            }
            ASSERT_EQ(delivered(file), outline) << name;
            for (auto const& [kind, count] : counts) {
                for (long at = 1; at <= count; ++at) {
                    for (Way_t const& way : ways) {
                        if (way.isShort && kind != "read" && kind != "write") continue;
                        std::string const label =
                            std::string(name) + (under == unders.front() ? ", temporary, " : ", destination, ") + kind +
                            ' ' + std::to_string(at) +
                            (way.kills ? " killed"
                             : way.isShort
                                 ? " short"
                                 : ' ' + std::string(std::strerror(way.error)) + (way.persists ? ", on" : ""));
                        reset();
                        Outcome_t outcome{};
                        {
                            test::FaultPlan_t const plan(
                                under, test::Fault_t{kind, at, way.error, way.persists, way.kills, way.isShort});
                            outcome = Quillmark(arguments);
                        }
                        ++runs;
                        std::string const result = delivered(file);
                        EXPECT_THAT(outcome.err, testing::Not(HasSubstr("Unexpected error"))) << label;
                        if (way.error != 0) {  // Nor told as a folder of others, or a full disk, that is neither.
                            EXPECT_THAT(outcome.err, testing::Not(HasSubstr("that only you can use"))) << label;
                        }
                        if (way.error != ENOSPC) {
                            EXPECT_THAT(outcome.err, testing::Not(HasSubstr("Make room in"))) << label;
                        }
                        if (outcome.exitCode == 0) {
                            EXPECT_EQ(result, outline) << label << '\n' << outcome.err;
                        } else if (way.kills && outcome.exitCode < 0) {
                            bool const isErased = file.empty() && (result == "" || result == "damaged");
                            EXPECT_TRUE(result == outline || result == "old" || isErased) << label << ": " << result;
                            EXPECT_EQ(Quillmark(arguments).exitCode, 0) << label << ", the next load";
                        } else {
                            EXPECT_EQ(outcome.exitCode, 1) << label;
                            // A receiver has erased its points once the upload begins.
                            bool const isErased = file.empty() && (result == "" || result == "damaged");
                            EXPECT_TRUE(result == outline || result == "old" || isErased) << label << ": " << result;
                            if (way.error != 0 && !way.isShort) {
                                EXPECT_THAT(outcome.err, HasSubstr(std::strerror(way.error))) << label << '\n'
                                                                                              << outcome.err;
                            }
                        }
                    }
                }
            }
        }
    }
    std::cout << "The sweep made " << runs << " runs.\n";
}

// The file that a receiver is sent is read as it goes out; a read that fails cuts the upload short, and says why.
TEST_F(Faults, AnUploadCutShortByAFailedReadSaysWhy) {
    test::Receiver_t receiver;
    test::UsbRig_t rig;
    rig.Plug(receiver);
    std::wstring const own = mTemporary / (L"taldex-" + std::to_wstring(geteuid()));
    Arguments_t const load{L"load", mPoints.Path(), L"--usb"};
    long reads = 0;
    {
        test::FaultPlan_t const counting(own, std::nullopt);
        ASSERT_EQ(Quillmark(load).exitCode, 0);
        reads = counting.Counts()["read"];
    }
    ASSERT_GT(reads, 0);
    for (long at = 1; at <= reads; ++at) {
        Outcome_t outcome{};
        {
            test::FaultPlan_t const plan(own, test::Fault_t{"read", at, EIO});
            outcome = Quillmark(load);
        }
        EXPECT_EQ(outcome.exitCode, 1) << at;
        EXPECT_THAT(outcome.err,
                    testing::MatchesRegex(".*The upload was cut short, as the file " + platform::ToNative(own) +
                                          "/[0-9]+ \\(Input/output error\\) could not be read\\. "
                                          "Try again\\.\n"))
            << at;
    }
}

// A receiver that is pulled out as it is asked to erase: the load says so, with the cause that the system gives.
TEST_F(Faults, AReceiverThatGoesAwayIsToldWithTheCause) {
    test::Receiver_t receiver;
    receiver.On(75, [&](auto const&) { receiver.Unplug(); });
    test::UsbRig_t rig;
    rig.Plug(receiver);
    Outcome_t const outcome = Quillmark({L"load", mPoints.Path(), L"--usb"});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_THAT(outcome.err, HasSubstr("There was an error communicating with your device.\n"));
    EXPECT_THAT(outcome.err, HasSubstr("\nThe file was not delivered (No such device).\n"));
}

// Starts a load with a long copy, and kills it after that many writes to the destination's folder.
void KillDuringTheCopy(Arguments_t const& arguments, std::wstring const& folder, int writes) {
    pollfd watch{.fd = inotify_init1(IN_CLOEXEC), .events = POLLIN};
    inotify_add_watch(watch.fd, platform::ToNative(folder).c_str(), IN_MODIFY);
    Process_t process(arguments);
    for (int seen = 0; seen < writes && poll(&watch, 1, 60'000) == 1;) {
        std::array<char, 4096> events{};
        ssize_t const size = read(watch.fd, events.data(), events.size());
        for (ssize_t at = 0; at < size;
             at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(&events[at])->len)
            ++seen;
    }
    process.Signal(SIGKILL);
    close(watch.fd);
    process.Finish();
}

TEST_F(Faults, ALoadRemovesWhatAKilledLoadLeftBehind) {
    if (test::OtherFileSystem().empty()) GTEST_SKIP() << "No other file system to copy to";
    // So that the file is copied, and the copy can be cut short.
    test::TempFolder_t const temporary(test::OtherFileSystem());
    test::ScopedEnv_t const variable("TMPDIR", temporary.Path());
    fs::resize_file(mPoints.Write(L"a.mp3", ""), 20'000'000);
    Arguments_t const load{L"load", mPoints.Path(), L"--to", mOut.Path()};
    mOut.Write(L"POI.VPI", "old");
    for (int const writes : {1, 10, 40}) {
        KillDuringTheCopy(load, mOut.Path(), writes);
        EXPECT_EQ(Quillmark(load).exitCode, 0);
        EXPECT_THAT(mOut.Files(), ElementsAre(L"POI.VPI"));
        EXPECT_THAT(temporary.Files(), ElementsAre());
    }
    // A draft or a temporary file of a process that still runs stays.
    std::wstring const own = L"/.draft-" + std::to_wstring(getpid()) + L"-0";
    mOut.Write(own.substr(1), "");
    EXPECT_EQ(Quillmark(load).exitCode, 0);
    EXPECT_THAT(mOut.Files(), ElementsAre(own.substr(1), L"POI.VPI"));
}

constexpr char cDescription[] =
    "<Device xmlns='http://www.taldex.example/xmlschemas/TaldexDevice/v2'><DisplayName>Ridge 40</DisplayName>"
    "<Location dataType='CustomPOI' format='VPI0.0' direction='ToUnit'/></Device>";

// A receiver's description that cannot be read may well be valid: removing it, as for an invalid one, would send the
// points where the receiver does not read them. That failure, and each one after it, is told with the system's reason,
// and the old file stays.
TEST_F(Faults, AReceiversDescriptionThatCannotBeReadIsNotCalledInvalid) {
    std::wstring const gps = mOut / L"gps";
    std::wstring const card = mOut / L"card";    // Without a description.
    std::wstring const fresh = mOut / L"fresh";  // Nor the folders of the file.
    mOut.Write(L"fresh/other", "");
    std::wstring const description = mOut.Write(L"gps/Taldex/TaldexDevice.XML", cDescription);
    std::string const unreadable = "The device description " + platform::ToNative(description) +
                                   " (Input/output error) cannot be read, so it is not known where the receiver keeps "
                                   "its points. Check the volume, and try again.";
    std::string const unwritten =
        "The file could not be written to " + platform::ToNative(gps) + " (Input/output error).";
    Arguments_t const toReceiver{L"load", mPoints.Path(), L"--volume", gps};
    Arguments_t const toCard{L"load", mPoints.Path(), L"--volume", card};
    Arguments_t const toFreshCard{L"load", mPoints.Path(), L"--volume", fresh};
    struct {
        char const* what;
        Arguments_t const& arguments;
        std::wstring under;
        test::Fault_t fault;
        std::string told;
        char const* kept;  // Of the file on the volume.
    } const cases[] = {
        {"its open", toReceiver, description, {"open", 1, EIO}, unreadable, "old"},
        {"its read", toReceiver, description, {"read", 1, EIO}, unreadable, "old"},
        {"its look once open", toReceiver, description, {"fstat", 1, EIO}, unreadable, "old"},
        {"the look at the volume",
         toCard,
         card,
         {"stat", 1, EIO, true},
         "The volume " + platform::ToNative(card) + " (Input/output error) cannot be looked at.",
         "old"},
        {"every look under the volume", toCard, card, {"stat", 2, EIO, true}, "(Input/output error)", "old"},
        {"the sync of a folder made for the file",
         toFreshCard,
         fresh,
         {"sync", 1, EIO},
         "The file could not be written to " + platform::ToNative(fresh) + " (Input/output error).",
         "old"},
        {"each rename into place", toReceiver, gps, {"rename", 1, EIO, true}, unwritten, "old"},
        {"the sync of the receiver's folder",
         toReceiver,
         gps,
         {"sync", 1, EIO},
         "The file was written to " + platform::ToNative(gps) +
             "/Taldex/poi.vpi, but it may not be safe until the card is ejected properly: its folder could not be "
             "synced (Input/output error).",
         "a: p"},
    };
    for (auto const& [what, arguments, under, fault, told, kept] : cases) {
        mOut.Write(L"gps/Taldex/poi.vpi", "old");
        mOut.Write(L"card/Taldex/POI/POI.VPI", "old");
        Outcome_t outcome{};
        {
            test::FaultPlan_t const plan(under, fault);
            outcome = Quillmark(arguments);
        }
        EXPECT_EQ(outcome.exitCode, 1) << what;
        EXPECT_THAT(outcome.err, HasSubstr(told)) << what;
        for (char const* other : {"not valid", "remove it", "must give a location", "No such file", "no volume"}) {
            EXPECT_THAT(outcome.err, testing::Not(HasSubstr(other))) << what;
        }
        EXPECT_EQ(OutlineOf(gps + L"/Taldex/poi.vpi"), kept) << what;
        EXPECT_EQ(OutlineOf(card + L"/Taldex/POI/POI.VPI"), "old") << what;
    }
}

// Each file call under a described volume, in turn, once and from then on, fails, is killed or moves half its bytes:
// a failure names the system's reason and keeps the old file or puts the new one in place, a kill leaves what the
// next load delivers and cleans up, and a short transfer is carried on.
TEST_F(Faults, EachCallUnderADescribedVolumeFailsWithItsOwnReason) {
    std::wstring const gps = mOut / L"gps";
    std::wstring const file = gps + L"/Taldex/poi.vpi";
    mOut.Write(L"gps/Taldex/TaldexDevice.XML", cDescription);
    Arguments_t const load{L"load", mPoints.Path(), L"--volume", gps};
    auto const leftOver = [&] {
        std::vector<std::wstring> files = mTemporary.Files();
        for (std::wstring const& name : mOut.Files()) {
            if (name != L"gps/Taldex/poi.vpi" && name != L"gps/Taldex/TaldexDevice.XML") files.push_back(name);
        }
        return files;
    };
    std::map<std::string, long> counts;
    {
        test::FaultPlan_t const counting(gps, std::nullopt);
        ASSERT_EQ(Quillmark(load).exitCode, 0);
        counts = counting.Counts();
    }
    ASSERT_GT(counts.at("read"), 0);
    for (auto const& [kind, count] : counts) {
        for (long at = 1; at <= count; ++at) {
            std::vector<test::Fault_t> faults = {{kind, at, EIO}, {kind, at, EIO, true}, {kind, at, 0, false, true}};
            if (kind == "read" || kind == "write") faults.push_back({kind, at, 0, false, false, true});
            for (test::Fault_t const& fault : faults) {
                std::string const label = kind + ' ' + std::to_string(at) +
                                          (fault.kills      ? " kill"
                                           : fault.isShort  ? " short"
                                           : fault.persists ? " on"
                                                            : "");
                mOut.Write(L"gps/Taldex/poi.vpi", "old");
                Outcome_t outcome{};
                {
                    test::FaultPlan_t const plan(gps, fault);
                    outcome = Quillmark(load);
                }
                std::string const result = OutlineOf(file);
                if (fault.kills) {
                    EXPECT_THAT(result, testing::AnyOf("old", "a: p")) << label;
                    EXPECT_EQ(Quillmark(load).exitCode, 0) << label;
                    EXPECT_EQ(OutlineOf(file), "a: p") << label;
                } else if (fault.isShort || outcome.exitCode == 0) {
                    EXPECT_EQ(outcome.exitCode, 0) << label << '\n' << outcome.err;
                    EXPECT_EQ(result, "a: p") << label;
                } else {
                    EXPECT_EQ(outcome.exitCode, 1) << label;
                    EXPECT_THAT(outcome.err, HasSubstr(" (Input/output error)")) << label << '\n' << outcome.err;
                    EXPECT_THAT(result, testing::AnyOf("old", "a: p")) << label;
                }
                EXPECT_THAT(leftOver(), ElementsAre()) << label;
            }
        }
    }
}

// The names in a folder, sorted.
std::vector<std::wstring> NamesIn(std::wstring const& folder) {
    std::vector<std::wstring> names;
    for (auto const& entry : fs::directory_iterator(fs::path(folder)))
        names.push_back(entry.path().filename().wstring());
    std::ranges::sort(names);
    return names;
}

class Settings : public Faults {
protected:
    std::wstring const mPreferences = test::Home() / L"config/Taldex/example.taldex.quillmark.plist";
    Arguments_t const mLoad{L"load", mPoints.Path(), L"--to", mOut.Path()};
};

// The warning gives the system's reason, and the file stays as it was.
TEST_F(Settings, AFileThatCannotBeReadIsLeftAlone) {
    test::Home().Write(L"config/Taldex/example.taldex.quillmark.plist",
                       "<plist><dict><key>UsbVendorId</key><string>0x1234</string></dict></plist>");
    std::string const before = test::ReadText(mPreferences);
    struct {
        test::Fault_t fault;
        char const* reason;
    } const cases[] = {
        {{"read", 1, EIO, true}, "Input/output error"},
        {{"open", 1, EACCES, true}, "Permission denied"},
    };
    for (auto const& [fault, reason] : cases) {
        Outcome_t outcome{};
        {
            test::FaultPlan_t const plan(mPreferences, fault);
            outcome = Quillmark({L"load", mPoints.Path(), L"--to", mOut.Path(), L"--units", L"statute"});
        }
        EXPECT_EQ(outcome.exitCode, 0) << reason;
        EXPECT_EQ(outcome.err, "The settings in " + platform::ToNative(mPreferences) + " (" + reason +
                                   ") could not be read. This run uses the defaults and keeps no settings.\n"
                                   "Reading speeds in mph (--units statute).\n");
        EXPECT_EQ(test::ReadText(mPreferences), before) << reason;
        EXPECT_THAT(NamesIn(test::Home() / L"config/Taldex"), ElementsAre(L"example.taldex.quillmark.plist")) << reason;
    }
}

// The program's description names its settings file. With each open, read and look at it failing in turn, once or
// from then on, the settings stay in the file that the README names: the user's own keys still apply, the load's
// change reaches that file, and no other file takes it.
TEST_F(Settings, AnUnreadableDescriptionKeepsTheSettingsInTheirFile) {
    test::TempFolder_t const resources;
    fs::copy(fs::path(PROGRAM).parent_path().parent_path() / "share/quillmark", platform::ToNative(resources.Path()),
             fs::copy_options::recursive);
    test::ScopedEnv_t const folder("QUILLMARK_RESOURCES", resources.Path());
    std::wstring const description = resources / L"Info.plist";
    std::string const units = "/RegistryRoot/Software/Taldex/Quillmark/Settings/Units";
    Arguments_t const load{L"load", mPoints.Path(), L"--to", mOut.Path(), L"--units", L"statute"};
    auto const reset = [] {
        test::ResetHome();
        test::Home().Write(L"config/Taldex/example.taldex.quillmark.plist",
                           test::SettingsFile("<key>Units</key><data>AQAAAA==</data>", ""));
    };
    std::map<std::string, long> calls;
    {
        reset();
        test::FaultPlan_t const counting(description, std::nullopt);
        ASSERT_EQ(Quillmark(load).exitCode, 0);
        calls = counting.Counts();
    }
    for (std::string const kind : {"open", "read", "stat", "fstat"}) {
        ASSERT_GT(calls.at(kind), 0) << kind;
        for (long at = 1; at <= calls.at(kind); ++at) {
            for (bool const persists : {false, true}) {
                std::string const label = kind + ' ' + std::to_string(at) + (persists ? " on" : "");
                reset();
                Outcome_t outcome{};
                {
                    test::FaultPlan_t const plan(description, test::Fault_t{kind, at, EIO, persists});
                    outcome = Quillmark(load);
                }
                EXPECT_EQ(outcome.exitCode, 0) << label << '\n' << outcome.err;
                test::SettingsEntries_t const kept = test::ReadSettingsEntries(mPreferences);
                EXPECT_EQ(kept.at(units), "data:AAAAAA==") << label;
                EXPECT_EQ(kept.at("/UsbVendorId"), "string:0x1234") << label;
                EXPECT_THAT(NamesIn(test::Home() / L"config/Taldex"), ElementsAre(L"example.taldex.quillmark.plist"))
                    << label;
            }
        }
    }
}

// With the system's reason, whichever call failed for good; the look that fails is told as such, and not as what a
// folder that could not be made would say. No draft stays where an unlink works.
TEST_F(Settings, AChangeThatCannotBeSavedIsTold) {
    struct {
        test::Fault_t fault;
        char const* reason;
    } const cases[] = {
        {{"rename", 1, EIO, true}, "Input/output error"},
        {{"write", 1, ENOSPC, true}, "No space left on device"},
        {{"mkdir", 1, EACCES, true}, "Permission denied"},
        {{"stat", 1, EIO, true}, "Input/output error"},
    };
    for (auto const& [fault, reason] : cases) {
        test::ResetHome();
        Outcome_t outcome{};
        {
            test::FaultPlan_t const plan(test::Home() / L"config", fault);
            outcome = Quillmark(mLoad);
        }
        EXPECT_EQ(outcome.exitCode, 1) << reason;
        EXPECT_THAT(outcome.out, HasSubstr("Congratulations!")) << reason;
        EXPECT_THAT(outcome.err, HasSubstr("The settings could not be saved in " + platform::ToNative(mPreferences) +
                                           " (" + reason + "), so the next run does not know them."))
            << fault.kind;
        EXPECT_EQ(OutlineOf(mOut / L"POI.VPI"), "a: p") << fault.kind;
        std::wstring const folder = test::Home() / L"config/Taldex";
        EXPECT_THAT(fs::exists(folder) ? NamesIn(folder) : std::vector<std::wstring>(),
                    testing::Each(testing::Not(testing::StartsWith(L".draft-"))))
            << fault.kind;
    }
}

// On a first run, a save that fails is made good by a later one that writes every change: the load then keeps
// everything and says nothing of it. A look that fails at a file that is not there is no file that cannot be read: the
// load saves everything, or says with the reason that it could not.
TEST_F(Settings, ALaterSaveMakesGoodAnEarlierOneOnAFirstRun) {
    std::string const units = "/RegistryRoot/Software/Taldex/Quillmark/Settings/Units";
    Arguments_t const load{L"load", mPoints.Path(), L"--to", mOut.Path(), L"--units", L"statute"};
    std::map<std::string, long> calls;
    {
        test::ResetHome();
        test::FaultPlan_t const counting(test::Home() / L"config", std::nullopt);
        ASSERT_EQ(Quillmark(load).exitCode, 0);
        calls = counting.Counts();
    }
    ASSERT_GT(calls.at("write"), 1);
    std::vector<test::Fault_t> faults = {{"write", 1, EIO}, {"rename", 1, EIO}, {"sync", 1, EIO}};
    for (long at = 1; at <= calls.at("stat"); ++at) faults.push_back({"stat", at, EIO});
    std::string const told = "Reading speeds in mph (--units statute).\n";
    for (test::Fault_t const& fault : faults) {
        std::string const label = fault.kind + ' ' + std::to_string(fault.at);
        test::ResetHome();
        Outcome_t outcome{};
        {
            test::FaultPlan_t const plan(test::Home() / L"config", fault);
            outcome = Quillmark(load);
        }
        if (fault.kind == "stat" && outcome.exitCode != 0) {
            EXPECT_EQ(outcome.err, told + "The settings could not be saved in " + platform::ToNative(mPreferences) +
                                       " (Input/output error), so the next run does not know them.\n")
                << label;
            continue;
        }
        EXPECT_EQ(outcome.exitCode, 0) << label << '\n' << outcome.err;
        EXPECT_EQ(outcome.err, told) << label;
        EXPECT_EQ(test::ReadSettingsEntries(mPreferences).at(units), "data:AAAAAA==") << label;
    }
}

// A load killed while it saves the settings leaves a draft beside them, which the next load removes even when it has
// nothing to save; a draft of a process that still runs stays.
TEST_F(Settings, ALoadRemovesTheDraftThatAKilledOneLeftBesideTheSettings) {
    std::wstring const folder = test::Home() / L"config/Taldex";
    Arguments_t const load{L"load", mPoints.Path(), L"--to", mOut.Path()};
    ASSERT_EQ(Quillmark({L"load", mPoints.Path(), L"--to", mOut.Path(), L"--units", L"statute"}).exitCode, 0);
    {
        test::FaultPlan_t const plan(folder + L'/', test::Fault_t{"write", 1, 0, false, true});
        Quillmark({L"load", mPoints.Path(), L"--to", mOut.Path(), L"--units", L"metric"});
    }
    ASSERT_THAT(NamesIn(folder), testing::Contains(testing::StartsWith(L".draft-")));
    std::wstring const own = L".draft-" + std::to_wstring(getpid()) + L"-0";
    test::WriteFile(folder + L'/' + own, "");

    test::FaultPlan_t const counting(folder + L'/', std::nullopt);
    EXPECT_EQ(Quillmark(load).exitCode, 0);
    EXPECT_EQ(counting.Counts().at("rename"), 0);  // It saved nothing.
    EXPECT_THAT(NamesIn(folder), ElementsAre(own, L"example.taldex.quillmark.plist"));
}

// A load that changes the program's three settings, with each open, read and look at the settings file and its
// drafts failing in turn, over a file that has settled and one just changed (which every use reads again): each meant
// change is stored, or the load says that the settings could not be saved or read; what it did not mean to change stays
// as it was, the settings of the maps and the program's preferences too; nothing is left beside the file; and the next
// load keeps what it meant.
TEST_F(Settings, AFailedReadLosesNothing) {
    std::string const earlier = test::SettingsFile(
        "<key>Directory</key><string>/earlier</string><key>Level</key><data>AQAAAA==</data>"
        "<key>Units</key><data>AQAAAA==</data>",
        "<key>MRUProduct</key><integer>7</integer>"
        "<key>Products</key><dict><key>7</key><dict><key>MRUScale</key><data>AAAAAAAA4D8=</data></dict></dict>");
    std::wstring const folder = test::Home() / L"config/Taldex";
    for (bool const isSettled : {true, false}) {
        auto const reset = [&] {
            test::WriteFile(mPreferences, earlier);
            fs::permissions(mPreferences, fs::perms::owner_read | fs::perms::owner_write);
            // So that the file has settled when the load starts.
            if (isSettled) std::this_thread::sleep_for(std::chrono::milliseconds(30));
        };
        reset();
        test::SettingsEntries_t const before = test::ReadSettingsEntries(mPreferences);
        ASSERT_EQ(before.size(), 6U);
        std::string const settings = "/RegistryRoot/Software/Taldex/Quillmark/Settings/";
        test::SettingsEntries_t const meant = {
            {settings + "Directory", "string:" + fs::canonical(mPoints.Path()).string()},
            {settings + "Level", "data:AAAAAA=="},
            {settings + "Units", "data:AAAAAA=="}};
        Arguments_t const load{L"load", mPoints.Path(), L"--to", mOut.Path(), L"--units", L"statute", L"--yes"};

        std::map<std::string, long> calls;
        {
            test::FaultPlan_t const counting(folder + L'/', std::nullopt);
            ASSERT_EQ(Quillmark(load).exitCode, 0);
            calls = counting.Counts();
        }
        EXPECT_EQ(test::UnmeantChanges(before, test::ReadSettingsEntries(mPreferences), meant, true), "");
        ASSERT_GE(calls.at("read"), 3);
        for (std::string const kind : {"open", "read", "stat", "fstat"}) {
            ASSERT_GT(calls.at(kind), 0) << kind;
            for (long at = 1; at <= calls.at(kind); ++at) {
                std::string const label = kind + ' ' + std::to_string(at) + (isSettled ? ", settled" : ", changed");
                reset();
                Outcome_t outcome{};
                {
                    test::FaultPlan_t const plan(folder + L'/', test::Fault_t{kind, at, EIO});
                    outcome = Quillmark(load);
                }
                bool const isWarned =
                    outcome.err.find("could not be read. This run uses the defaults") != std::string::npos;
                if (outcome.exitCode != 0) {
                    EXPECT_EQ(outcome.exitCode, 1) << label;
                    EXPECT_THAT(outcome.err, HasSubstr("The settings could not be saved in")) << label;
                }
                EXPECT_EQ(OutlineOf(mOut / L"POI.VPI"), "a: p") << label;
                bool const isWhole = outcome.exitCode == 0 && !isWarned;
                EXPECT_EQ(test::UnmeantChanges(before, test::ReadSettingsEntries(mPreferences), meant, isWhole), "")
                    << label << (isWhole ? ", told nothing" : "");
                EXPECT_THAT(NamesIn(folder), ElementsAre(L"example.taldex.quillmark.plist")) << label;
                EXPECT_EQ(fs::status(mPreferences).permissions(), fs::perms::owner_read | fs::perms::owner_write)
                    << label;

                EXPECT_EQ(Quillmark(load).exitCode, 0) << label;
                EXPECT_EQ(test::UnmeantChanges(before, test::ReadSettingsEntries(mPreferences), meant, true), "")
                    << label;
                EXPECT_THAT(NamesIn(folder), ElementsAre(L"example.taldex.quillmark.plist")) << label;
            }
        }
    }
}

// A slip in a hand edit, binary junk, a file cut in half: the load names the file and what the parser found wrong,
// uses the defaults, and leaves the file as it was, byte for byte, for its owner to mend.
TEST_F(Settings, AFileThatDoesNotParseIsToldAndLeftAsItIs) {
    std::string const whole = test::SettingsFile("<key>Directory</key><string>/earlier</string>", "");
    std::string const slip =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
        "<key>UsbVendorId</key><string>0x1234</strin>\n</dict></plist>\n";
    std::string nested = "<plist><dict><key>a</key>";
    for (int level = 0; level < 50'000; ++level) nested += "<array>";
    struct {
        char const* name;
        std::string content;
        std::string told;
    } const cases[] = {
        {"slip", slip,
         "It is not well-formed XML:\nFatal Error: \nFile Path: " + platform::ToNative(mPreferences) +
             ", line: 3, char: 39\nMessage: expected end of tag 'string'\n"},
        {"cut in half", whole.substr(0, whole.size() / 2), "It is not well-formed XML:\n"},
        {"binary", std::string("bplist00\xD1\x01\x02\x53\x61\x00\x62\x10\x01\x08\x0B\x0F\0\0\0", 21),
         "It is not well-formed XML:\n"},
        {"nested", nested, "It is not XML that we can read, or it nests deeper than 64 elements."},
        {"not a dictionary", "<plist><array/></plist>", "Its top item is not a dictionary."},
    };
    for (auto const& [name, content, told] : cases) {
        test::ResetHome();
        test::Home().Write(L"config/Taldex/example.taldex.quillmark.plist", content);
        Outcome_t const outcome =
            Quillmark({L"load", mPoints.Path(), L"--to", mOut.Path(), L"--units", L"statute", L"--yes"});
        EXPECT_EQ(outcome.exitCode, 0) << name;
        EXPECT_THAT(outcome.err, testing::StartsWith("The settings in " + platform::ToNative(mPreferences) +
                                                     " could not be read. " + told))
            << name;
        EXPECT_THAT(outcome.err, HasSubstr("\nThis run uses the defaults and keeps no settings.\n")) << name;
        EXPECT_EQ(OutlineOf(mOut / L"POI.VPI"), "a: p") << name;
        EXPECT_EQ(test::ReadText(mPreferences), content) << name;
        EXPECT_THAT(NamesIn(test::Home() / L"config/Taldex"), ElementsAre(L"example.taldex.quillmark.plist")) << name;
    }
}

TEST_F(Faults, EntitiesExpandToLittleText) {
    auto const write = [&](int uses) {
        std::string text;
        for (int use = 0; use < uses; ++use) text += "&e;";
        mPoints.Write(L"b.gpx", "<?xml version='1.0'?><!DOCTYPE gpx [<!ENTITY e '" + std::string(100'000, 'x') +
                                    "'>]><gpx version='1.1' creator='t' xmlns='http://www.topografix.com/GPX/1/1'>"
                                    "<wpt lat='1' lon='2'><name>" +
                                    text + "</name></wpt></gpx>");
    };
    // The peak of a load that expands nothing, which a build with sanitizers makes much higher.
    write(0);
    EXPECT_EQ(Quillmark({L"load", mPoints.Path(), L"--to", mOut.Path(), L"--yes"}).exitCode, 0);
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    long const basis = usage.ru_maxrss;  // In kilobytes, as the largest of all children so far.

    write(4900);  // 490 MB, were they all expanded.
    Outcome_t const outcome = Quillmark({L"load", mPoints.Path(), L"--to", mOut.Path(), L"--yes"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_THAT(outcome.err, HasSubstr("entities expand to more than 1 MiB of text"));
    EXPECT_THAT(outcome.err, HasSubstr("b.gpx is invalid"));
    EXPECT_EQ(OutlineOf(mOut / L"POI.VPI"), "a: p");
    getrusage(RUSAGE_CHILDREN, &usage);
    EXPECT_LT(usage.ru_maxrss, basis + 64 * 1024);
}

TEST_F(Faults, TheDestinationStaysOnTheVolumeAndKeepsItsMode) {
    test::TempFolder_t const elsewhere;
    std::wstring const card = mOut / L"card";
    mOut.Write(L"card/other", "");
    fs::create_directory_symlink(elsewhere.Path(), card + L"/Taldex");
    Outcome_t outcome = Quillmark({L"load", mPoints.Path(), L"--volume", card});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_THAT(elsewhere.Files(), ElementsAre());

    // A location of 16,000 components is refused before anything is made.
    std::string location;
    for (int component = 0; component < 16'000; ++component) location += "a/";
    std::wstring const gps = mOut / L"gps";
    mOut.Write(L"gps/Taldex/TaldexDevice.XML",
               "<Device xmlns='http://www.taldex.example/xmlschemas/TaldexDevice/v2'><Location dataType='CustomPOI' "
               "format='VPI0.0' direction='ToUnit' path='" +
                   location + "'/></Device>");
    outcome = Quillmark({L"load", mPoints.Path(), L"--volume", gps});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_THAT(outcome.err, HasSubstr("must give a location for CustomPOI"));
    EXPECT_FALSE(fs::exists(gps + L"/a"));

    std::wstring const file = mOut.Write(L"POI.VPI", "old");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Quillmark({L"load", mPoints.Path(), L"--to", mOut.Path()}).exitCode, 0);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(Faults, ASideFileOf4GiBIsLeftOutAndTold) {
    for (wchar_t const* name : {L"a.mp3", L"a.bmp", L"big.jpg"}) fs::resize_file(mPoints.Write(name, ""), 1ULL << 32);
    mPoints.Write(L"b.gpx",
                  "<gpx version='1.1' creator='t' xmlns='http://www.topografix.com/GPX/1/1'>"
                  "<wpt lat='1' lon='2'><name>q</name><link href='big.jpg'/></wpt></gpx>");
    Outcome_t const outcome = Quillmark({L"load", mPoints.Path(), L"--to", mOut.Path(), L"--yes"});
    EXPECT_EQ(outcome.exitCode, 0);
    for (char const* name : {"/a.mp3", "/a.bmp", "/big.jpg"}) {
        EXPECT_THAT(outcome.err, HasSubstr(name + std::string(" is 4 GiB or larger, so the points of ")));
    }
    EXPECT_EQ(OutlineOf(mOut / L"POI.VPI"), "a: p; b: q");
}

// Which of the symbol, sound, image and linked sound of the test below the file holds, as " a.bmp a.wav c.jpg d.mp3".
std::string SideFilesIn(std::wstring const& path) {
    std::string held;
    for (test::Vpi_t::Group_t const& group : test::DecodeVpi(test::ReadBytes(path)).groups) {
        if (group.name == "a" && !group.symbols.empty()) held += " a.bmp";
        if (group.name == "a" && !group.sounds.empty()) held += " a.wav";
        if (group.name == "b" && !group.Point("q").images.empty()) held += " c.jpg";
        if (group.name == "b" && !group.sounds.empty()) held += " d.mp3";
    }
    return held;
}

// A symbol, sound or image that cannot be read as the load chooses it is named and asked about, and counted at the
// end; one that fails later, as the file is written, fails the load and keeps the old file. What a load that ends well
// does not name is in its file.
void WriteSideFiles(test::TempFolder_t const& points) {
    points.Write(L"a.bmp",
                 test::Hex("'BM' 3a 00 00 00 00*4 36 00 00 00  28 00 00 00 01 00 00 00 01 00 00 00 01 00 18 00"
                           "00*24 01 02 03 00"));
    points.Write(L"a.wav", test::Hex("'RIFF' 26 00 00 00 'WAVEfmt ' 10 00 00 00 01 00 01 00 44 ac 00 00 88 58 01 00"
                                     "02 00 10 00 'data' 02 00 00 00 34 12"));
    points.Write(L"c.jpg", "J");
    points.Write(L"d.mp3", "M");
    points.Write(L"b.gpx",
                 "<gpx version='1.1' creator='t' xmlns='http://www.topografix.com/GPX/1/1'>"
                 "<wpt lat='1' lon='2'><name>q</name><link href='c.jpg'/></wpt>"
                 "<wpt lat='1' lon='2'><name>r</name><link href='d.mp3'/></wpt></gpx>");
}

TEST_F(Faults, ASideFileThatCannotBeReadIsToldOrFailsTheLoad) {
    WriteSideFiles(mPoints);
    Arguments_t const load{L"load", mPoints.Path(), L"--to", mOut.Path(), L"--yes"};
    std::wstring const vpi = mOut / L"POI.VPI";
    std::string const all = " a.bmp a.wav c.jpg d.mp3";
    ASSERT_EQ(Quillmark(load).exitCode, 0);
    ASSERT_EQ(SideFilesIn(vpi), all);

    for (std::string const name : {"a.bmp", "a.wav", "c.jpg", "d.mp3"}) {
        std::wstring const file = mPoints / platform::FromNative(name);
        std::string const path = platform::ToNative(file);
        std::map<std::string, long> counts;
        {
            test::FaultPlan_t const counting(file, std::nullopt);
            Quillmark(load);
            counts = counting.Counts();
        }
        for (char const* kind : {"open", "read"}) {
            ASSERT_GT(counts[kind], 0) << name << ' ' << kind;
            for (long at = 1; at <= counts[kind]; ++at) {
                std::string const label = name + ", " + kind + ' ' + std::to_string(at);
                mOut.Write(L"POI.VPI", "old");
                Outcome_t outcome{};
                {
                    test::FaultPlan_t const plan(file, test::Fault_t{kind, at, EIO});
                    outcome = Quillmark(load);
                }
                if (outcome.exitCode != 0) {
                    EXPECT_EQ(outcome.exitCode, 1) << label;
                    EXPECT_THAT(outcome.err, HasSubstr("The file " + path +
                                                       " (Input/output error) could be read when it was chosen, but "
                                                       "not when the VPI file was written. Nothing was delivered."))
                        << label;
                    EXPECT_EQ(test::ReadText(vpi), "old") << label;
                } else if (outcome.err.find(path) != std::string::npos) {
                    EXPECT_THAT(outcome.err, HasSubstr("The file " + path +
                                                       " (Input/output error) cannot be read, so the points of "))
                        << label;
                    EXPECT_THAT(outcome.out, HasSubstr("Left out, as you agreed: 1 symbol, sound or image file."))
                        << label;
                    std::string rest = all;
                    rest.erase(rest.find(' ' + name), name.size() + 1);
                    EXPECT_EQ(SideFilesIn(vpi), rest) << label;
                } else {
                    EXPECT_EQ(SideFilesIn(vpi), all) << label;  // It was read again, and then it could be.
                }
            }
        }
    }
}

// Whatever a load refuses or leaves out, it names with the reason: the system's, where the system refused.
TEST_F(Faults, EachRefusalNamesWhatAndWhy) {
    std::string const points = platform::ToNative(mPoints.Path());
    std::string const out = platform::ToNative(mOut.Path());
    std::wstring const card = mOut / L"card";
    test::TempFolder_t const receiver;  // A volume whose description is spelt in another case.
    receiver.Write(L"taldex/taldexdevice.xml", "<Device/>");
    test::TempFolder_t const described;  // One whose file is spelt in another case than its default location.
    described.Write(L"Taldex/TaldexDevice.XML",
                    "<Device xmlns='http://www.taldex.example/xmlschemas/TaldexDevice/v2'><Location "
                    "dataType='CustomPOI' format='VPI0.0' direction='ToUnit'/></Device>");
    described.Write(L"Taldex/POI.VPI", "old");
    std::string const gpx =
        "<gpx version='1.1' creator='t' xmlns='http://www.topografix.com/GPX/1/1' "
        "xmlns:x='http://www.taldex.example/xmlschemas/GpxExtensions/v3'>";
    auto const near = [&](char const* name, char const* proximity) {
        return std::string("<wpt lat='1' lon='2'><name>") + name +
               "</name><extensions><x:WaypointExtension><x:Proximity>" + proximity +
               "</x:Proximity></x:WaypointExtension></extensions></wpt>";
    };
    // A run-length compressed 8-bit picture of 2 by 2 pixels with two colours.
    test::Bytes_t const compressed = test::Hex(
        "'BM' 46 00 00 00 00 00 00 00 3e 00 00 00  28 00 00 00 02 00 00 00 02 00 00 00 01 00 08 00 01 00 00 00"
        "08 00 00 00 00*8 02 00 00 00 00 00 00 00  00 00 00 00 ff ff ff 00  02 01 00 00 02 01 00 01");
    Arguments_t const load{L"load", mPoints.Path(), L"--to", mOut.Path(), L"--yes"};
    std::wstring const ownTemporary = mTemporary / (L"taldex-" + std::to_wstring(geteuid()));
    std::string const temporary = platform::ToNative(ownTemporary);
    char const* const cannotWrite = ". Check that you may write there, that there is room, and that nothing else has";
    struct {
        char const* what;
        std::function<void()> make;
        Arguments_t arguments;
        std::optional<test::Fault_t> fault;  // On the path below.
        std::wstring faultUnder;
        int exitCode;
        std::vector<std::string> messages;
        std::string outline;  // Of what was delivered, with the detail; "old" when nothing was.
        std::function<std::string(test::Vpi_t const&)> detail = [](test::Vpi_t const&) { return ""; };
    } const cases[] = {
        {"an empty GPX file",
         [&] { mPoints.Write(L"Nothing.gpx", ""); },
         load,
         {},
         {},
         0,
         {"It is empty.\nThe file " + points + "/Nothing.gpx is invalid. Do you want to want to continue? Yes.\n",
          "Left out, as you agreed: 1 file."},
         "a: p"},
        {"a GPX file of blanks",
         [&] { mPoints.Write(L"Blank.gpx", "\n\n  "); },
         load,
         {},
         {},
         0,
         {"It is not well-formed XML:\nFatal Error: \nFile Path: " + points + "/Blank.gpx, line: 3, char: 3\n",
          "\nThe file " + points + "/Blank.gpx is invalid. Do you want to want to continue? Yes.\n"},
         "a: p"},
        {"a CSV file that the system refuses",
         [&] { mPoints.Write(L"good.csv", "1,2,g"); },
         load,
         test::Fault_t{"open", 1, EACCES, true},
         mPoints / L"a.csv",
         0,
         {"There was an error reading the file " + points +
              "/a.csv (Permission denied). Either correct the problem or delete the file and try again.\n"
              "Do you want to continue? Yes.",
          "Left out, as you agreed: 1 file."},
         "good: g"},
        {"a GPX file that the system refuses",
         [&] { mPoints.Write(L"b.gpx", gpx + near("q", "9") + "</gpx>"); },
         load,
         test::Fault_t{"open", 1, EACCES, true},
         mPoints / L"b.gpx",
         0,
         {"There was an error reading the file " + points + "/b.gpx (Permission denied). Either correct"},
         "a: p"},
        {"an entry that cannot be looked at",
         [&] { fs::create_symlink("a.csv", platform::ToNative(mPoints / L"l.csv")); },
         load,
         test::Fault_t{"stat", 1, EIO, true},
         mPoints / L"l.csv",
         0,
         {"The entry " + points +
              "/l.csv (Input/output error) cannot be examined (it may be a broken link), so it "
              "is left out.\nDo you want to continue? Yes.",
          "Left out, as you agreed: 1 file."},
         "a: p"},
        {"a point file whose size cannot be looked at",
         [&] { mPoints.Write(L"good.csv", "1,2,g"); },
         load,
         test::Fault_t{"stat", 1, EIO},
         mPoints / L"a.csv",
         0,
         {"There was an error reading the file " + points +
              "/a.csv (Input/output error). Either correct the problem or delete the file and try again.\n"
              "Do you want to continue? Yes.",
          "Left out, as you agreed: 1 file."},
         "good: g"},
        {"a linked image in another case, in a folder that cannot be listed",
         [&] {
             mPoints.Write(L"pics/quay.jpg", "Q");
             mPoints.Write(L"b.gpx",
                           gpx + "<wpt lat='1' lon='2'><name>q</name><link href='pics/Quay.jpg'/></wpt></gpx>");
         },
         load,
         test::Fault_t{"open", 2, EIO, true},  // After the scan's listing of the folder.
         mPoints / L"pics",
         0,
         {"The folder " + points + "/pics (Input/output error) cannot be listed to look for " + points +
              "/pics/Quay.jpg, so the points of " + points +
              "/b.gpx go without it, if it is there.\nDo you want to "
              "continue? Yes.",
          "Left out, as you agreed: 1 symbol, sound or image file that could not be looked for."},
         "a: p; b: q with 0 images",
         [](test::Vpi_t const& vpi) {
             return " with " + std::to_string(vpi.groups.at(1).Point("q").images.size()) + " images";
         }},
        {"a target whose POI.VPI is a folder",
         [&] {
             fs::remove(platform::ToNative(mOut / L"POI.VPI"));
             fs::create_directory(platform::ToNative(mOut / L"POI.VPI"));
         },
         load,
         {},
         {},
         1,
         {"The file could not be written to " + out + " (Is a directory)" + cannotWrite},
         "old"},
        {"a read-only card",
         [&] { fs::create_directory(platform::ToNative(card)); },
         {L"load", mPoints.Path(), L"--volume", card},
         test::Fault_t{"mkdir", 1, EROFS, true},
         card,
         1,
         {"The file could not be written to " + platform::ToNative(card) + " (Read-only file system)" + cannotWrite},
         "old"},
        {"a volume that cannot be listed to find its description",
         [] {},
         {L"load", mPoints.Path(), L"--volume", receiver.Path()},
         test::Fault_t{"open", 1, EIO},
         receiver.Path(),
         1,
         {"The folder " + platform::ToNative(receiver.Path()) +
          " (Input/output error) cannot be read, so it is not known whether the volume describes a receiver."},
         "old"},
        {"a volume that cannot be listed to find the file's place",
         [] {},
         {L"load", mPoints.Path(), L"--volume", described.Path()},
         test::Fault_t{"listing", 1, EIO},
         described / L"Taldex",
         1,
         {"The file could not be written to " + platform::ToNative(described.Path()) + " (Input/output error)."},
         "old"},
        {"a temporary folder that cannot be made",
         [&] { fs::remove_all(platform::ToNative(ownTemporary)); },
         load,
         test::Fault_t{"mkdir", 1, EIO},
         mTemporary.Path(),
         1,
         {"No temporary file can be made in " + temporary + ": " + temporary +
          " (Input/output error) cannot be made or looked at. Set TMPDIR to another folder."},
         "old"},
        {"a temporary file that the disk cannot write",
         [] {},
         load,
         test::Fault_t{"write", 1, EIO},
         ownTemporary,
         1,
         {"There was a problem writing the output file", " (Input/output error) could not be written. Set TMPDIR"},
         "old"},
        {"a temporary file on a full disk",
         [] {},
         load,
         test::Fault_t{"write", 1, ENOSPC},
         ownTemporary,
         1,
         {"There was a problem writing the output file",
          " (No space left on device) could not be written. Make room in " + temporary + ", or set TMPDIR"},
         "old"},
        {"a compressed bitmap",
         [&] { mPoints.Write(L"a.bmp", compressed); },
         load,
         {},
         {},
         0,
         {"The symbol " + points + "/a.bmp cannot be used, as it is compressed: save it as an uncompressed BMP. " +
              "The points of " + points + "/a.csv go without it.\nDo you want to continue? Yes.",
          "Left out, as you agreed: 1 symbol, sound or image file."},
         "a: p without a symbol record",
         [](test::Vpi_t const& vpi) { return vpi.groups.at(0).symbols.empty() ? " without a symbol record" : ""; }},
        {"proximities that no alert can have",
         [&] { mPoints.Write(L"b.gpx", gpx + near("w", "-5") + near("v", "70000") + near("u", "250") + "</gpx>"); },
         load,
         {},
         {},
         0,
         {"The waypoint \"w\" of " + points +
              "/b.gpx has the proximity -5, but an alert's distance is from 0 to 65,535 m. It is loaded as if it had "
              "no proximity.\n",
          "The waypoint \"v\" of " + points + "/b.gpx has the proximity 70000, but an alert's"},
         "a: p; b: w v u; alerts: none none 250 m",
         [](test::Vpi_t const& vpi) {
             std::string alerts = "; alerts:";
             for (char const* name : {"w", "v", "u"}) {
                 auto const& alert = vpi.groups.at(1).Point(name).alert;
                 alerts += alert ? ' ' + std::to_string(alert->metres) + " m" : " none";
             }
             return alerts;
         }},
        {"an unknown command",
         [] {},
         {L"frobnicate"},
         {},
         {},
         2,
         {"There is no command frobnicate. The commands are load and remove.\nRun with --help"},
         "old"},
        {"a manual load that nobody can answer",
         [] {},
         {L"load", mPoints.Path(), L"--to", mOut.Path(), L"--manual"},
         {},
         {},
         1,
         {"a.csv: no alert > \nNobody could be asked about the alerts: there is no terminal"},
         "old"},
    };
    for (auto const& [what, make, arguments, fault, faultUnder, exitCode, messages, outline, detail] : cases) {
        SCOPED_TRACE(what);
        for (test::TempFolder_t const* folder : {&mPoints, &mOut}) {
            fs::remove_all(platform::ToNative(folder->Path()));
            fs::create_directory(platform::ToNative(folder->Path()));
        }
        mPoints.Write(L"a.csv", "1,2,p");
        mOut.Write(L"POI.VPI", "old");
        make();
        Outcome_t outcome{};
        {
            std::optional<test::FaultPlan_t> plan;
            if (fault) plan.emplace(faultUnder, fault);
            outcome = Quillmark(arguments);
        }
        EXPECT_EQ(outcome.exitCode, exitCode) << outcome.err;
        for (std::string const& message : messages) EXPECT_THAT(outcome.out + outcome.err, HasSubstr(message));
        EXPECT_EQ(outcome.err.find("Unexpected error"), std::string::npos);
        if (outline == "old") {  // Or the folder in its place, as it was.
            if (!fs::is_directory(platform::ToNative(mOut / L"POI.VPI"))) {
                EXPECT_EQ(test::ReadText(mOut / L"POI.VPI"), "old");
            }
            EXPECT_THAT(mOut.Files(), testing::Each(L"POI.VPI"));
            continue;
        }
        test::Vpi_t const vpi = test::DecodeVpi(test::ReadBytes(mOut / L"POI.VPI"));
        EXPECT_EQ(vpi.Outline() + detail(vpi), outline);
    }
}

// The built file that cannot be looked at is neither missing nor empty, whatever it goes to: the load names it with the
// reason and keeps what was there. The temporary folder's own trouble is told as such.
TEST_F(Faults, AFileToDeliverThatCannotBeLookedAtIsTold) {
    std::string const temporary = platform::ToNative(mTemporary.Path()) + "/taldex-" + std::to_string(geteuid());
    test::Receiver_t receiver;
    test::UsbRig_t rig;
    rig.Plug(receiver);
    Arguments_t const targets[] = {
        {L"load", mPoints.Path(), L"--to", mOut.Path(), L"--yes"},
        {L"load", mPoints.Path(), L"--usb", L"--yes"},
    };
    for (Arguments_t const& arguments : targets) {
        SCOPED_TRACE(platform::ToNative(arguments.at(2)));
        mOut.Write(L"POI.VPI", "old");
        Outcome_t outcome{};
        {
            test::FaultPlan_t const plan(platform::FromNative(temporary + '/'), test::Fault_t{"stat", 1, EIO, true});
            outcome = Quillmark(arguments);
        }
        EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
        EXPECT_THAT(outcome.err, HasSubstr("There was an error with " + temporary + '/'));
        EXPECT_THAT(outcome.err, HasSubstr(" (Input/output error), so nothing was delivered.\n"));
        EXPECT_EQ(test::ReadText(mOut / L"POI.VPI"), "old");
        EXPECT_FALSE(receiver.Regions().contains(46));
    }

    fs::remove_all(temporary);
    test::WriteFile(platform::FromNative(temporary), "no folder");
    Outcome_t const outcome = Quillmark(targets[0]);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_THAT(outcome.err, HasSubstr("No temporary file can be made in " + temporary + ", which must be a folder"));
}

// Each file call in the input folder fails in turn, once or from then on, with the system's reason, or kills the
// program, or moves only half its bytes. Whatever fails is told as what it is, with that reason: no file is told of
// that is not there, and nothing fails as something else. The load holds everything, or names what it leaves out and
// counts it, or fails and keeps the old file.
TEST_F(Faults, EachFailedCallInTheFolderIsToldAsWhatItIs) {
    WriteSideFiles(mPoints);
    mPoints.Write(L"pics/quay.jpg", "Q");
    mPoints.Write(L"Food/fish.csv", "3,4,f");
    mPoints.Write(L"e.gpx",
                  "<gpx version='1.1' creator='t' xmlns='http://www.topografix.com/GPX/1/1'>"
                  "<wpt lat='1' lon='2'><name>s</name><link href='pics/quay.jpg'/></wpt></gpx>");
    Arguments_t const load{L"load", mPoints.Path(), L"--to", mOut.Path(), L"--yes"};
    std::wstring const vpi = mOut / L"POI.VPI";
    std::map<std::string, long> counts;
    {
        test::FaultPlan_t const counting(mPoints.Path(), std::nullopt);
        ASSERT_EQ(Quillmark(load).exitCode, 0);
        counts = counting.Counts();
    }
    std::string const outline = OutlineOf(vpi);
    ASSERT_EQ(outline, "a: p; b: q r; e: s; Food: f");
    std::string const all = SideFilesIn(vpi);
    ASSERT_EQ(all, " a.bmp a.wav c.jpg d.mp3");
    auto const images = [&] {
        std::size_t count = 0;
        for (test::Vpi_t::Group_t const& group : test::DecodeVpi(test::ReadBytes(vpi)).groups) {
            if (group.name == "e") count += group.Point("s").images.size();
        }
        return count;
    };
    ASSERT_EQ(images(), 1U);
    std::string const points = platform::ToNative(mPoints.Path());

    std::vector<test::Fault_t> faults;
    for (auto const& [kind, count] : counts) {
        for (long at = 1; at <= count; ++at) {
            faults.push_back({kind, at, EIO});
            faults.push_back({kind, at, EIO, true});
            if (kind == "open" || kind == "stat") faults.push_back({kind, at, EACCES});
            if (at % 4 == 1) faults.push_back({.kind = kind, .at = at, .kills = true});
            if (kind == "read") faults.push_back({.kind = kind, .at = at, .isShort = true});
        }
    }
    ASSERT_GT(faults.size(), 200U);
    for (test::Fault_t const& fault : faults) {
        std::string const label = fault.kind + ' ' + std::to_string(fault.at) +
                                  (fault.kills     ? " kill"
                                   : fault.isShort ? " short"
                                                   : ' ' + platform::ToNative(platform::SystemReason(fault.error))) +
                                  (fault.persists ? " on" : "");
        mOut.Write(L"POI.VPI", "old");
        Outcome_t outcome{};
        {
            test::FaultPlan_t const plan(mPoints.Path(), fault);
            outcome = Quillmark(load);
        }
        // Each line that names something of the folder gives the reason, and names only what is there.
        std::string const reason =
            fault.error == 0 ? "" : " (" + platform::ToNative(platform::SystemReason(fault.error)) + ')';
        std::istringstream lines(outcome.err);
        for (std::string line; std::getline(lines, line);) {
            if (line.find(points) == std::string::npos) continue;
            EXPECT_NE(line.find(reason), std::string::npos) << label << ": " << line;
            std::size_t const named = line.starts_with("The file ") ? line.find(" (") : std::string::npos;
            if (named != std::string::npos) {
                EXPECT_TRUE(fs::exists(line.substr(9, named - 9))) << label << ": " << line;
            }
        }
        EXPECT_EQ(outcome.err.find("(No such file or directory)"), std::string::npos) << label;

        if (fault.kills || outcome.exitCode != 0) {
            EXPECT_EQ(outcome.exitCode, fault.kills ? -SIGKILL : 1) << label;
            if (!fault.kills) {
                EXPECT_NE(outcome.err.substr(outcome.err.starts_with(cReading) ? sizeof cReading - 1 : 0), "") << label;
            }
            EXPECT_EQ(test::ReadText(vpi), "old") << label;
            EXPECT_THAT(mOut.Files(), ElementsAre(L"POI.VPI")) << label;
        } else if (outcome.out.find("Left out, as you agreed") == std::string::npos) {
            EXPECT_EQ(OutlineOf(vpi), outline) << label << '\n' << outcome.err;
            EXPECT_EQ(SideFilesIn(vpi), all) << label << '\n' << outcome.err;
            EXPECT_EQ(images(), 1U) << label << '\n' << outcome.err;
        } else {
            EXPECT_FALSE(fault.isShort) << label << ": a short read is no failure";
            // What is not in the file is named, or the file of its points is.
            std::string const held = SideFilesIn(vpi) + (images() == 0 ? "" : " pics/quay.jpg");
            auto const named = [&](char const* name) {
                return outcome.err.find(platform::ToNative(mPoints / platform::FromNative(name))) != std::string::npos;
            };
            std::pair<char const*, char const*> const sideFiles[] = {{"a.bmp", "a.csv"},
                                                                     {"a.wav", "a.csv"},
                                                                     {"c.jpg", "b.gpx"},
                                                                     {"d.mp3", "b.gpx"},
                                                                     {"pics/quay.jpg", "e.gpx"}};
            for (auto const& [name, pointFile] : sideFiles) {
                EXPECT_TRUE(held.find(name) != std::string::npos || named(name) || named(pointFile))
                    << label << ": " << name << '\n'
                    << outcome.err;
            }
        }
    }
}

// A sub-folder that could not be listed counts as left out only while it may have held point files: one seen later to
// hold none, as a folder of pictures whose picture was delivered, does not; one that still cannot be listed does.
TEST_F(Faults, ASubFolderIsCountedAsLeftOutOnlyWhenItMayHaveHeldPoints) {
    mPoints.Write(L"pics/quay.jpg", "Q");
    mPoints.Write(L"e.gpx",
                  "<gpx version='1.1' creator='t' xmlns='http://www.topografix.com/GPX/1/1'>"
                  "<wpt lat='1' lon='2'><name>s</name><link href='pics/quay.jpg'/></wpt></gpx>");
    mPoints.Write(L"Food/fish.csv", "3,4,f");
    struct {
        wchar_t const* folder;
        bool persists;
        std::string outline;
        char const* leftOut;
    } const cases[] = {
        {L"pics", false, "a: p; e: s; Food: f with 1 image", ""},
        {L"pics", true, "a: p; e: s; Food: f with 1 image", "Left out, as you agreed: 1 folder.\n"},
        {L"Food", false, "a: p; e: s with 1 image", "Left out, as you agreed: 1 folder.\n"},
    };
    for (auto const& [folder, persists, outline, leftOut] : cases) {
        std::wstring const path = mPoints / folder;
        SCOPED_TRACE(platform::ToNative(path) + (persists ? " on" : ""));
        Outcome_t outcome{};
        {
            test::FaultPlan_t const plan(path, test::Fault_t{"listing", 1, EIO, persists});
            outcome = Quillmark({L"load", mPoints.Path(), L"--to", mOut.Path(), L"--yes"});
        }
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_THAT(outcome.err, HasSubstr("The folder " + platform::ToNative(path) +
                                           " (Input/output error) cannot be read, so it is left out.\n"));
        test::Vpi_t const vpi = test::DecodeVpi(test::ReadBytes(mOut / L"POI.VPI"));
        std::size_t const count = vpi.groups.at(1).Point("s").images.size();
        EXPECT_EQ(vpi.Outline() + " with " + std::to_string(count) + (count == 1 ? " image" : " images"), outline);
        EXPECT_THAT(outcome.out, testing::EndsWith(std::string("Points of Interest to ") +
                                                   platform::ToNative(mOut.Path()) + ".\n" + leftOut));
    }
}

// The folder is looked at, then listed: whatever fails, the folder is named with the system's reason.
TEST_F(Faults, AFolderThatCannotBeListedIsTold) {
    mPoints.Write(L"file.csv", "1,2,p");
    struct {
        char const* what;
        std::wstring folder;
        std::optional<test::Fault_t> fault;
        char const* reason;
    } const cases[] = {
        {"missing", mPoints / L"missing", {}, "No such file or directory"},
        {"a file", mPoints / L"file.csv", {}, "Not a directory"},
        {"refused", mPoints.Path(), test::Fault_t{"open", 1, EACCES}, "Permission denied"},
        {"failing as it is looked at", mPoints.Path(), test::Fault_t{"open", 1, EIO}, "Input/output error"},
        {"failing as it is opened", mPoints.Path(), test::Fault_t{"open", 2, EIO}, "Input/output error"},
        {"failing as it is listed", mPoints.Path(), test::Fault_t{"listing", 1, EIO}, "Input/output error"},
    };
    for (auto const& [what, folder, fault, reason] : cases) {
        Outcome_t outcome{};
        {
            std::optional<test::FaultPlan_t> plan;
            if (fault) plan.emplace(mPoints.Path(), fault);
            outcome = Quillmark({L"load", folder, L"--to", mOut.Path()});
        }
        EXPECT_EQ(outcome.exitCode, 1) << what;
        EXPECT_EQ(outcome.err, "The folder " + platform::ToNative(folder) + " (" + reason +
                                   ") cannot be read. Check its name and your permissions.\n")
            << what;
    }
}

TEST_F(Faults, MessagesShowNoControlCharacter) {
    mPoints.Write(L"\x1B[2J\u009B.gpx", "<kml/>");
    Outcome_t const outcome = Quillmark({L"load", mPoints.Path(), L"--to", mOut.Path(), L"--yes"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_THAT(outcome.err, HasSubstr("/?[2J?.gpx is invalid"));
    EXPECT_EQ(outcome.err.find('\x1B'), std::string::npos);
    EXPECT_EQ(outcome.err.find("\xC2\x9B"), std::string::npos);

    Outcome_t const wrong = Quillmark({L"load", mPoints.Path(), L"--to", mOut.Path(), L"--units", L"\x1B[2Jfurlongs"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_THAT(wrong.err, testing::StartsWith("--units: ?[2Jfurlongs not in {"));
}

TEST_F(Faults, AProgressLineIsShownOnlyOnATerminal) {
    fs::resize_file(mPoints.Write(L"a.mp3", ""), 3'000'000);
    Arguments_t const load{L"load", mPoints.Path(), L"--to", mOut.Path()};
    Outcome_t const shown = Process_t(load, Process_t::Input_t::Pipe, {}, Process_t::Input_t::Terminal).Finish();
    EXPECT_EQ(shown.exitCode, 0);
    for (char const* text : {"\rReading files: 1 of 1\x1B[K", "\rWriting the file\x1B[K",
                             "\rCopying: 100% (2.86 MB of 2.86 MB)\x1B[K\r\x1B[K"}) {
        EXPECT_THAT(shown.err, HasSubstr(text));
    }
    EXPECT_EQ(Quillmark(load).err, cReading);
}

TEST(ProgressOnUsb, ShowsTheErasingAndTheBytesSent) {
    test::Receiver_t receiver;
    test::UsbRig_t rig;
    rig.Plug(receiver);
    Outcome_t const outcome = Process_t({L"load", platform::FromNative(EXAMPLE), L"--usb"}, Process_t::Input_t::Pipe,
                                        {}, Process_t::Input_t::Terminal)
                                  .Finish();
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_THAT(outcome.err, HasSubstr("\rErasing the receiver's memory\x1B[K\rSending: 0% (0 KB of "));
    EXPECT_THAT(outcome.err, testing::ContainsRegex("\rSending: 100% \\([0-9]+ KB of [0-9]+ KB\\)"));
}

}  // namespace
}  // namespace app
