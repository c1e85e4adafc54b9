#pragma once

#include "GLO_NonCopyable.h"
#include "GLO_Saver.h"
#include "JNL_Journal.h"

inline namespace not_libm {
namespace jnl {

// The base of whatever records its changes in a journal. It owns no journal: each must outlive its attachment.
class Database_t : glo::NonCopyable_t {
public:
    // Records into another journal for a scope, or with null into none.
    class Saver_t {
    public:
        Saver_t(Database_t& database, Journal_t* journal) : mFormer(database.mRecording) {
            database.record_to(journal);
        }

    private:
        utl::Saver_t<Journal_t*> mFormer;
    };

    virtual ~Database_t() = default;

    Database_t& record_to(Journal_t* journal);
    Journal_t* RecordingJournal() const { return mRecording; }

    // Undoes the journal's newest transaction. If another journal is recording, it gets what would redo it.
    void playback_from(Journal_t& journal);

protected:
    bool IsPlayingBack() const { return mPlayback != nullptr; }

private:
    Journal_t* mRecording = nullptr;
    Journal_t* mPlayback = nullptr;
};

}  // namespace jnl
}  // namespace not_libm
