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

TEST(PropertyList, ADamagedFileReadsAsEmptyAndIsKeptAside) {
    test::TempFolder_t const folder;
    std::wstring const path = folder.Write(L"a.plist", "<plist><dict><key>cut");
    EXPECT_TRUE(ReadPropertyList(path)->empty());
    ASSERT_TRUE(StoreProperty(path, L"new", {true}));
    EXPECT_EQ(test::ReadText(path + L".damaged"), "<plist><dict><key>cut");
}

}  // namespace
}  // namespace platform
