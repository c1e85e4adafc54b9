/*
 * Tests how DocumentParts_t::Cut divides an XML file at the start tags of a repeated child, so
 * that each piece can be read alone. Cut answers an optional, which is empty when the file is not
 * divided; otherwise IPartStream_t presents one part to a Reader_t as a document. The tests write
 * their input to a temporary folder, since cutting and reading both work on a file. They compare
 * the parts as text and as the children a reader finds, and then try unsuitable, shortened and
 * damaged files.
 */
#include <string>
#include <vector>

#include "Test_Bytes.h"
#include "Test_Expect.h"
#include "Test_Files.h"
#include "XML_Exception.h"
#include "XML_Node.h"
#include "XML_Parts.h"
#include "XML_Reader.h"

namespace xml {
namespace {

// A root in either namespace fits the shape.
XercesView_t const cUris[] = {u"urn:q", u"urn:r"};
// The closing child ends a part that stops before the file does. Its attribute keeps it apart from
// the plain c tags that a test below counts.
DocumentParts_t::Shape_t const cShape{.root = "r", .uris = cUris, .child = "c", .closing = "<c a='0'/>"};

// Each part as the file's bytes and the ranges make it.
std::vector<std::string> TextsOf(DocumentParts_t const& parts, std::string const& file) {
    std::vector<std::string> texts;
    for (std::size_t part = 0; part < parts.Count(); ++part) {
        auto const ranges = parts.RangesOf(part);
        std::string text;
        // The spans are half-open byte ranges of the file; the text in `end` is added behind them
        // and need not stand in the file.
        for (auto const& [from, to] : ranges.spans) text += file.substr(from, to - from);
        texts.push_back(text + ranges.end);
    }
    return texts;
}

// The closing child is listed too, because in the tree it is a child like the others.
std::vector<std::wstring> ChildrenOf(Node_t const& root) {
    std::vector<std::wstring> names;
    root.ForEachChild([&](Node_t const& child) { names.push_back(XercesToWide(child.NodeName())); });
    return names;
}

TEST(DocumentParts, CutsWhereAChildSeemsToStartAndReadingTellsWhereItDoes) {
    // The commented r is not the root: the head runs on to the end of the real root's start tag.
    std::string const head =
        "<?xml version='1.0' encoding='utf-8'?>\n<!-- <r> --><?pi x?>\n<r a='1' xmlns='urn:r' xmlns:p='urn:p'>";
    // With a share for each byte, every start tag of a child that declares no namespace is a cut, even in a comment.
    std::string const file =
        head + "\n<m/>\n<c>1</c>\n<c a='&gt;x>'>2</c><!-- <c> -->\n<c/><c xmlns='urn:o'>4</c><cc/><c>5</c>\n</r>\n";
    test::TempFolder_t const folder;
    auto const parts = DocumentParts_t::Cut(folder.Write(L"a.xml", file), cShape, 1000, 1);
    ASSERT_TRUE(parts.has_value());
    // Stands in for the rest of the file in each part but the last, which keeps the file's own
    // end.
    std::string const end = "<c a='0'/></r>";
    EXPECT_THAT(TextsOf(*parts, file),
                testing::ElementsAre(head + "\n<m/>\n" + end, head + "<c>1</c>\n" + end,
                                     head + "<c a='&gt;x>'>2</c><!-- " + end, head + "<c> -->\n" + end,
                                     head + "<c/><c xmlns='urn:o'>4</c><cc/>" + end, head + "<c>5</c>\n</r>\n"));

    // Each part reads as a document of its own, from the file, unless a cut lies within other markup.
    std::vector<std::vector<std::wstring>> const children = {
        {L"m", L"c"}, {L"c", L"c"}, {}, {}, {L"c", L"c", L"cc", L"c"}, {L"c"}};
    for (std::size_t part = 0; part < parts->Count(); ++part) {
        IPartStream_t stream(*parts, part, std::make_shared<Namespaces_t const>());
        // An empty list marks a part that cannot be read. The third part ends inside a comment
        // left open; the fourth starts with the commented c, which is still open when the root's
        // end tag comes.
        if (children[part].empty()) {
            EXPECT_THROW(Reader_t(stream.InputSource(), Namespaces_t()), Exception_t) << part;
            continue;
        }
        Reader_t const reader(stream.InputSource(), Namespaces_t());
        EXPECT_EQ(ChildrenOf(reader.Node()), children[part]) << part;
        // The attribute stands in the head, which is repeated in front of each part, so later
        // parts have it too.
        EXPECT_NE(FindAttributeByName(&reader.Node(), L"a"), nullptr);
    }
}

TEST(DocumentParts, PartsAreAsEvenAsTheChildrenAllowAndNoSmallerThanAsked) {
    std::string file = "<r xmlns='urn:q'>";
    for (int i = 0; i < 100; ++i) file += "<c>x</c>";
    file += "</r>";
    test::TempFolder_t const folder;
    std::wstring const path = folder.Write(L"a.xml", file);

    // 804 bytes after the root's start tag, so the quarters start at the first child from 201, 402 and 603 on.
    auto const parts = DocumentParts_t::Cut(path, cShape, 4, 1);
    ASSERT_TRUE(parts.has_value());
    std::vector<std::size_t> counts;
    for (std::string const& text : TextsOf(*parts, file)) {
        std::size_t count = 0;
        for (std::size_t at = 0; (at = text.find("<c>", at)) != std::string::npos; ++at) ++count;
        counts.push_back(count);
    }
    // Children start at multiples of 8 behind the root's start tag, so the cuts fall at 208, 408
    // and 608. That gives 208 / 8 = 26 children, then 25 and 25, and 24 remain.
    EXPECT_THAT(counts, testing::ElementsAre(26, 25, 25, 24));

    // The minimum size wins over the number asked for: 804 bytes hold two parts of 402 but just
    // one of 403, and a single part is answered as no cut.
    EXPECT_EQ(DocumentParts_t::Cut(path, cShape, 4, 402)->Count(), 2u);
    EXPECT_FALSE(DocumentParts_t::Cut(path, cShape, 4, 403).has_value());
    EXPECT_FALSE(DocumentParts_t::Cut(path, cShape, 1, 1).has_value());
}

TEST(DocumentParts, OnlyADocumentThatFitsIsCut) {
    std::string const children = "<c/><c/></r>";
    // In the refused cases with a leading d, a cut before the later child would leave something on
    // both sides. What rules it out is the child itself: another name, a namespace declaration of
    // its own, or a start tag of more than 70,000 bytes.
    struct {
        std::string content;
        bool isCut;
    } const cases[] = {
        {"<r xmlns='urn:r'>" + children, true},
        {"\xEF\xBB\xBF<?xml version='1.0' encoding='ISO-8859-1'?><r xmlns = \"urn:q\">" + children, true},
        {"<?xml version='1.0' encoding='windows-1252'?><r xmlns='urn:r'>" + children, true},
        {"<!DOCTYPE r><r xmlns='urn:r'>" + children, false},
        {"<?xml version='1.0' encoding='UTF-16'?><r xmlns='urn:r'>" + children, false},
        {"<?xml version='1.0' encoding='Shift_JIS'?><r xmlns='urn:r'>" + children, false},
        {"<p:r xmlns:p='urn:r'><p:c/><p:c/></p:r>", false},
        {"<r xmlns='urn:other'>" + children, false},
        {"<r>" + children, false},
        {"<r xmlns='urn:r'/>" + children, false},
        {"<r xmlns='urn:r'><d/><d/><cc/></r>", false},
        {"<r xmlns='urn:r'><d/><c xmlns='urn:o'/></r>", false},
        {"<r xmlns='urn:r'><d/><c a='" + std::string(70'000, 'x') + "'/></r>", false},
        {"<!-- <r xmlns='urn:r'>" + children, false},
    };
    test::TempFolder_t const folder;
    for (auto const& [content, isCut] : cases) {
        EXPECT_EQ(DocumentParts_t::Cut(folder.Write(L"a.xml", content), cShape, 10, 1).has_value(), isCut)
            << content.substr(0, 80);
    }
    // A missing file and a folder give an empty result, not an exception.
    EXPECT_FALSE(DocumentParts_t::Cut(folder / L"missing", cShape, 10, 1).has_value());
    EXPECT_FALSE(DocumentParts_t::Cut(folder.Path(), cShape, 10, 1).has_value());
}

TEST(DocumentParts, APartIsReadFromTheFileAsItWasWhenCut) {
    test::TempFolder_t const folder;
    std::wstring const path = folder.Write(L"a.xml", "<r xmlns='urn:r'><c>1</c><c>2</c></r>");
    auto const parts = DocumentParts_t::Cut(path, cShape, 10, 1);
    ASSERT_TRUE(parts.has_value());
    // The second part takes bytes 0 to 17 and 25 to 37. The rewritten file ends at byte 25, so
    // reading that part must raise instead of giving a shortened document.
    folder.Write(L"a.xml", "<r xmlns='urn:r'><c>1</c>");
    IPartStream_t stream(*parts, 1, std::make_shared<Namespaces_t const>());
    EXPECT_THROW(Reader_t(stream.InputSource(), Namespaces_t()), Exception_t);
}

TEST(DocumentParts, DamagedDocumentsAreCutAndReadSafely) {
    std::string const file =
        "\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?><!-- c --><r a='&gt;' xmlns='urn:r'>"
        "<c x=\"1\"><d>t</d></c>\n<c/><!-- <c> --><c><![CDATA[<c>]]></c><?p <c>?><c y='>'/></r>";
    test::TempFolder_t const folder;
    std::size_t readParts = 0;
    test::ForEachDamaged(test::Bytes(file), 300, [&](test::Bytes_t const& damaged) {
        std::wstring const path = folder.Write(L"a.xml", damaged);
        auto const parts = DocumentParts_t::Cut(path, cShape, 1000, 1);
        if (!parts) return;
        for (std::size_t part = 0; part < parts->Count(); ++part, ++readParts) {
            IPartStream_t stream(*parts, part, std::make_shared<Namespaces_t const>());
            // A damaged part may be read or refused, but Exception_t is the one kind of refusal
            // accepted here.
            try {
                Reader_t const reader(stream.InputSource(), Namespaces_t());
            } catch (Exception_t const&) {
            }
        }
    });
    EXPECT_GT(readParts, 1000u);  // Most forms are still cut, each into several parts.
}

}  // namespace
}  // namespace xml
