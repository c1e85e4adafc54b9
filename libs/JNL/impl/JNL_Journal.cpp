/*
 * Holds clones of the pushed actions with the newest at the end, where playback takes them off one
 * by one. What adds or removes through push() and pop() tells the owner after each step, not once
 * at the end.
 */
#include "JNL_Journal.h"

#include <algorithm>

#include "GLO_Assert.h"

inline namespace not_libm {
namespace jnl {

Journal_t::~Journal_t() {
    try {
        clear();
    } catch (...) {  // The owner's complaint has nowhere to go.
    }
}

void Journal_t::push(Action_t const& action) {
    mActions.push_back(action.Clone());
    NotifyOwner();
}

void Journal_t::pop() {
    glo::Assert(!empty());
    mActions.pop_back();
    NotifyOwner();
}

void Journal_t::clear() {
    while (!empty()) pop();
}

void Journal_t::copy(Journal_t const& other) {
    // Pushing onto the vector that the loop is walking could move its elements.
    glo::Assert(&other != this);
    for (auto const& action : other.mActions) push(*action);
}

void Journal_t::compress() {
    if (empty()) return;
    auto const isStart = [](auto const& action) { return action->StopPlayback(); };
    glo::Assert(isStart(mActions.front()));
    // "(a)(b)" becomes "(a)b)": a playback then runs past the inner ")" and stops only at the one
    // "(" that is left.
    mActions.erase(std::remove_if(mActions.begin() + 1, mActions.end(), isStart), mActions.end());
}

void Journal_t::playback() {
    for (bool isDone = empty(); !isDone;) {
        glo::Assert(!empty());
        // Taken out first, because pop() destroys what the vector still holds.
        std::unique_ptr<Action_t> const action = std::move(mActions.back());
        pop();
        action->Undo();
        isDone = action->StopPlayback();
    }
}

void Journal_t::NotifyOwner() const {
    if (mOwner) mOwner->JournalChanged(*this);
}

}  // namespace jnl
}  // namespace not_libm
