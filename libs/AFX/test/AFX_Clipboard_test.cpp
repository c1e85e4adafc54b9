/*
 * Checks that a reader keeps the item it was opened on while a new writer empties the clipboard
 * for later readers.
 */
#include "AFX_Clipboard.h"
#include "Test_Expect.h"

namespace afx {
namespace {

TEST(Clipboard, OffersEveryFlavourUntilTheNextWriterOpens) {
    // The length is given because the text holds a zero byte, where construction from the bare
    // literal would stop.
    std::string const bytes("a\0b", 3);
    OClipboard_t writer;
    writer.CacheGlobalData(RegisterClipboardFormatWrapper(L"One"), OClipBinary_t(bytes));
    writer.CacheGlobalData(RegisterClipboardFormatWrapper(L"Two"), OClipBinary_t("other"));

    IClipboard_t const before;
    OClipboard_t const nextWriter;
    EXPECT_FALSE(IClipboard_t().Contains(RegisterClipboardFormatWrapper(L"One")));

    bin::stringstream stream;
    IClipBinary_t(before, RegisterClipboardFormatWrapper(L"One")).BinaryData(stream);
    EXPECT_EQ(stream.str(), bytes);
    EXPECT_TRUE(before.Contains(RegisterClipboardFormatWrapper(L"Two")));
    // Registering a new name gives a number that the item lacks, so the data is null.
    EXPECT_FALSE(IClipBinary_t(before, RegisterClipboardFormatWrapper(L"Three")).HasData());
}

}  // namespace
}  // namespace afx
