/*
 * Turns Xerces exceptions into the layer's own and keeps the first complaint of a parse. The three
 * Convert functions build a text and throw it, so they do not return. In FirstError_t whatever
 * follows the first complaint is dropped, and RecordLimit() also notes whether a limit came first.
 */
#include "XML_Errors.h"

#include <array>

#include <xercesc/dom/DOMImplementation.hpp>

#include "XML_String.h"

namespace xml {
namespace {

std::wstring Heading(std::wstring const& kind, std::wstring const& document) {
    return document.empty() ? L"" : kind + L"Error in document: '" + document + L"'\n";
}

}  // namespace

void ConvertParserException(xerces::XMLException const& error, std::wstring const& document, glo::Origin_t origin) {
    throw Exception_t(Heading(L"", document) + L"Exception message is: " + XercesToWide(error.getMessage()), origin);
}

void ConvertSaxException(xerces::SAXException const& error, std::wstring const& document, glo::Origin_t origin) {
    throw SaxException_t(Heading(L"Sax ", document) + L"Sax Exception message is: " + XercesToWide(error.getMessage()),
                         origin);
}

void ConvertDomException(xerces::DOMException const& error, std::wstring const& document, glo::Origin_t origin) {
    std::wstring text = Heading(L"Dom ", document) + L"Dom Exception code is: " + std::to_wstring(error.code);
    std::array<XMLCh, 2048> message{};
    // The size passed leaves out the last unit, which stays zero and ends the text even if the
    // message fills the buffer.
    if (xerces::DOMImplementation::loadDOMExceptionMsg(error.code, message.data(), message.size() - 1)) {
        text += L"\nDom Exception Message is: " + XercesToWide(message.data());
    }
    throw DomException_t(text, error.code, origin);
}

void FirstError_t::Record(Severity_t severity, Place_t const& place, char16_t const* message) {
    // mText doubles as the flag. It gets at least its heading, so an error without place or
    // message still counts as the first.
    if (!mText.empty()) return;
    mText = severity == Severity_t::Fatal ? L"Fatal Error: " : L"Error: ";
    if (place.uri && *place.uri) {
        mText += L"\nFile Path: " + XercesToWide(place.uri) + L", line: " + std::to_wstring(place.line) + L", char: " +
                 std::to_wstring(place.column);
    }
    if (message && *message) mText += L"\nMessage: " + XercesToWide(message);
}

void FirstError_t::RecordLimit(Place_t const& place, char16_t const* message) {
    // This must come before Record(), which fills mText and would make the test false.
    mIsLimit = mText.empty();
    Record(Severity_t::Fatal, place, message);
}

}  // namespace xml
