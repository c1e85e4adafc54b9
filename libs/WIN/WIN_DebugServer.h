#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "GLO_NonCopyable.h"
#include "Platform_File.h"

namespace win {

// A text log with a time stamp on each line. Its file is opened by the first write while enabled, which begins with
// the banner of this run. It never raises: what cannot be written is dropped.
class DebugServer_t : glo::NonCopyable_t {
public:
    DebugServer_t();  // The main log, enabled by the setting "ShowDebug".
    DebugServer_t(std::wstring path, bool isEnabled);
    virtual ~DebugServer_t();

    bool IsEnabled() const { return mIsEnabled; }
    void Enable(bool isEnabled) { mIsEnabled = isEnabled; }

    void PrintStr(std::string_view text);  // A text with a newline in it ends the line.

    template <class T>
    void PrintData(T number) {
        if (mIsEnabled) PrintStr(std::to_string(static_cast<std::int64_t>(number)));
    }

    DebugServer_t& operator<<(std::string_view text);
    DebugServer_t& operator<<(std::wstring_view text);  // As UTF-8.

protected:
    virtual void PrintTime();

private:
    void PrintNewRun();
    void EndLine();

    bool mIsEnabled;
    std::wstring mPath;
    platform::File_t mFile;
    std::string mLine;  // Empty until it has its time stamp.
    bool mIsNewRunPending = true;
};

// The main log, to which every error writes its line.
DebugServer_t& DebugServer();

// Logs/Taldex/PRODUCT+SUFFIX.log in the user's state folder. The folder is created.
std::wstring DebugFilePath(std::wstring const& suffix);

}  // namespace win
