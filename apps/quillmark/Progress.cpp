/*
 * Draws the progress of a load as one line on standard error that overwrites itself. Update limits
 * how often it is drawn and notes in a shared flag that a line is showing. The printing functions
 * of the terminal call ClearProgressLine before they write, and the flag tells it whether there is
 * something to erase.
 */
#include "Progress.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "Platform_Encoding.h"
#include "Platform_Process.h"
#include "WIN_FileUtil.h"

namespace app {
namespace {

using poi::Phase_t;

constexpr auto cRedrawInterval = std::chrono::milliseconds(100);
// Erases from the cursor to the end of the line, so a shorter text leaves no tail of a longer one.
constexpr char cClearToEnd[] = "\x1B[K";

constinit std::atomic<bool> sIsLineShown = false;

std::wstring OfBytes(poi::Progress_t const& progress) {
    return std::to_wstring(progress.PercentComplete()) + L"% (" + win::FileSizeString(progress.Completed()) + L" of " +
           win::FileSizeString(progress.Total()) + L')';
}

std::wstring TextOf(poi::Progress_t const& progress) {
    switch (progress.Phase()) {
        case Phase_t::None: return {};
        case Phase_t::Reading:
            return L"Reading files: " + std::to_wstring(progress.Completed()) + L" of " +
                   std::to_wstring(progress.Total());
        case Phase_t::Writing: return L"Writing the file";
        case Phase_t::Copying: return L"Copying: " + OfBytes(progress);
        case Phase_t::Erasing: return L"Erasing the receiver's memory";
        case Phase_t::Sending: return L"Sending: " + OfBytes(progress);
    }
    return {};
}

}  // namespace

ProgressLine_t::ProgressLine_t() : mIsShown(platform::IsErrorOutputATerminal()) {}

ProgressLine_t::~ProgressLine_t() {
    ClearProgressLine();
}

void ProgressLine_t::Update() const {
    if (!mIsShown) return;
    auto const now = std::chrono::steady_clock::now();
    // A new phase and the final count are drawn at once; without these exceptions the line could
    // stop short at, say, 97%.
    bool const isNews = Phase() != mDrawnPhase || Completed() == Total() || now - mDrawnAt >= cRedrawInterval;
    if (!isNews) return;
    mDrawnPhase = Phase();
    mDrawnAt = now;
    std::string const line = '\r' + platform::ToNative(TextOf(*this)) + cClearToEnd;
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    sIsLineShown = true;
}

void ClearProgressLine() {
    // The exchange reads and resets the flag in one step, so a second call in a row writes
    // nothing.
    if (!sIsLineShown.exchange(false)) return;
    std::fputs("\r", stderr);
    std::fputs(cClearToEnd, stderr);
    std::fflush(stderr);
}

}  // namespace app
