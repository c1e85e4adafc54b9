#include "XML_LSParser.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLGrammarPoolImpl.hpp>
#include <xercesc/parsers/SAX2XMLReaderImpl.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/validators/schema/ComplexTypeInfo.hpp>
#include <xercesc/validators/schema/SchemaElementDecl.hpp>
#include <xercesc/validators/schema/SchemaGrammar.hpp>

#include "XML_IStream.h"

namespace xml {
namespace {

using xerces::XMLUni;

constexpr std::size_t cMostExpansions = 5000;   // Of entities, in a whole document.
constexpr std::size_t cLargestExpansion = 256;  // Of the entities within one entity.

// A source that cannot be opened.
class EmptyInputSource_t final : public xerces::InputSource {
public:
    explicit EmptyInputSource_t(XMLCh const* systemId) : InputSource(systemId) {}

    xerces::BinInputStream* makeStream() const override { return nullptr; }
};

std::size_t CountEntityReferences(XercesView_t text) {
    constexpr XercesView_t cSingleCharacters[] = {u"&#", u"&amp;", u"&lt;", u"&gt;", u"&quot;", u"&apos;"};
    std::size_t count = 0;
    for (std::size_t at = 0; (at = text.find_first_of(u"&%", at)) != text.npos; ++at) {
        count +=
            std::ranges::none_of(cSingleCharacters, [&](auto start) { return text.substr(at).starts_with(start); });
    }
    return count;
}

std::vector<std::unique_ptr<LSParser_t>>& IdleParsers() {
    thread_local std::vector<std::unique_ptr<LSParser_t>> parsers;
    return parsers;
}

}  // namespace

// SAX has no event for the XML declaration.
class LSParser_t::Sax_t final : public xerces::SAX2XMLReaderImpl {
public:
    explicit Sax_t(xerces::XMLGrammarPool* grammars)
        : SAX2XMLReaderImpl(xerces::XMLPlatformUtils::fgMemoryManager, grammars) {}

    XercesString_t encodingName;

private:
    void XMLDecl(XMLCh const*, XMLCh const* encoding, XMLCh const*, XMLCh const*) override {
        encodingName = encoding ? encoding : u"";
    }
};

// Hears the errors, and the declarations of a DTD.
class LSParser_t::Watch_t final : public xerces::DefaultHandler {
public:
    explicit Watch_t(LSParser_t& parser) : mParser(parser) {}

    void Clear() {
        mHasElementRules = false;
        mWorstExpansion = 1;
    }

    bool HasElementRules() const { return mHasElementRules; }

private:
    void error(xerces::SAXParseException const& error) override { Record(FirstError_t::Severity_t::Error, error); }
    void fatalError(xerces::SAXParseException const& error) override { Record(FirstError_t::Severity_t::Fatal, error); }
    void elementDecl(XMLCh const*, XMLCh const*) override { mHasElementRules = true; }

    // The library limits expansion only outside the DTD. No entity can contain itself, so the product of the
    // references in all of them bounds what any one expands to.
    void internalEntityDecl(XMLCh const*, XMLCh const* value) override {
        mWorstExpansion *= std::max<std::size_t>(CountEntityReferences(value), 1);
        if (mWorstExpansion <= cLargestExpansion) return;
        mParser.mBuilder.Refuse(u"entity expansions are nested too deeply");
        mParser.mError.RaiseIfAny();  // The whole DTD is one step, so this cannot wait.
    }

    void Record(FirstError_t::Severity_t severity, xerces::SAXParseException const& error) {
        mParser.mError.Record(severity, {error.getSystemId(), error.getLineNumber(), error.getColumnNumber()},
                              error.getMessage());
    }

    LSParser_t& mParser;
    bool mHasElementRules = false;
    std::size_t mWorstExpansion = 1;
};

// Never answers null, which would let the library fetch the thing itself. What a DTD includes reads as empty, so that
// the document loads. An external entity in the content fails, as its text would be missing.
class LSParser_t::LSResourceResolver_t final : public xerces::XMLEntityResolver {
public:
    explicit LSResourceResolver_t(TreeBuilder_t const& builder) : mBuilder(builder) {}

private:
    xerces::InputSource* resolveEntity(xerces::XMLResourceIdentifier* resource) override {
        XMLCh const* const id = resource->getSystemId() ? resource->getSystemId() : u"";
        if (mBuilder.HasRoot()) return std::make_unique<EmptyInputSource_t>(id).release();
        static constexpr XMLByte cNothing[1] = {};
        return std::make_unique<xerces::MemBufInputSource>(cNothing, 0, id).release();
    }

    TreeBuilder_t const& mBuilder;
};

LSParser_t::LSParser_t(xerces::XMLGrammarPool* grammars)
    : mBuilder(*this, mError),
      mWatch(std::make_unique<Watch_t>(*this)),
      mResolver(std::make_unique<LSResourceResolver_t>(mBuilder)),
      mSax(MakeParserObject<Sax_t>(grammars)) {
    mSax->setContentHandler(&mBuilder);
    mSax->setLexicalHandler(&mBuilder);
    mSax->setErrorHandler(mWatch.get());
    mSax->setDeclarationHandler(mWatch.get());
    mSax->setXMLEntityResolver(mResolver.get());
    mLimits.setEntityExpansionLimit(cMostExpansions);
    SetProperty(XMLUni::fgXercesSecurityManager, &mLimits);
    SetFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    SetFeature(XMLUni::fgXercesLoadExternalDTD, false);
    SetFeature(XMLUni::fgXercesLoadSchema, false);
    SetFeature(XMLUni::fgXercesSchema, false);
    SetDoNamespaces(true);
    SetFeature(XMLUni::fgXercesDynamic, false);
}

LSParser_t::~LSParser_t() = default;

namespace {

// An idle parser that validates by the schemas, if there is one.
template <class Registry>
LSParser_t::Loan_t LendIdle(Registry const& schemas, auto const& schemaOf) {
    auto& idle = IdleParsers();
    auto const found = std::ranges::find_if(idle, [&](auto const& parser) {
        return std::ranges::equal(parser->Schemas(), schemas, [&](auto const& held, auto const& wanted) {
            return held.first == wanted.first && held.second == schemaOf(wanted.second);
        });
    });
    if (found == idle.end()) return {};
    LSParser_t::Loan_t parser(found->release());
    idle.erase(found);
    return parser;
}

// Compiled once, and shared by the parsers of every thread from then on, as a pool of grammars that is locked may be.
// A complex type writes its content model out for the validator's messages on first use and keeps it. In grammars
// that several threads share, that first use must come before them, or two threads write it at once.
void FormatContentModels(xerces::XMLGrammarPool& grammars) {
    auto each = grammars.getGrammarEnumerator();
    while (each.hasMoreElements()) {
        xerces::Grammar& grammar = each.nextElement();
        if (grammar.getGrammarType() != xerces::Grammar::SchemaGrammarType) continue;
        auto& schema = static_cast<xerces::SchemaGrammar&>(grammar);
        if (auto* types = schema.getComplexTypeRegistry()) {
            xerces::RefHashTableOfEnumerator<xerces::ComplexTypeInfo> type(types);
            while (type.hasMoreElements()) type.nextElement().getFormattedContentModel();
        }
        auto element = schema.getElemEnumerator();
        while (element.hasMoreElements()) {
            if (xerces::ComplexTypeInfo const* info = element.nextElement().getComplexTypeInfo())
                info->getFormattedContentModel();
        }
    }
}

xerces::XMLGrammarPool* SharedGrammars(Schemas_t const& schemas) {
    Lib_t const lib;  // Ready before the grammars are made, so that it ends after they do.
    static std::mutex mutex;
    static std::vector<std::pair<Schemas_t, std::unique_ptr<xerces::XMLGrammarPool>>> compiled;
    std::lock_guard const lock(mutex);
    auto const found = std::ranges::find(
        compiled, schemas, [](auto const& entry) -> auto const& { return entry.first; });
    if (found != compiled.end()) return found->second.get();

    std::unique_ptr<xerces::XMLGrammarPool> grammars =
        MakeParserObject<xerces::XMLGrammarPoolImpl>(xerces::XMLPlatformUtils::fgMemoryManager);
    {
        LSParser_t compiler(grammars.get());
        compiler.SetSchemaValidation(schemas);
        compiler.LoadSchemas(schemas);
    }
    Guarded([&] {
        FormatContentModels(*grammars);
        grammars->lockPool();
    });
    return compiled.emplace_back(schemas, std::move(grammars)).second.get();
}

}  // namespace

LSParser_t::Loan_t LSParser_t::Borrow(Schemas_t const& schemas) {
    if (auto parser = LendIdle(schemas, std::identity())) return parser;
    if (schemas.empty()) return Loan_t(std::make_unique<LSParser_t>().release());
    auto parser = std::make_unique<LSParser_t>(SharedGrammars(schemas));
    parser->SetSchemaValidation(schemas);
    return Loan_t(parser.release());
}

// Without building the schemas' registry for each document.
LSParser_t::Loan_t LSParser_t::Borrow(Namespaces_t const& namespaces) {
    auto const schemaOf = [](Classes_t const& classes) -> win::ResourceId_t const& { return classes.schema; };
    if (auto parser = LendIdle(namespaces, schemaOf)) return parser;
    return Borrow(SchemasOf(namespaces));
}

void LSParser_t::GiveBack_t::operator()(LSParser_t* parser) const {
    std::unique_ptr<LSParser_t> owned(parser);
    try {
        owned->Reset();
        IdleParsers().push_back(std::move(owned));
    } catch (std::exception const&) {  // The next reader gets a new one.
    }
}

void LSParser_t::SetFeature(XMLCh const* name, bool value) {
    Guarded([&] { mSax->setFeature(name, value); });
}

void LSParser_t::SetProperty(XMLCh const* name, void* value) {
    Guarded([&] { mSax->setProperty(name, value); });
}

void LSParser_t::SetDoNamespaces(bool value) {
    SetFeature(XMLUni::fgSAX2CoreNameSpaces, value);
}

void LSParser_t::SetSchemaValidation(Schemas_t const& schemas) {
    SetValidationScheme(ValidationScheme_t::Always);
    SetFeature(XMLUni::fgSAX2CoreValidation, true);  // For the schemas themselves.
    SetFeature(XMLUni::fgXercesSchema, true);
    SetFeature(XMLUni::fgXercesSchemaFullChecking, true);
    SetFeature(XMLUni::fgXercesSkipDTDValidation, true);  // A document must not bring its own rules.
    SetFeature(XMLUni::fgXercesUseCachedGrammarInParse, true);
    if (schemas.contains(u"")) {
        SetProperty(XMLUni::fgXercesSchemaExternalNoNameSpaceSchemaLocation, XercesString_t().data());
    }
    mSchemas = schemas;
}

void LSParser_t::LoadSchemas(Schemas_t const& schemas) {
    for (auto const& [uri, resource] : schemas) {
        IResourceStream_t schema(resource);
        Guarded([&] { mSax->loadGrammar(schema.InputSource(), xerces::Grammar::SchemaGrammarType, true); });
        mError.RaiseIfAny();
    }
}

Node_t LSParser_t::Parse(xerces::InputSource& input) {
    Start(input).Children();
    Finish();
    return std::move(mBuilder.Root());
}

Node_t const& LSParser_t::Start(xerces::InputSource& input) {
    Reset();

    // Validation begins after the prolog. The library would otherwise take any DOCTYPE for a grammar, and load an
    // external DTD, in which it mismanages its memory.
    SetFeature(XMLUni::fgSAX2CoreValidation, false);
    Guarded([&] { ReadProlog(input); });
    SetFeature(XMLUni::fgSAX2CoreValidation, mScheme == ValidationScheme_t::Always ||
                                                 (mScheme == ValidationScheme_t::Auto && mWatch->HasElementRules()));

    while (!mBuilder.HasRoot()) Step();
    return mBuilder.Root();
}

void LSParser_t::ReadProlog(xerces::InputSource& input) {
    try {
        mIsScanning = mSax->parseFirst(input, mToken);
    } catch (xerces::XMLException const& error) {  // An input that cannot be opened is not reported to the handler.
        mError.Record(FirstError_t::Severity_t::Fatal, {}, error.getMessage());
    }
}

void LSParser_t::Complete(Node_t const& element) {
    while (TreeBuilder_t::IsOpen(element)) Step();
}

Node_t const* LSParser_t::NextChild(Node_t const& element) {
    SkipTo(mBuilder.DepthOf(element));
    mBuilder.DropChildren();
    while (TreeBuilder_t::IsOpen(element) && !TreeBuilder_t::FirstChild(element)) Step();
    return TreeBuilder_t::FirstChild(element);
}

void LSParser_t::Finish() {
    mError.RaiseIfAny();
    SkipTo(0);
    while (mIsScanning) Step();
}

void LSParser_t::Reset() {
    if (std::exchange(mIsScanning, false)) Guarded([&] { mSax->parseReset(mToken); });
    mSax->encodingName.clear();
    mBuilder.Clear();
    mWatch->Clear();
    mError.Clear();
}

XercesString_t const& LSParser_t::EncodingName() const {
    return mSax->encodingName;
}

// One tag, or one run of text.
void LSParser_t::Step() {
    mError.RaiseIfAny();
    if (!std::exchange(mIsScanning, false)) throw Exception_t(L"Fatal Error: \nMessage: the document ends too early");
    mIsScanning = Guarded([&] { return mSax->parseNext(mToken); });
    mError.RaiseIfAny();
}

void LSParser_t::SkipTo(std::size_t depth) {
    mBuilder.SetSkipping(true);
    while (mBuilder.Depth() > depth) Step();
    mBuilder.SetSkipping(false);
}

Schemas_t SchemasOf(Namespaces_t const& namespaces) {
    Schemas_t schemas;
    for (auto const& [uri, classes] : namespaces) schemas.emplace(uri, classes.schema);
    return schemas;
}

}  // namespace xml
