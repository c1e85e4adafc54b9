#pragma once

#include <string>
#include <variant>

#include "GLO_Optional.h"
#include "MAT_UnitTypes.h"

namespace app {

enum ExitCode_t { Success = 0, Failure = 1, WrongCommandLine = 2 };

// Exactly one of the three is given.
struct Target_t {
    std::wstring folder;
    std::wstring volume;
    bool isUsb = false;
    std::string receiver;  // Which one, among several on USB.
};

struct Request_t {
    bool isRemoval = false;
    Target_t target;
    std::wstring folder;
    glo::Optional_t<mat::DistUnitsTypes_t> units;
    bool isManual = false;
    bool answersYes = false;
};

// An exit code when there is nothing left to do, as after --help or a mistake.
std::variant<Request_t, ExitCode_t> ParseCommandLine(int argc, char const* const* argv);

// As --units spells them.
std::string NameOf(mat::DistUnitsTypes_t units);

}  // namespace app
