/*
 * Checks the journal with letters for actions, so that a whole scenario reads as one string.
 * Pushing "(a)(bc" makes one complete transaction and one in progress, and the log shows the order
 * of undoing. The fixture can serve as a journal's owner and then notes each size it is told.
 */
#include <string>

#include "JNL_UndoJournal.h"
#include "Test_Expect.h"

inline namespace not_libm {
namespace jnl {
namespace {

// Undoing a letter logs it. "(" and ")" are the markers, and "!" throws.
class Letter_t final : public Action_t {
public:
    Letter_t(char letter, std::string& log) : mLetter(letter), mLog(log) {}

    void Undo() const override {
        if (mLetter == '!') throw std::runtime_error("undo");
        mLog += mLetter;
    }
    bool StartPlayback() const override { return mLetter == ')'; }
    bool StopPlayback() const override { return mLetter == '('; }
    std::unique_ptr<Action_t> Clone() const override { return std::make_unique<Letter_t>(*this); }

private:
    char mLetter;
    // Clones share this string, so it must outlive the journals that hold them.
    std::string& mLog;
};

struct Journal : testing::Test, JournalOwner_t {
    // The sizes are strung together without a separator, so they are readable only below ten.
    void JournalChanged(Journal_t const& journal) override { sizes += std::to_string(journal.size()); }
    void Push(Journal_t& journal, std::string_view letters) {
        for (char const letter : letters) journal.push(Letter_t(letter, undone));
    }

    std::string undone;
    std::string sizes;
    Database_t database;
};

TEST_F(Journal, PlaybackUndoesOneTransactionAndTheOwnerHearsEachStep) {
    {
        Journal_t journal(this);
        // Playing an empty journal reports nothing, so the sizes begin with the first push.
        journal.playback();
        Push(journal, "(a)(bc");
        EXPECT_TRUE(journal.transaction_in_progress());
        journal.playback();
        EXPECT_FALSE(journal.transaction_in_progress());
    }
    EXPECT_EQ(undone, "cb(");
    // Six pushes, three pops by the playback, and three more when the destructor clears what is
    // left.
    EXPECT_EQ(sizes, "123456543210");
}

TEST_F(Journal, AGroupReachesTheOuterJournalAsOneTransaction) {
    Journal_t outer;
    Push(outer, "(x)");
    database.record_to(&outer);
    {
        UndoJournal_t group(database);
        EXPECT_EQ(database.RecordingJournal(), &group);
        Push(group, "(a)(b)(c");
        group.rollback();
        group.rollback();  // What is complete stays.
        EXPECT_EQ(undone, "c(");
    }
    EXPECT_EQ(database.RecordingJournal(), &outer);
    undone.clear();
    outer.playback();
    // The group arrived as "(a)b)", so one playback passes the inner ")" and takes all of it;
    // "(x)" remains.
    EXPECT_EQ(undone, ")b)a(");
    EXPECT_EQ(outer.size(), 3U);
}

TEST_F(Journal, AFailedRollbackKeepsTheOlderActionsAndGoesOnRecording) {
    {
        UndoJournal_t group(database);
        Push(group, "(a!b");
        EXPECT_THROW(group.rollback(), std::runtime_error);
        // "b" was undone and "!" taken out before it threw, which leaves "(a".
        EXPECT_EQ(group.size(), 2U);
        EXPECT_EQ(database.RecordingJournal(), &group);
    }
    EXPECT_EQ(database.RecordingJournal(), nullptr);
}

}  // namespace
}  // namespace jnl
}  // namespace not_libm
