#include <cerrno>
#include <filesystem>

#include "Platform_FileSystem.h"
#include "Platform_PropertyList.h"
#include "Test_Expect.h"
#include "Test_Files.h"

namespace platform {
namespace {

using testing::HasSubstr;

TEST(PropertyList, EveryKindOfItemSurvivesStoring) {
    test::TempFolder_t const folder;
    std::wstring const path = folder / L"new/settings.plist";
    std::wstring const awkward = L" <a&b>\r\n\t\x1 \U0001F600 \xDCE9 ";
    Dictionary_t const tree{{L"", {awkward}},
                            {awkward, {std::int64_t{-1}}},
                            {L"empty", {std::wstring()}},
                            {L"data", {Data_t{0, 255}}},
                            {L"no data", {Data_t{}}},
                            {L"key", {Dictionary_t{}}}};
    ASSERT_TRUE(StoreProperty(path, L"root", {tree}));

    auto const file = ReadPropertyList(path);
    Dictionary_t const& read = *Find<Dictionary_t>(*file, L"root");
    ASSERT_EQ(read.size(), tree.size());
    EXPECT_EQ(*Find<std::wstring>(read, L""), awkward);
    EXPECT_EQ(*Find<std::int64_t>(read, awkward), -1);
    EXPECT_EQ(*Find<std::wstring>(read, L"empty"), L"");
    EXPECT_EQ(*Find<Data_t>(read, L"data"), (Data_t{0, 255}));
    EXPECT_EQ(*Find<Data_t>(read, L"no data"), Data_t{});
    EXPECT_THAT(test::ReadText(path), HasSubstr("<integer>-1</integer>"));
}

TEST(PropertyList, StoringKeepsOtherEntriesAndSeesChangesByOthers) {
    test::TempFolder_t const folder;
    auto const write = [&](std::string const& flag) {
        return folder.Write(L"a.plist",
                            "<plist><dict><key>list</key><array><string>x</string></array>"
                            "<key>flag</key>" +
                                flag + "</dict></plist>");
    };
    std::wstring const path = write("<true/> ");
    EXPECT_TRUE(*Find<bool>(*ReadPropertyList(path), L"flag"));
    write("<false/>");
    EXPECT_FALSE(*Find<bool>(*ReadPropertyList(path), L"flag"));

    ASSERT_TRUE(StoreProperty(path, L"added", {1.5}));
    EXPECT_THAT(test::ReadText(path), testing::ContainsRegex("<false/>.*<array>\\s*<string>x</string>"));
}

// Its owner may mend it by hand: it reads as empty, tells why, and stays as it is. Nothing is lost that was known.
TEST(PropertyList, ADamagedFileReadsAsEmptyAndIsNeverWritten) {
    test::TempFolder_t const folder;
    struct {
        char const* content;
        wchar_t const* damage;
    } const cases[] = {
        {"<plist><dict><key>cut", L"It is not a property list."},
        {"<plist><array/></plist>", L"Its top item is not a dictionary."},
        {"<plist><dict><key>a&#0;</key><true/></dict></plist>",
         L"It is not XML that we can read, or it nests deeper than 64 elements."},
    };
    for (auto const& [content, damage] : cases) {
        std::wstring const path = folder.Write(L"a.plist", content);
        EXPECT_TRUE(ReadPropertyList(path)->empty()) << content;
        EXPECT_FALSE(CanReadPropertyList(path)) << content;
        EXPECT_EQ(PropertyListDamage(path), damage) << content;
        EXPECT_FALSE(StoreProperty(path, L"new", {true})) << content;
        EXPECT_FALSE(HasLostAChange(path)) << content;
        EXPECT_EQ(test::ReadText(path), content);
        EXPECT_THAT(folder.Files(), testing::ElementsAre(L"a.plist"));
    }
    std::wstring const good = folder.Write(L"good.plist", "<plist><dict/></plist>");
    EXPECT_TRUE(CanReadPropertyList(good));
    EXPECT_EQ(PropertyListDamage(good), std::nullopt);
}

TEST(PropertyList, AChangeIsMadeToTheEntryAsTheFileHoldsItThen) {
    test::TempFolder_t const folder;
    std::wstring const path = folder.Write(L"a.plist", "<plist><dict><key>k</key><dict/></dict></plist>");
    EXPECT_TRUE(Find<Dictionary_t>(*ReadPropertyList(path), L"k")->empty());
    folder.Write(L"a.plist", "<plist><dict><key>k</key><dict><key>by another</key><true/></dict></dict></plist>");

    auto const add = [](Item_t& entry) { std::get<Dictionary_t>(entry.value).emplace(L"added", Item_t{true}); };
    ASSERT_TRUE(ChangeProperty(path, L"k", add));
    ASSERT_TRUE(ChangeProperty(path, L"new", add));  // A missing entry is an empty dictionary.
    auto const file = ReadPropertyList(path);
    EXPECT_EQ(Find<Dictionary_t>(*file, L"k")->size(), 2U);
    EXPECT_TRUE(*Find<bool>(*Find<Dictionary_t>(*file, L"new"), L"added"));
}

// A folder in the file's place cannot be read as a file. Once a read has failed, the process never writes the file, but
// a change that it then refuses is lost only when something had been read of the file before.
// A change that could not be saved is lost until a later save puts what it meant in place, or changes the same entry;
// a key that a later change merely makes on the way does not count. The loss gives the system's reason.
TEST(PropertyList, AFailedChangeIsLostUntilALaterSaveHoldsWhatItMeant) {
    test::TempFolder_t const folder;
    std::wstring const path = folder / L"sub/settings.plist";
    auto const set = [&](std::wstring const& key, std::wstring const& name, std::int64_t value) {
        return ChangeProperty(path, L"root", [&](Item_t& root) {
            auto& keys = std::get<Dictionary_t>(root.value);
            std::get<Dictionary_t>(keys[key].value)[name] = {value};
        });
    };
    auto const blockTheFolder = [&](bool isBlocked) {
        std::filesystem::remove_all(std::filesystem::path(folder / L"sub"));
        if (isBlocked) test::WriteFile(folder / L"sub", "a file where the folder goes");
    };

    blockTheFolder(true);
    EXPECT_FALSE(set(L"a", L"x", 1));
    EXPECT_FALSE(set(L"c", L"z", 1));
    EXPECT_TRUE(HasLostAChange(path));
    EXPECT_EQ(LostChangeError(path), EEXIST);

    blockTheFolder(false);
    EXPECT_TRUE(set(L"b", L"y", 2));  // Makes the top key, which does not decide what lies below it.
    EXPECT_TRUE(HasLostAChange(path));
    EXPECT_TRUE(set(L"c", L"z", 3));  // Decides otherwise.
    EXPECT_TRUE(HasLostAChange(path));
    EXPECT_TRUE(set(L"a", L"x", 1));  // As meant.
    EXPECT_FALSE(HasLostAChange(path));
    EXPECT_EQ(LostChangeError(path), 0);
}

TEST(PropertyList, AFileThatCouldNotBeReadIsNeverWritten) {
    test::TempFolder_t const folder;
    std::string const content = "<plist><dict><key>a</key><true/></dict></plist>";
    for (bool const wasRead : {false, true}) {
        std::wstring const path = folder / (wasRead ? L"read.plist" : L"never.plist");
        if (wasRead) {
            test::WriteFile(path, content);
            ASSERT_NE(ReadPropertyList(path), nullptr);
            ASSERT_TRUE(Remove(path));
        }
        ASSERT_TRUE(MakeFolder(path));
        EXPECT_EQ(ReadPropertyList(path), nullptr) << wasRead;
        EXPECT_FALSE(CanReadPropertyList(path)) << wasRead;
        EXPECT_FALSE(StoreProperty(path, L"b", {true})) << wasRead;

        ASSERT_TRUE(Remove(path));
        test::WriteFile(path, content);
        ASSERT_NE(ReadPropertyList(path), nullptr) << wasRead;
        EXPECT_TRUE(*Find<bool>(*ReadPropertyList(path), L"a")) << wasRead;
        EXPECT_FALSE(StoreProperty(path, L"b", {true})) << wasRead;
        EXPECT_EQ(test::ReadText(path), content) << wasRead;
        EXPECT_EQ(HasLostAChange(path), wasRead);
    }
}

}  // namespace
}  // namespace platform
