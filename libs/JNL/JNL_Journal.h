// A journal is a series of transactions: a start marker, the actions, and a completion marker once it is complete.
// It is played backwards, so it is the completion marker that starts a playback and the start marker that stops it.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "GLO_NonCopyable.h"

// <math.h> has a global function jnl(), so the namespace must lie one level down. Users still write jnl::Journal_t.
inline namespace not_libm {
namespace jnl {

// A change that can be undone.
class Action_t {
public:
    virtual ~Action_t() = default;

    virtual void Undo() const = 0;
    virtual bool StartPlayback() const { return false; }
    virtual bool StopPlayback() const { return false; }
    virtual std::unique_ptr<Action_t> Clone() const = 0;
};

class Journal_t;

class JournalOwner_t {
public:
    virtual ~JournalOwner_t() = default;

    virtual void JournalChanged(Journal_t const& journal) = 0;  // After every push and every pop.
};

class Journal_t : glo::NonCopyable_t {
public:
    explicit Journal_t(JournalOwner_t* owner = nullptr) : mOwner(owner) {}
    virtual ~Journal_t();

    bool empty() const { return mActions.empty(); }
    std::size_t size() const { return mActions.size(); }
    bool transaction_in_progress() const { return !empty() && !mActions.back()->StartPlayback(); }

    void push(Action_t const& action);
    void pop();
    void clear();
    void copy(Journal_t const& other);  // Appends its actions.
    void compress();                    // Makes one transaction of all, by dropping every start marker but the first.

    // Undoes the newest transaction. An action that throws is gone; the older ones stay.
    void playback();

private:
    void NotifyOwner() const;

    std::vector<std::unique_ptr<Action_t>> mActions;
    JournalOwner_t* mOwner;
};

}  // namespace jnl
}  // namespace not_libm
