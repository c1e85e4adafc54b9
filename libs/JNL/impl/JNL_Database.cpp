#include "JNL_Database.h"

#include "GLO_Assert.h"

inline namespace not_libm {
namespace jnl {

Database_t& Database_t::record_to(Journal_t* journal) {
    mRecording = journal;
    return *this;
}

void Database_t::playback_from(Journal_t& journal) {
    glo::Assert(&journal != mRecording);  // It would undo its own undoing for ever.
    utl::Saver_t const former(mPlayback);
    mPlayback = &journal;
    journal.playback();
}

}  // namespace jnl
}  // namespace not_libm
