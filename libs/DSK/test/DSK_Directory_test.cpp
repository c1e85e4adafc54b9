/*
 * Checks what a directory lists, what it refuses, how the root grows and how one tree is copied
 * into another. The tests change an image through its root, then mostly reopen it, so that the
 * comparison is with what reached the medium and not with what the objects still remember.
 */
#include "DSK_Testing.h"

namespace dsk {
namespace {

std::vector<std::wstring> NamesIn(DirectoryPtr_t directory) {
    std::vector<std::wstring> names;
    for (File_t const& entry : *directory) names.push_back(entry.Name());
    return names;
}

TEST(Directory, ListsByNameAndForgetsWhatIsEmpty) {
    Image_t image;
    // The accepted and refused names fit a split at the first dot: A.B.C has the three characters
    // B.C after it, while A.B.CD has four.
    for (wchar_t const* name : {L"map.img", L"MAP.IMG", L"A.B.C", L"README."}) Put(image.Root(), name, {1});
    Put(image.Root(), L"EMPTY", {});
    image.Root()->CreateDirectory(L"DIR");
    using testing::ElementsAre;
    // The entry with the empty name is the directory's own, and it sorts first.
    EXPECT_THAT(NamesIn(image.Root()), ElementsAre(L"", L"A.B.C", L"DIR", L"EMPTY", L"MAP.IMG", L"README", L"map.img"));
    image.Reopen();
    // EMPTY and DIR hold no bytes, so they do not outlast the reopening.
    EXPECT_THAT(NamesIn(image.Root()), ElementsAre(L"", L"A.B.C", L"MAP.IMG", L"README", L"map.img"));
    for (wchar_t const* name : {L"ABCDEFGHI.TXT", L"A.TEXT", L"ABCDEFGHI", L"A.B.CD"}) {
        EXPECT_THROW(image.Root()->FileExists(name), fil::BadFileName_t);
    }
}

TEST(Directory, RefusesWhatWouldLoseFiles) {
    Image_t image;
    DirectoryPtr_t const root = image.Root();
    DirectoryPtr_t const sub = root->CreateDirectory(L"SUB");
    for (wchar_t const* name : {L"A", L"B", L"C"}) Put(sub, name, {1});
    // Three files with one record of 512 bytes each make 1536.
    EXPECT_EQ(root->GetFileBuffer(L"SUB")->Size(), 1536u);
    EXPECT_EQ(sub->ParentDirectory(), root);

    for (wchar_t const* name : {L"A 2", L" ", L"\u00C9"}) EXPECT_THROW(Put(sub, name, {2}), fil::BadFileName_t);
    EXPECT_THROW(sub->CreateDirectory(L"A"), fil::BadFile_t);
    EXPECT_THROW(sub->SubDirectory(L"A"), fil::FileNotFound_t);
    EXPECT_THROW(sub->SetReadOnly(L"D"), fil::FileNotFound_t);
    EXPECT_THROW(root->RemoveFile(L"SUB"), fil::BadFile_t);
    EXPECT_THROW(root->RemoveDirectory(L"SUB"), fil::BadFile_t);
    EXPECT_THROW(File_t(L"SUB", root, Mode_t::Write), fil::BadFile_t);
    {
        File_t const reader(L"A", sub, Mode_t::Read);
        EXPECT_THROW(sub->RemoveFile(L"A"), fil::FileIsOpen_t);
        EXPECT_THROW(sub->SetReadOnly(L"A"), fil::FileIsOpen_t);
    }
    sub->SetReadOnly(L"A");
    EXPECT_THROW(Put(sub, L"A", {2}), fil::BadFile_t);

    root->SetReadOnly(L"SUB");
    EXPECT_THROW(Put(sub, L"D", {2}), fil::BadFile_t);
    EXPECT_THROW(sub->RemoveFile(L"B"), fil::BadFile_t);
    EXPECT_EQ(ContentOf(sub), (Content_t{{L"A", {1}}, {L"B", {1}}, {L"C", {1}}}));

    root->ClearReadOnly(L"SUB");
    // D was refused above and does not exist, yet removing it is no error. SUB has to be empty
    // before RemoveDirectory accepts it.
    for (wchar_t const* name : {L"A", L"B", L"C", L"D"}) sub->RemoveFile(name);
    root->RemoveDirectory(L"SUB");
    EXPECT_FALSE(root->SubDirectoryExists(L"SUB"));
    // SUB's three records and the single blocks of A, B and C lay right behind the root's 16
    // blocks. Once freed, they read as 0xFF.
    EXPECT_EQ(Slice(image.Reopen(), 16 * 512, 6 * 512), Hex("ff*3072"));
    EXPECT_EQ(image.Partition()->UsedSpace(), 16u * 512);
}

TEST(Directory, TheRootGrowsWhileTheNextBlockIsFree) {
    Image_t image({600, 0}, 9);
    Content_t content;
    for (std::uint8_t index = 0; index < 240; ++index) content[std::to_wstring(index)] = {index};
    // The names go in without content first, so that no data takes the block behind the root while
    // it is still growing. The second pass then gives each file its one block.
    for (auto const& [name, bytes] : content) Put(image.Root(), name, {});
    for (auto const& [name, bytes] : content) Put(image.Root(), name, bytes);
    // The root has 8 sectors ahead of its records, 240 records for the files and 2 for itself,
    // since its 250 blocks exceed the 240 that one record lists.
    EXPECT_EQ(image.Root()->begin()->Size(), (8u + 2 + 240) * 512);

    // No further entry fits now, and trying costs no other file its record.
    EXPECT_THROW(Put(image.Root(), L"!", {1}), RootDirFull_t);
    EXPECT_FALSE(image.Root()->FileExists(L"!"));
    image.disk->Flush();
    image.Reopen();
    EXPECT_EQ(ContentOf(image.Root()), content);
    // The root's 250 blocks and one for each of the 240 files.
    EXPECT_EQ(image.Partition()->UsedSpace(), 490u * 512);
}

TEST(Directory, CopyingReplacesFilesAndSkipsDirectoriesThatExist) {
    Image_t source, target;
    Put(source.Root(), L"FILE", {1});
    Put(source.Root()->CreateDirectory(L"NEW")->CreateDirectory(L"DEEP"), L"A", {2});
    Put(source.Root()->CreateDirectory(L"OLD"), L"B", {3});
    DirectoryPtr_t const into = target.Root()->CreateDirectory(L"T");
    Put(into, L"FILE", Bytes_t(900));
    Put(into->CreateDirectory(L"OLD"), L"C", {4});

    into->CopyFrom(*source.Root());
    target.Reopen();
    // FILE shrinks from 900 bytes to one and NEW arrives with all below it. OLD was there already,
    // so it keeps C and does not receive B.
    EXPECT_EQ(ContentOf(target.Root()), (Content_t{{L"T/FILE", {1}}, {L"T/NEW/DEEP/A", {2}}, {L"T/OLD/C", {4}}}));
}

}  // namespace
}  // namespace dsk
