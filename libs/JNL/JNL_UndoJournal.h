#pragma once

#include "JNL_Database.h"
#include "JNL_Journal.h"

inline namespace not_libm {
namespace jnl {

// A scope around a group of changes. While it lives it records the database; at its end, what was not rolled back
// goes to the journal that was recording before, as one transaction.
class UndoJournal_t final : public Journal_t {
public:
    explicit UndoJournal_t(Database_t& database, JournalOwner_t* owner = nullptr);
    ~UndoJournal_t() override;

    void rollback();  // Undoes the transaction in progress, if there is one, and records nothing of that.

private:
    Database_t& mDatabase;
    Journal_t* mOuter;
};

}  // namespace jnl
}  // namespace not_libm
