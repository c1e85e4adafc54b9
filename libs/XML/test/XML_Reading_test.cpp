/*
 * Tests reading XML from files and strings: the check for well-formedness, error texts, schemas,
 * entity limits, encodings, and the binding of a tree to typed members. A stream supplies the
 * input source; Document_t reads it whole, while Reader_t exposes a node tree in which the Find
 * functions look up members by name. The typed values are then built from those nodes together
 * with the stream. Some tests write the result again to show what the tree has kept.
 */
#include <filesystem>

#include "Test_Expect.h"
#include "Test_Files.h"
#include "Test_Home.h"
#include "WIN_Exception.h"
#include "XML_Document.h"
#include "XML_Members.h"
#include "XML_Reader.h"
#include "XML_SchemaBuiltIn.h"
#include "XML_Writer.h"

namespace xml {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

// The message is copied into the returned string before the exception that owns it is gone.
std::string ErrorOf(IStream_t&& stream) {
    return test::Raised<Exception_t>([&] { Document_t().Read(stream); }).what();
}

// Each entity holds the one before it ten times.
std::string NestedEntities(std::string const& kind, std::string const& reference) {
    // Level 0 is one blank and each level multiplies by ten, so e9 stands for 1,000,000,000 blanks
    // from a short text. For parameter entities `kind` is the percent sign with a blank, and the
    // reference spells that sign as a character reference, because a bare one may not stand inside
    // a declaration of the internal subset.
    std::string declarations = "<!ENTITY " + kind + "e0 ' '>";
    for (int level = 1; level <= 9; ++level) {
        declarations += "<!ENTITY " + kind + "e" + std::to_string(level) + " '";
        for (int i = 0; i < 10; ++i) declarations += reference + std::to_string(level - 1) + ";";
        declarations += "'>";
    }
    return declarations;
}

TEST(IsXmlFile, AsksOnlyForAWellFormedDocumentThatKeepsItsOwnRules) {
    // A document is held to the element rules it declares itself, so text in an element declared
    // EMPTY fails. Declaring just an entity sets no such rule, and an external document type or
    // schema that is absent does not count against the document.
    struct {
        char const* content;
        bool isXml;
    } const cases[] = {
        {"<a><b/>text</a>", true},
        {"1.5,2.5,Name\n", false},
        {"", false},
        {"<a><b></a>", false},
        {"<a/><a/>", false},
        {"<p:a/>", false},
        {"<!DOCTYPE a SYSTEM 'absent.dtd'><a/>", true},
        {"<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>", true},
        {"<a>&e;</a>", false},  // Nothing is left of the document before.
        {"<!DOCTYPE a [<!ELEMENT a EMPTY>]><a>text</a>", false},
        {"<!DOCTYPE a [<!ELEMENT a EMPTY>]><a/>", true},
        {"<a xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:noNamespaceSchemaLocation='a.xsd'/>", true},
    };
    test::TempFolder_t const folder;
    for (auto const& [content, isXml] : cases) {
        // The name holds a percent sequence, a blank, characters outside ASCII and a lone
        // surrogate; the path must reach the file unchanged, without decoding %20. Each case
        // overwrites the same file.
        EXPECT_EQ(IsXmlFile(folder.Write(L"100%20 \u00E9\U0001F600\xDCFF.xml", content)), isXml) << content;
    }
    EXPECT_FALSE(IsXmlFile(folder / L"missing"));
    EXPECT_FALSE(IsXmlFile(folder.Path()));
}

TEST(Reading, ErrorsSayWhereAndWhy) {
    test::TempFolder_t const folder;
    std::wstring const path = folder.Write(L"cut.xml", "<a>\n<b>te");
    // The second line has five characters, so the position reported, 6, is just behind the last
    // one.
    EXPECT_THAT(ErrorOf(IFileStream_t(path)),
                StartsWith("Fatal Error: \nFile Path: " + std::filesystem::path(path).string() +
                           ", line: 2, char: 6\nMessage: "));
    // A file that cannot be opened has no position, so the message follows at once.
    EXPECT_THAT(ErrorOf(IFileStream_t(folder / L"missing")), StartsWith("Fatal Error: \nMessage: unable to open"));
    // The document is well-formed but its root is not the declared one, which gives an error, not
    // a fatal error.
    EXPECT_THAT(ErrorOf(IStringStream_t("<!DOCTYPE a [<!ELEMENT a EMPTY>]><b/>")),
                StartsWith("Error: \nFile Path: String Stream, line: 1, char: "));
}

TEST(Reading, ASchemaIsTakenInItsOwnEncodingAndCompiledOnce) {
    test::TempFolder_t const folder;
    // Schema names are looked up in this folder while the variable is set.
    test::ScopedEnv_t const resources("QUILLMARK_RESOURCES", folder.Path());
    auto const read = [](char const* document, wchar_t const* schema) {
        IStringStream_t stream(document, {{u"", {win::ResourceId_t(schema)}}});
        Document_t().Read(stream);
    };
    folder.Write(L"a.xsd",
                 "<x:schema xmlns:x='http://www.w3.org/2001/XMLSchema'>"
                 "<x:element name='a' type='x:string' fixed='\u0416'/></x:schema>");
    // The fixed value is a letter outside Latin-1. Had it been lost to a question mark on the way,
    // the next check would pass its document instead of raising.
    EXPECT_NO_THROW(read("<a>\u0416</a>", L"a.xsd"));
    EXPECT_THROW(read("<a>?</a>", L"a.xsd"), Exception_t);

    // The schema has been used by now, so the compiled form must serve the next read although the
    // file has become useless. The order matters: before a first read this text would be compiled.
    folder.Write(L"a.xsd", "no longer a schema");
    EXPECT_NO_THROW(read("<a>\u0416</a>", L"a.xsd"));

    folder.Write(L"b.xsd",
                 "<x:schema xmlns:x='http://www.w3.org/2001/XMLSchema'><x:element name='a' type='b'/></x:schema>");
    // The schema names a type b that it does not define, so it cannot be compiled.
    EXPECT_THROW(read("<a/>", L"b.xsd"), Exception_t);
    EXPECT_THROW(read("<a/>", L"missing.xsd"), win::FileNotFound_t);
}

TEST(Reading, EntitiesCannotBlowADocumentUp) {
    // The entity is one character long, so the last document is refused for the number of its
    // references and not for its size.
    std::string references;
    for (int i = 0; i < 5'001; ++i) references += "&e;";
    for (std::string const& document : {
             "<!DOCTYPE a [" + NestedEntities("", "&e") + "]><a>&e9;</a>",
             "<!DOCTYPE a [" + NestedEntities("", "&e") + "<!ATTLIST a b CDATA '&e9;'>]><a/>",
             "<!DOCTYPE a [" + NestedEntities("% ", "&#37;e") + "%e9;]><a/>",
             "<!DOCTYPE a [<!ENTITY e 'x'>]><a>" + references + "</a>",
         }) {
        EXPECT_THAT(ErrorOf(IStringStream_t(document)), HasSubstr("entity expansions"));
    }

    // 2,000 characters 524 times fit in 1 MiB, and once more do not; the document is still well-formed.
    auto const expanding = [](int uses) {
        std::string document = "<!DOCTYPE a [<!ENTITY e '" + std::string(2000, 'x') + "'>]><a>";
        for (int use = 0; use < uses; ++use) document += "&e;";
        return document + "</a>";
    };
    // 524 uses make 1,048,000 characters, below the 1,048,576 of 1 MiB; 525 make 1,050,000.
    IStringStream_t enough(expanding(524));
    EXPECT_NO_THROW(Document_t().Read(enough));
    IStringStream_t tooMuch(expanding(525));
    EXPECT_THAT(test::Raised<LimitExceeded_t>([&] { Document_t().Read(tooMuch); }).what(),
                HasSubstr("entities expand to more than 1 MiB of text"));
    test::TempFolder_t const folder;
    // The limit on expanded text does not apply to the mere check of the form.
    EXPECT_TRUE(IsXmlFile(folder.Write(L"a.xml", expanding(525))));
}

TEST(Reading, TheEncodingIsTheDeclaredNameExactly) {
    // Case counts, so the lower-case name gives no encoding, just like a missing declaration.
    // ISO-8859-1 is answered as code page 1252.
    struct {
        std::string declaration;
        glo::Optional_t<glo::Encoding_t> encoding;
    } const cases[] = {
        {"<?xml version='1.0' encoding='UTF-8'?>", win::Utf8Encoding()},
        {"", {}},
        {"<?xml version='1.0' encoding='ISO-8859-1'?>", 1252},
        {"<?xml version='1.0' encoding='utf-8'?>", {}},
        {"<?xml version='1.0'?>", {}},
    };
    for (auto const& [declaration, encoding] : cases) {
        IStringStream_t stream(declaration + "<p:a xmlns:p='urn:p'/>");
        Document_t document;
        document.Read(stream);
        EXPECT_TRUE(document.Encoding() == encoding) << declaration;
        auto const& root = document.Root().Make<UnknownWildcard_t>();
        EXPECT_TRUE(root.Namespace().Value() == u"urn:p" && root.Prefix().Value() == u"p");

        // The same stream is read a second time, so its input source has to begin at the start
        // again.
        Reader_t reader(stream.InputSource(), Schemas_t());
        EXPECT_TRUE(reader.Encoding() == encoding && reader.Document().Encoding() == encoding) << declaration;
    }
}

TEST(Reader, KeepsTheWholeTreeAndFindsMembersByNamespace) {
    IStringStream_t stream(
        "<a xmlns='urn:a' xmlns:p='urn:a' id='7'>one<b xmlns='urn:other'/>t<!-- -->wo<![CDATA[<3]]>"
        "<p:b>1</p:b><b>2</b></a>");
    Reader_t reader(stream.InputSource(), Namespaces_t());
    Node_t const* const root = &reader.Node();

    // Both prefixes in use mean the root's namespace, so the prefixed b and the plain one match;
    // the empty b belongs to another namespace and is passed over.
    Vector_t<Integer_t> const all(FindElementsByName(root, L"b"), stream);
    EXPECT_THAT(all, testing::ElementsAre(Integer_t(1), Integer_t(2)));
    EXPECT_EQ(Integer_t(FindElementByName(root, L"b"), stream).Value(), 1);
    EXPECT_FALSE(Optional_t<Integer_t>(FindElementByName(root, L"c"), stream).IsKnown());
    EXPECT_EQ(Integer_t(FindAttributeByName(root, L"id"), stream).Value(), 7);
    // The comment is dropped and the text around it joined to "two", while the CDATA section stays
    // a piece of its own.
    EXPECT_TRUE(Text_t(root).Pieces() == (std::vector<XercesString_t>{u"one", u"two", u"<3"}));
    // Wildcards take elements of any namespace, so the foreign b counts here.
    EXPECT_EQ(Wildcards_t(root, stream).Elements().size(), 3u);

    OStringStream_t out;
    Writer_t().Write(out, reader.Document());
    // The CDATA section comes out as ordinary escaped text.
    EXPECT_THAT(out.Str(), testing::ContainsRegex(
                               "id=\"7\">one\\s*<b xmlns=\"urn:other\"/>two&lt;3\\s*<p:b [^>]*>1</p:b>\\s*<b>2</b>"));
}

TEST(Reader, ALongRepeatedMemberKeepsEveryItemInOrder) {
    // Past the first block of items, and past several of the fixed blocks after it, with one block filled exactly.
    for (int const count : {0, 1, 1023, 1024, 1025, 4096, 5000}) {
        std::string text = "<a>";
        for (int i = 0; i < count; ++i) text += "<b>" + std::to_string(i) + "</b>";
        IStringStream_t stream(text + "</a>");
        Reader_t reader(stream.InputSource(), Namespaces_t());
        // The pointers lead into the reader's tree, so the reader must live as long as they are
        // used.
        std::vector<Node_t const*> const nodes = FindElementsByName(&reader.Node(), L"b");

        Vector_t<Integer_t> const all(nodes, stream);
        ASSERT_EQ(all.size(), static_cast<std::size_t>(count));
        EXPECT_EQ(all.empty(), count == 0);
        EXPECT_EQ(all.end() - all.begin(), count);
        int expected = 0;
        for (Integer_t const& item : all) EXPECT_EQ(item.Value(), expected++);
        // The steps reach 0, 511, 1022 and 1533, on both sides of the first 1,024 items.
        for (int i = 0; i < count; i += 511) EXPECT_EQ(all.at(static_cast<std::size_t>(i)).Value(), i);
        // An empty vector has no last item to ask for.
        if (count > 0) {
            EXPECT_EQ(all.back().Value(), count - 1);
        }

        // A copy goes on growing after its last item.
        Vector_t<Integer_t> copy = all;
        for (Node_t const* node : nodes) copy.Append(node, stream);
        ASSERT_EQ(copy.size(), 2u * static_cast<std::size_t>(count));
        // The second half repeats the first: with 1,025 items, item 1,025 of the copy is 0 again.
        // With none the loop does not run, so there is no division by zero.
        for (int i = 0; i < 2 * count; ++i) ASSERT_EQ(copy[static_cast<std::size_t>(i)].Value(), i % count);
    }
}

struct Note_t final : Element_t {
    // The call stands in this constructor's body because the fields exist by then and Members()
    // resolves to this type; neither holds yet while the base is built.
    Note_t(Node_t const* node, IStream_t& stream) { ReadMembers(node, stream); }
    Members_t Members() const override {
        // The order here is also the order of writing: the title comes before the text, wherever
        // the text stood in the document.
        static constexpr std::array cMembers{Element<&Note_t::title>(u"title"), MixedText<&Note_t::text>(),
                                             Attribute<&Note_t::id>(u"id")};
        return cMembers;
    }

    String_t title;
    Text_t text;
    Integer_t id;
};

TEST(Members, TheFirstOfASingleMemberCountsAndARequiredOneMustBeThere) {
    auto const bind = [](char const* document) {
        IStringStream_t stream(document);
        // The reader and its tree end with this statement and the stream with the function, so the
        // note must hold its own values.
        return Note_t(&Reader_t(stream.InputSource(), Schemas_t()).Node(), stream);
    };
    Note_t const note = bind("<note id='3'>a<title>first</title>c<title>second</title></note>");
    EXPECT_EQ(note.title.Value(), L"first");
    // The parent has no namespace, so a title in another one does not count and the required title
    // is absent.
    EXPECT_THROW(bind("<note id='3'><title xmlns='urn:other'/></note>"), Exception_t);
    EXPECT_THROW(bind("<note><title/></note>"), Exception_t);

    DomDocument_t const document({}, {}, u"notes");
    DomElement_t root = document.RootElement();
    note.AttachNodeTree(root, L"note");
    OStringStream_t out;
    Writer_t().Write(out, document);
    // The second title is gone, and the pieces a and c, once apart, are written together behind
    // the first.
    EXPECT_THAT(out.Str(), testing::ContainsRegex("<note id=\"3\">\\s*<title>first</title>ac\\s*</note>"));
}

}  // namespace
}  // namespace xml
