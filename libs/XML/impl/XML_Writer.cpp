/*
 * Writes a DOM document to a stream as indented UTF-8, using the load and save interface of
 * Xerces. The error handler notes what goes wrong and tells the serializer to stop, and Write
 * raises the error afterwards. The stream is flushed only if there was none.
 */
#include "XML_Writer.h"

#include <memory>
#include <utility>

#include <xercesc/dom/DOM.hpp>

#include "XML_Errors.h"

namespace xml {
namespace {

using xerces::XMLUni;

class DomErrorHandler_t final : public xerces::DOMErrorHandler {
public:
    FirstError_t first;

    bool handleError(xerces::DOMError const& error) override {
        // True lets the serializer go on, so a warning neither stops the writing nor is recorded.
        if (error.getSeverity() == xerces::DOMError::DOM_SEVERITY_WARNING) return true;
        bool const isFatal = error.getSeverity() == xerces::DOMError::DOM_SEVERITY_FATAL_ERROR;
        xerces::DOMLocator const& place = *error.getLocation();
        first.Record(isFatal ? FirstError_t::Severity_t::Fatal : FirstError_t::Severity_t::Error,
                     {place.getURI(), place.getLineNumber(), place.getColumnNumber()}, error.getMessage());
        return false;
    }
};

// Objects made by the DOM library are given back with release() rather than delete; as a deleter
// this does so on exceptions too.
struct Release_t {
    void operator()(auto* object) const { object->release(); }
};

void Configure(xerces::DOMConfiguration& configuration, xerces::DOMErrorHandler& errors) {
    std::pair<XMLCh const*, bool> const features[] = {
        {XMLUni::fgDOMWRTSplitCdataSections, false},
        {XMLUni::fgDOMWRTDiscardDefaultContent, false},
        {XMLUni::fgDOMWRTFormatPrettyPrint, true},
        {XMLUni::fgDOMWRTXercesPrettyPrint, false},  // No empty lines between the children of the root.
        {XMLUni::fgDOMWRTBOM, false},
    };
    configuration.setParameter(XMLUni::fgDOMErrorHandler, &errors);
    for (auto const& [name, value] : features) {
        // Setting a parameter that the serializer does not support would throw, so such a feature
        // is left at its default.
        if (configuration.canSetParameter(name, value)) configuration.setParameter(name, value);
    }
}

}  // namespace

void Writer_t::Write(OStream_t& stream, DomDocument_t const& document) const {
    xerces::DOMImplementationLS* const library = xerces::DOMImplementationRegistry::getDOMImplementation(u"LS");
    if (!library) throw Exception_t(L"Dom LS API not supported");

    // It stands outside the lambda because the serializer keeps a pointer to it, and because the
    // error is read after the serializer is gone.
    DomErrorHandler_t errors;
    bool const isWritten = Guarded([&] {
        std::unique_ptr<xerces::DOMLSSerializer, Release_t> const serializer(library->createLSSerializer());
        std::unique_ptr<xerces::DOMLSOutput, Release_t> const output(library->createLSOutput());
        Configure(*serializer->getDomConfig(), errors);
        output->setEncoding(u"UTF-8");
        output->setByteStream(&stream.OutputTarget());
        try {
            return serializer->write(&document.Get(), output.get());
        } catch (xerces::DOMException const&) {
            // If the handler has recorded an error, that one is thrown in place of the
            // DOMException; otherwise the exception goes on to Guarded.
            errors.first.RaiseIfAny();  // It says more.
            throw;
        }
    });
    // The serializer can return false without having called the handler, and this gives RaiseIfAny
    // something to throw.
    if (!isWritten) errors.first.Record(FirstError_t::Severity_t::Fatal, {}, u"the document could not be written");
    errors.first.RaiseIfAny();
    stream.Flush();
}

}  // namespace xml
