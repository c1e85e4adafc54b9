/*
 * Puts questions to a handler that answers Yes to everything, then asks once more after it is
 * gone.
 */
#include "AFX_Message.h"
#include "GLO_Exception.h"
#include "Test_Expect.h"

namespace afx {
namespace {

struct AlwaysYes_t final : MessageHandler_t {
    Answer_t Show(std::wstring const& message, std::vector<Button_t> const& buttons) override {
        shown = message;
        for (Button_t const& button : buttons) shown += L" [" + button.title + L"]";
        return Answer_t::Yes;
    }

    std::wstring shown;
};

TEST(Ask, OffersTheButtonsOfTheLowBitsAndTakesNoOtherAnswer) {
    {
        AlwaysYes_t handler;
        EXPECT_EQ(Ask(L"Go on?", gcYesNoCancel | gcWarning), Answer_t::Yes);
        EXPECT_EQ(handler.shown, L"Go on? [Yes] [Cancel] [No]");
        // Tell offers OK alone, so the handler's Yes is refused.
        EXPECT_THROW(Tell(L"Done."), glo::OutOfRange_t);
        // 5 stands for no set of buttons, so this throws before the handler is called.
        EXPECT_THROW(Ask(L"Retry?", 5), glo::OutOfRange_t);
    }
    // With the handler's block ended, the last button of Yes and No is the answer.
    EXPECT_EQ(Ask(L"Anybody there?", gcYesNo), Answer_t::No);
}

}  // namespace
}  // namespace afx
