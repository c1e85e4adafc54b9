// Fails a chosen file call of the programs that a test starts, as a full or failing disk would.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Test_Files.h"
#include "Test_Home.h"

namespace test {

// The kinds of call: "open" (of files, folders and streams), "read", "write", "sync", "rename", "remove", "mkdir",
// "stat" (a look at a path: stat, lstat, fstatat, statx), "fstat" (a look at an opened file), "listing" (each
// entry read from an opened folder) and "close" (which closes the file all the same).
struct Fault_t {
    std::string kind;
    long at = 0;  // The first call is 1.
    int error = 0;
    bool persists = false;  // Every later call fails too.
    bool kills = false;     // The program is killed at that call instead.
    bool isShort = false;   // A "read" or "write" moves only half its bytes instead, and does not fail.
};

// While it lives, a program started from this process counts its calls on paths below `under` (and on what it opened
// there), and the planned call, if any, fails with its errno.
class FaultPlan_t {
public:
    FaultPlan_t(std::wstring const& under, std::optional<Fault_t> const& fault);

    // The calls that the last program to end made, by kind.
    std::map<std::string, long> Counts() const;

private:
    std::wstring mCounts;
    std::vector<std::unique_ptr<ScopedEnv_t>> mVariables;
};

}  // namespace test
