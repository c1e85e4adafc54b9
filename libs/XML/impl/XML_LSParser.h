#pragma once

#include <cstddef>
#include <memory>

#include <xercesc/framework/XMLGrammarPool.hpp>
#include <xercesc/framework/XMLPScanToken.hpp>
#include <xercesc/util/SecurityManager.hpp>

#include "GLO_NonCopyable.h"
#include "XML_Namespaces.h"
#include "XML_TreeBuilder.h"

namespace xml {

// The validating parser. It moves through a document only as far as its nodes ask it to, and raises Exception_t from
// the first error on.
class LSParser_t : glo::NonCopyable_t {
public:
    enum class ValidationScheme_t { Never, Always, Auto };  // Auto: if the DTD in the document declares elements.

    // With grammars that are shared, or to be compiled into.
    explicit LSParser_t(xerces::XMLGrammarPool* grammars = nullptr);
    ~LSParser_t();

    // Each thread keeps the parsers that it has set up, and lends them out; the schemas that they validate by are
    // compiled once for all threads. Without schemas the scheme is Auto.
    struct GiveBack_t {
        void operator()(LSParser_t* parser) const;
    };
    using Loan_t = std::unique_ptr<LSParser_t, GiveBack_t>;
    static Loan_t Borrow(Schemas_t const& schemas);
    static Loan_t Borrow(Namespaces_t const& namespaces);  // By their schemas.

    void SetFeature(XMLCh const* name, bool value);
    void SetProperty(XMLCh const* name, void* value);
    void SetDoNamespaces(bool value);
    void SetValidationScheme(ValidationScheme_t scheme) { mScheme = scheme; }
    void SetSchemaValidation(Schemas_t const& schemas);  // By the grammars that the parser has, or will have.
    void LoadSchemas(Schemas_t const& schemas);          // Compiles them into its grammars.

    Node_t Parse(xerces::InputSource& input);  // All of it.

    Node_t const& Start(xerces::InputSource& input);  // Up to the root's start tag.
    void Complete(Node_t const& element);
    Node_t const* NextChild(Node_t const& element);  // In place of the one before; null after the last.
    void Finish();                                   // Checks the rest of the document and keeps none of it.
    void Reset();

    XercesString_t const& EncodingName() const;  // As declared; empty when it is not.
    Schemas_t const& Schemas() const { return mSchemas; }

private:
    class Sax_t;
    class Watch_t;
    class LSResourceResolver_t;

    void ReadProlog(xerces::InputSource& input);
    void Step();
    void SkipTo(std::size_t depth);

    [[no_unique_address]] Lib_t mLib;
    Schemas_t mSchemas;
    ValidationScheme_t mScheme = ValidationScheme_t::Auto;
    FirstError_t mError;
    TreeBuilder_t mBuilder;
    xerces::SecurityManager mLimits;
    std::unique_ptr<Watch_t> mWatch;
    std::unique_ptr<LSResourceResolver_t> mResolver;
    std::unique_ptr<Sax_t> mSax;
    xerces::XMLPScanToken mToken;
    bool mIsScanning = false;
};

Schemas_t SchemasOf(Namespaces_t const& namespaces);

}  // namespace xml
