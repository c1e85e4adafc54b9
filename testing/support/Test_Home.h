#pragma once

#include <optional>
#include <string>

#include "Test_Files.h"

namespace test {

// The home folder of this process. The first call points HOME, TMPDIR and the XDG variables into it (config, state,
// data, tmp, shared-config, shared-data) and sets LANG=C and TZ=UTC. Test programs start with that call.
TempFolder_t const& Home();

// Empties the preferences, the logs and the application-support folders, as happens before each test.
void ResetHome();

// Sets or, with null, removes an environment variable for a scope.
class ScopedEnv_t {
public:
    ScopedEnv_t(std::string name, char const* value);
    ScopedEnv_t(std::string name, std::wstring const& value);
    ScopedEnv_t(ScopedEnv_t const&) = delete;
    ScopedEnv_t& operator=(ScopedEnv_t const&) = delete;
    ~ScopedEnv_t();

private:
    std::string mName;
    std::optional<std::string> mFormerValue;
};

}  // namespace test
