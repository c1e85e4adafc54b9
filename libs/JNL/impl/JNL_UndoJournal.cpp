#include "JNL_UndoJournal.h"

inline namespace not_libm {
namespace jnl {

UndoJournal_t::UndoJournal_t(Database_t& database, JournalOwner_t* owner)
    : Journal_t(owner), mDatabase(database), mOuter(database.RecordingJournal()) {
    mDatabase.record_to(this);
}

UndoJournal_t::~UndoJournal_t() {
    mDatabase.record_to(mOuter);
    if (!mOuter) return;
    try {
        compress();
        mOuter->copy(*this);
    } catch (...) {  // The changes stand, but can no longer be undone.
    }
}

void UndoJournal_t::rollback() {
    if (!transaction_in_progress()) return;
    Database_t::Saver_t const unrecorded(mDatabase, nullptr);
    mDatabase.playback_from(*this);
}

}  // namespace jnl
}  // namespace not_libm
