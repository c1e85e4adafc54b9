/*
 * Keeps the observer set unchanged while a notification runs: additions and removals made
 * meanwhile wait in two pending sets, which EndNotification applies.
 */
#include "VDB_Broadcaster.h"

#include "GLO_Assert.h"

namespace vdb {

void Broadcaster_t::AddObserver(Observer_t& observer) {
    (mIsNotifying ? mPendingAdditions : mObservers).insert(&observer);
}

void Broadcaster_t::RemoveObserver(Observer_t& observer) {
    if (mIsNotifying) {
        mPendingRemovals.insert(&observer);
    } else {
        mObservers.erase(&observer);
    }
}

void Broadcaster_t::StartNotification() {
    // Notifications do not nest: a second start before EndNotification fails here.
    glo::Assert(!mIsNotifying);
    mIsNotifying = true;
    mPendingAdditions.clear();
    mPendingRemovals.clear();
}

void Broadcaster_t::EndNotification() {
    mIsNotifying = false;
    mObservers.merge(mPendingAdditions);
    for (Observer_t* const observer : mPendingRemovals) mObservers.erase(observer);
}

}  // namespace vdb
