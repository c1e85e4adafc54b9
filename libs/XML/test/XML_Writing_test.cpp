/*
 * Tests writing typed trees as XML text: namespaces and prefixes, schema locations, files, and the
 * refusal of what XML cannot express. Box_t is a small element type whose member table drives the
 * output; its instances serve as roots and as wildcards within one another. Most checks write a
 * root to a string and compare the text, and the file test writes to a folder and to a device that
 * is full.
 */
#include "Test_Expect.h"
#include "Test_Files.h"
#include "XML_Exception.h"
#include "XML_Members.h"
#include "XML_SchemaBuiltIn.h"
#include "XML_Writer.h"

namespace xml {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

constexpr char cDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n";
constexpr char cXsi[] = "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";

// The inherited constructor takes the namespace, the schema location and the prefix, in that
// order.
struct Box_t final : Wildcard_t {
    using Wildcard_t::Wildcard_t;
    XercesString_t LocalName() const override { return u"box"; }
    Members_t Members() const override {
        static constexpr std::array cMembers{Element<&Box_t::label>(u"label"), OpenContent<&Box_t::any>(),
                                             Attribute<&Box_t::type>(u"xsi:type")};
        return cMembers;
    }

    Optional_t<String_t> label;
    Wildcards_t any;
    Optional_t<String_t> type;
};

std::string Written(Wildcard_t const& root) {
    OStringStream_t out;
    root.Write(out);
    return out.Str();
}

TEST(Writing, MembersTakeTheNamespaceOfTheirParent) {
    Box_t plain(u"urn:a", {}, {});
    plain.label = String_t(L"\u00E9<\U0001F600");
    // Characters outside ASCII are written as they are; the less-than sign is escaped.
    EXPECT_EQ(Written(plain),
              cDeclaration + std::string("<box xmlns=\"urn:a\">\n  <label>\u00E9&lt;\U0001F600</label>\n</box>\n"));

    Box_t prefixed(u"urn:a", {}, u"p");
    prefixed.label = String_t(L" ");
    // The label's value is a single blank, which must survive: no line break or indentation may be
    // added inside it.
    EXPECT_EQ(Written(prefixed),
              cDeclaration + std::string("<p:box xmlns:p=\"urn:a\">\n  <p:label> </p:label>\n</p:box>\n"));
}

TEST(Writing, TheRootNamesTheSchemasOfAllItsWildcards) {
    auto const typed = glo::MakeSmart<Box_t>(u"urn:a", u"old.xsd", u"a");
    typed->type = String_t(L"crate");
    Box_t root(u"urn:b", u"b.xsd", {});
    root.any.Elements({typed, typed, glo::MakeSmart<Box_t>(u"urn:a", u"a.xsd", u"a")});
    // Each namespace is named once: for urn:a the later a.xsd replaces old.xsd. The children rely
    // on the root's xsi declaration and do not repeat it.
    EXPECT_THAT(Written(root), HasSubstr(std::string("<box xmlns=\"urn:b\" ") + cXsi +
                                         " xsi:schemaLocation=\"urn:a a.xsd urn:b b.xsd\">\n"
                                         "  <a:box xmlns:a=\"urn:a\" xsi:type=\"crate\"/>\n"));

    Box_t unlocated({}, {}, {});
    unlocated.type = String_t(L"crate");
    // The xsi:type attribute alone is enough to need the declaration.
    EXPECT_THAT(Written(unlocated), HasSubstr(std::string("<box ") + cXsi + " xsi:type=\"crate\"/>"));
    EXPECT_THAT(Written(Box_t({}, u"n.xsd", {})),
                HasSubstr(std::string("<box ") + cXsi + " xsi:noNamespaceSchemaLocation=\"n.xsd\"/>"));
}

TEST(Writing, AFileIsCompleteWhenWriteReturnsOrElseItRaises) {
    test::TempFolder_t const folder;
    Box_t const root({}, {}, {});
    OFileStream_t file(folder / L"\u00E9%20.xml");
    root.Write(file);
    // The stream is still in scope here, so the text must have reached the file by the time Write
    // returned.
    EXPECT_EQ(test::ReadText(folder / L"\u00E9%20.xml"), cDeclaration + std::string("<box/>\n"));

    // This device can be opened but refuses data for lack of space, so the failure first shows
    // while writing.
    OFileStream_t full(L"/dev/full");
    EXPECT_THROW(root.Write(full), Exception_t);
    EXPECT_THAT(test::Raised<Exception_t>([&] { OFileStream_t(folder / L"no/such.xml"); }).what(),
                StartsWith("Exception message is: unable to open file"));
}

TEST(Writing, WhatXmlCannotHoldIsRefused) {
    Box_t root({}, {}, {});
    // XML 1.0 does not allow this control character, not even as a character reference.
    root.label = String_t(L"\x01");
    EXPECT_THAT(test::Raised<Exception_t>([&] { Written(root); }).what(), StartsWith("Fatal Error: \nMessage: "));

    constexpr int cInvalidCharacter = 5;
    // The blank makes this an invalid element name, which is refused when the element is created,
    // before anything is written.
    auto const error = test::Raised<DomException_t>([] { DomDocument_t({}, {}, u"a").CreateElement({}, u"no name"); });
    EXPECT_EQ(error.Code(), cInvalidCharacter);
    EXPECT_THAT(error.what(), StartsWith("Dom Exception code is: 5\nDom Exception Message is: "));
}

}  // namespace
}  // namespace xml
