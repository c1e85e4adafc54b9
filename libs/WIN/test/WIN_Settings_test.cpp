/*
 * Checks the settings store, from its property list on disk up to typed values, and the strings it
 * is used with. Keys are nested dictionaries in one preference; RegKey_t reaches them by path, and
 * Registry_t and RegValue_t add types and defaults. Tests write through one layer and read through
 * another or from the file itself. The file is shared by all layers, so the order of writes
 * matters.
 */
#include <filesystem>

#include "Platform_PropertyList.h"
#include "Test_Expect.h"
#include "Test_Home.h"
#include "WIN_Application.h"
#include "WIN_Registry.h"
#include "impl/WIN_CRegistry.h"
#include "impl/WIN_RegistryUtils.h"

namespace win {
namespace {

using test::Hex;
using Store = RegistryUtils;

constexpr wchar_t cUserFile[] = L"config/Taldex/example.taldex.quillmark.plist";

// Drops line ends and tabs, so that a search can span several elements.
std::string StoredWithoutBlanks(wchar_t const* file) {
    std::string xml = test::ReadText(test::Home() / file);
    std::erase_if(xml, [](char c) { return c == '\n' || c == '\t'; });
    return xml;
}

test::Bytes_t StoredData(wchar_t const* name) {
    test::Bytes_t bytes(16);
    // The call returns the stored length, which cuts the buffer to size. The value must exist, as
    // -1 for a missing one is no valid size.
    bytes.resize(SettingsKey().GetBinaryValue(name, bytes.data(), 16));
    return bytes;
}

TEST(SettingsStore, IsNestedDictionariesInOnePreference) {
    // A text stands where the tree belongs. It counts as no tree, and the first write replaces it.
    test::Home().Write(cUserFile, "<plist><dict><key>RegistryRoot</key><string>no tree</string></dict></plist>");
    EXPECT_FALSE(TaldexCurrentUserKeyExists());
    // The store holds signed numbers of 32 bits, so the largest unsigned one is written as -1 and
    // read back unchanged.
    SettingsKey().Set(L"N", 4294967295U);
    EXPECT_THAT(StoredWithoutBlanks(cUserFile),
                testing::HasSubstr("<key>RegistryRoot</key><dict><key>Software</key><dict><key>Taldex</key><dict>"
                                   "<key>Settings</key><dict><key>N</key><integer>-1</integer>"));
    EXPECT_EQ((RegValue_t<std::uint32_t, AsItem_t>(SettingsKey(), L"N").Get()), 4294967295U);

    EXPECT_FALSE(TaldexLocalMachineKeyExists());
    TaldexLocalMachineKey().Set(L"T", L"x");
    EXPECT_THAT(StoredWithoutBlanks(L"shared-config/Taldex/example.taldex.quillmark.plist"),
                testing::HasSubstr("<key>T</key>"));
}

TEST(SettingsStore, APassStoresOnlyItsChangesOverTheFileAsItIsThen) {
    SettingsKey().Set(L"removed by another", L"x");
    SettingsKey().Set(L"removed", L"x");
    {
        // The pass reads the store here and writes at the end of the block. The changes made in
        // between must survive unless the pass touched the same value.
        CRegistry pass(gcCurrentUserRoot);
        ASSERT_TRUE(pass.OpenKeyPath(L"Software\\Taldex\\Settings", false));
        pass.Write(L"written", TXString(L"by the pass"));
        pass.Remove(L"removed");
        ASSERT_TRUE(pass.OpenKeyPath(L"Software\\Taldex\\made", true));

        SettingsKey().Delete(L"removed by another");
        SettingsKey().Set(L"written", L"by another");
        RegKey_t(SettingsKey(), L"Other").Set(L"written", L"by another");
    }
    std::wstring text;
    EXPECT_TRUE(SettingsKey().Get(L"written", text));
    // Both wrote this value, and the pass, which stores last, wins.
    EXPECT_EQ(text, L"by the pass");
    // The pass had read the value that was removed meanwhile, but it did not change it and so must
    // not bring it back.
    EXPECT_FALSE(SettingsKey().ValueExists(L"removed") || SettingsKey().ValueExists(L"removed by another"));
    EXPECT_TRUE(RegKey_t(SettingsKey(), L"Other").ValueExists(L"written"));
    EXPECT_TRUE(TaldexCurrentUserKey().SubKeyExists(L"made"));
}

// A folder in the file's place cannot be read as a file.
TEST(SettingsStore, AStoreThatCannotBeReadIsNotKnownAndNotWritten) {
    test::InFreshProcess([] {
        std::wstring const file = test::Home() / cUserFile;
        SettingsKey().Set(L"UseLocalTime", L"stored");
        std::string const stored = test::ReadText(file);
        std::filesystem::rename(file, file + L".aside");
        std::filesystem::create_directory(file);

        EXPECT_FALSE(CRegistry(gcCurrentUserRoot).IsLoaded());
        // This lookup answers no, while those of a key raise an error, so "not there" and "not
        // readable" stay apart.
        EXPECT_FALSE(Store::PathExists(gcCurrentUserRoot, SettingsKey().Path()));
        EXPECT_EQ(test::Raised<RegUnreadable_t>([] { SettingsKey().ValueExists(L"UseLocalTime"); }).Message(),
                  L"Reg name: 'Software\\Taldex\\Settings'; ");
        std::wstring text;
        EXPECT_THROW(SettingsKey().Get(L"UseLocalTime", text), RegUnreadable_t);
        EXPECT_THROW(SettingsKey().ValueCount(), RegUnreadable_t);

        // The defaults serve this run, and nothing is written over what the store holds.
        Registry_t registry(SettingsKey());
        EXPECT_TRUE(registry.useLocalTime.Get());
        EXPECT_FALSE(registry.showDebug.IsKnown());
        // Only an empty folder can be removed this way, so this also needs nothing to have been
        // put into it.
        std::filesystem::remove(file);
        std::filesystem::rename(file + L".aside", file);
        // The file is whole again, but this process has once failed to read it. Its later changes
        // are dropped and only noted as lost.
        registry.useLocalTime.Set(false);
        SettingsKey().Set(L"New", L"x");
        EXPECT_EQ(test::ReadText(file), stored);
        EXPECT_TRUE(platform::HasLostAChange(file));
    });
}

TEST(SettingsStore, PathsTakeEitherSlash) {
    Store::SetRegistryValue(1, L"a\\b", L"v", 1U);
    // The tree was written with root 1 and is found with root 0 as well.
    for (wchar_t const* path : {L"a/b", L"a\\b\\\\", L"a", L""}) EXPECT_TRUE(Store::PathExists(0, path)) << path;
    // A leading slash, an empty step, another case and the name of a value all lead nowhere.
    for (wchar_t const* path : {L"\\a", L"a//b", L"A", L"a/b/v"}) EXPECT_FALSE(Store::PathExists(1, path)) << path;

    // A node with children is not removed. The next one goes although it holds a value.
    EXPECT_FALSE(Store::RemoveTerminlNodeOfPath(1, L"a"));
    EXPECT_TRUE(Store::RemoveTerminlNodeOfPath(1, L"a\\b\\"));
    EXPECT_EQ(Store::SubKeyCount(1, L"a"), 0);
    // Removal accepts the leading slash that the lookup above refuses.
    EXPECT_TRUE(Store::RemoveTerminlNodeOfPath(1, L"\\a"));
    EXPECT_FALSE(Store::PathExists(1, L"a"));
}

TEST(RegKey, TellsValuesFromSubKeys) {
    RegKey_t const& key = SettingsKey();
    key.Set(L"value", L"x");
    RegKey_t(key, L"child").Set(L"inner", 1U);
    // An empty name must not stand for the key itself: the checks below still find all it holds.
    key.DeleteSubKey(L"");

    EXPECT_EQ(key.ValueCount(), 1U);
    EXPECT_EQ(key.ValueName(0), L"value");
    EXPECT_EQ(RegKey_t(key, 0U).Path(), L"Software\\Taldex\\Settings\\child");
    // The two questions are not symmetric: a sub-key also counts as an existing value, but a value
    // is no sub-key. The count above leaves the sub-key out.
    EXPECT_TRUE(key.ValueExists(L"child") && !key.SubKeyExists(L"value"));

    key.DeleteSubKey(0U);
    key.Delete(L"value");
    EXPECT_FALSE(key.ValueExists(L"value"));
    EXPECT_EQ(test::Raised<RegException_t>([&] { key.SubKeyName(0); }).Message(),
              L"Reg name: 'Software\\Taldex\\Settings'; ");
}

TEST(RegKey, DataIsCopiedOnlyWhenItFits) {
    test::Bytes_t buffer(4);
    SettingsKey().SetBinaryValue(L"long", "12345678", 8);
    SettingsKey().SetBinaryValue(L"empty", nullptr, 0);
    SettingsKey().Set(L"text", L"x");

    // The result is the stored size even when nothing is copied, so a caller can tell 8 bytes that
    // do not fit from an empty value, 0, and a missing one, -1.
    EXPECT_EQ(SettingsKey().GetBinaryValue(L"long", buffer.data(), 4), 8);
    EXPECT_EQ(SettingsKey().GetBinaryValue(L"empty", buffer.data(), 4), 0);
    EXPECT_EQ(SettingsKey().GetBinaryValue(L"missing", buffer.data(), 4), -1);
    EXPECT_THROW(SettingsKey().GetBinaryValue(L"text", buffer.data(), 4), RegError_t);
    EXPECT_EQ(buffer, Hex("00*4"));
}

TEST(RegValue, WritesItsDefaultBack) {
    SettingsKey().Set(L"UseLocalTime", L"of the wrong kind");
    // Loading replaces a missing item, or one of the wrong kind, with its default. showDebug has
    // none, so nothing is written for it and reading it raises an error.
    Registry_t registry(SettingsKey());
    EXPECT_EQ(StoredData(L"UseLocalTime"), Hex("01"));
    EXPECT_EQ(StoredData(L"UserUtcOffset"), Hex("00*8"));
    EXPECT_FALSE(SettingsKey().ValueExists(L"ShowDebug"));
    EXPECT_EQ(test::Raised<RegException_t>([&] { registry.showDebug.Get(); }).Message(), L"Reg name: '\\ShowDebug'; ");

    registry.userUtcOffset.Set(glo::TimeSpan_t(1));
    // The span is stored as a double of seconds with its low byte first; these are the bytes of
    // 1.0.
    EXPECT_EQ(StoredData(L"UserUtcOffset"), Hex("00*6 f0 3f"));
    EXPECT_EQ(Registry_t(SettingsKey()).userUtcOffset.Get().Seconds(), 1);
}

TEST(RegValue, ReadsOddItemsByTheRuleOfItsType) {
    SettingsKey().SetBinaryValue(L"two bytes", "\1\2", 2);
    SettingsKey().Set(L"number", 5U);
    // Two bytes are too few for the type, so the default serves at first and is not written back.
    // Refresh then takes them as the low bytes: 01 02 gives 0x0201.
    ConstRegValue_t<std::uint32_t, AsData_t> const shorter(SettingsKey(), L"two bytes", 9U);
    EXPECT_EQ(shorter.Get(), 9U);
    shorter.Refresh();
    EXPECT_EQ(shorter.Get(), 0x0201U);

    // The default does not help here: an item of the wrong length reads as false, and a number
    // where data is expected raises an error.
    EXPECT_FALSE(RegValue_t<bool>(SettingsKey(), L"two bytes", true).Get());
    EXPECT_THROW(RegValue_t<bool>(SettingsKey(), L"number"), RegError_t);
    EXPECT_EQ(RegValue_t<std::wstring>(SettingsKey(), L"number", std::wstring(L"default")).Get(), L"");
}

TEST(RegValue, TextsKeepEveryCharacter) {
    // A lone surrogate is no valid Unicode, and the other character lies beyond 16 bits. Both must
    // come back unchanged.
    std::wstring const path = L"/caf\xDCE9/\U0001F600";
    RegValue_t<std::wstring>(SettingsKey(), L"\U0001F600").Set(path);
    EXPECT_EQ(RegValue_t<std::wstring>(SettingsKey(), L"\U0001F600").Get(), path);
}

TEST(UserPreferences, StandBesideTheStore) {
    test::Home().Write(cUserFile,
                       "<plist><dict><key>On</key><true/><key>Hex</key><string>0x1F</string>"
                       "<key>Plain</key><integer>31</integer><key>Word</key><string>3x</string></dict></plist>");
    // Writing the store changes the same file and must keep the entries beside its tree.
    SettingsKey().Set(L"N", 1U);
    EXPECT_TRUE(UserPreferenceFlag(L"On").Equal(true));
    EXPECT_TRUE(UserPreferenceNumber(L"Hex").Equal(31) && UserPreferenceNumber(L"Plain").Equal(31));
    // "3x" is not read as 3: the whole text must be a number.
    EXPECT_FALSE(UserPreferenceNumber(L"Word").IsKnown() || UserPreferenceFlag(L"Missing").IsKnown());
}

TEST(TXString, SearchesWithinItsBounds) {
    TXString const text = "//aBc/de";
    EXPECT_EQ(text.Find("/", -5), 0);
    EXPECT_EQ(text.Find("/", 99), -1);
    EXPECT_EQ(text.FindNoCase("bC"), 3);
    // The position limits the end of the match: "c/" covers 4 and 5, so it is found from 5 but not
    // from 4. A start outside the text is moved to its edge only where that leaves something to
    // search.
    EXPECT_EQ(text.ReverseFind("c/", 5), 4);
    EXPECT_EQ(text.ReverseFind("c/", 4), -1);
    EXPECT_EQ(text.FindOneNotOf("/"), 2);
    EXPECT_EQ(text.ReverseFindOneNotOf("de", 99), 5);
    EXPECT_EQ(text.CompareNoCase("//ABC/DF"), -1);
}

TEST(TXString, ChangesAndConverts) {
    TXString text = L"--a\U0001F600aa-";
    text.Trim("-");
    // The literal is split because the hex escape would otherwise take in the "a". The new text
    // holds an "a" too, which is not replaced again.
    EXPECT_EQ(text.Replace("a",
                           "\xE9"
                           "a"),
              3);
    // The character beyond 16 bits counts as two: 2 + 2 + 2 + 2.
    EXPECT_EQ(text.GetLength(), 8);
    EXPECT_EQ(text.GetAsNative(), L"éa\U0001F600éaéa");

    test::Bytes_t filled(10);
    // At 4 bytes a character, 10 bytes hold two of the three. The 2 bytes left over are set to
    // zero.
    text.Right(3).FillBuffer(filled.data(), 10, 4);
    EXPECT_EQ(filled, Hex("'a' 00*3 e9 00*5"));

    text.GetBuffer(0)[0] = 'B';
    // Cuts the text to the two characters that remain valid after the direct write.
    text.ReleaseBuffer(2);
    EXPECT_TRUE(text == "Ba");
    EXPECT_TRUE(TXString(static_cast<wchar_t const*>(nullptr), 3).IsEmpty());
}

TEST(TXString, FormattingIsBounded) {
    TXString text;
    text.Format("%d%s", 7, std::string(5000, 'x').c_str());
    // The "7" and 1022 of the 5000 letters fit; the rest is cut without an error.
    EXPECT_EQ(text.GetLength(), 1023);
    text.SetFrom(1.5);
    EXPECT_TRUE(text == "1.500000");
    text.FormatMessage(42);
    EXPECT_TRUE(text == "42");
}

}  // namespace
}  // namespace win
