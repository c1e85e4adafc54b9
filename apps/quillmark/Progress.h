#pragma once

#include <chrono>

#include "POI_Progress.h"

namespace app {

// One line on standard error that redraws itself with the phase and how far it has come, as long as standard error
// is a terminal; elsewhere it shows nothing, so that scripts and logs see only the messages.
class ProgressLine_t final : public poi::Progress_t {
public:
    ProgressLine_t();
    ~ProgressLine_t() override;

private:
    void Update() const override;

    bool mIsShown;
    mutable poi::Phase_t mDrawnPhase = poi::Phase_t::None;
    mutable std::chrono::steady_clock::time_point mDrawnAt;
};

// Clears the line, if it is shown, so that a message begins at the left.
void ClearProgressLine();

}  // namespace app
