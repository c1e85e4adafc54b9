/*
 * Moves the process into a temporary home with a fixed language and time zone, so that results do
 * not depend on the user's settings. Home builds it on the first call, ResetHome clears the XDG
 * folders in it, and ScopedEnv_t changes single variables for a while.
 */
#include "Test_Home.h"

#include <cstdlib>
#include <ctime>
#include <utility>

#include "Platform_Encoding.h"
#include "Platform_FileSystem.h"

namespace test {
namespace {

constexpr std::pair<char const*, wchar_t const*> cXdgFolders[] = {
    {"XDG_CONFIG_HOME", L"config"},        {"XDG_STATE_HOME", L"state"},      {"XDG_DATA_HOME", L"data"},
    {"XDG_CONFIG_DIRS", L"shared-config"}, {"XDG_DATA_DIRS", L"shared-data"},
};

void SetVariable(char const* name, char const* value) {
    if (value) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
    // Makes a changed TZ count for the C time functions at once.
    tzset();
}

struct Home_t : TempFolder_t {
    Home_t() {
        // The base class has already made the home in the former temporary folder; TMPDIR moves
        // only after that.
        platform::MakeFolder(*this / L"tmp");
        SetVariable("HOME", platform::ToNative(Path()).c_str());
        SetVariable("TMPDIR", platform::ToNative(*this / L"tmp").c_str());
        for (auto const& [name, folder] : cXdgFolders) SetVariable(name, platform::ToNative(*this / folder).c_str());
        for (char const* name :
             {"LANGUAGE", "LC_ALL", "LC_COLLATE", "LC_MEASUREMENT", "LC_MESSAGES", "LC_TIME", "QUILLMARK_RESOURCES"}) {
            // Set variables of the LC family would take precedence over LANG.
            SetVariable(name, nullptr);
        }
        SetVariable("LANG", "C");
        SetVariable("TZ", "UTC");
    }
};

}  // namespace

TempFolder_t const& Home() {
    static Home_t const home;
    return home;
}

void ResetHome() {
    for (auto const& [name, folder] : cXdgFolders) platform::Remove(Home() / folder);
}

ScopedEnv_t::ScopedEnv_t(std::string name, char const* value) : mName(std::move(name)) {
    // Copied before the change, since setenv may invalidate the pointer from getenv.
    if (char const* former = std::getenv(mName.c_str())) mFormerValue = former;
    SetVariable(mName.c_str(), value);
}

ScopedEnv_t::ScopedEnv_t(std::string name, std::wstring const& value)
    : ScopedEnv_t(std::move(name), platform::ToNative(value).c_str()) {}

ScopedEnv_t::~ScopedEnv_t() {
    // A variable that was not set before is removed again; one that was empty becomes empty again.
    SetVariable(mName.c_str(), mFormerValue ? mFormerValue->c_str() : nullptr);
}

}  // namespace test
