#pragma once

#include <optional>
#include <string>

#include "XML_Exception.h"
#include "XML_IStream.h"

namespace xml {

// A document that has been read into the classes of its schemas.
class Document_t : glo::NonCopyable_t {
public:
    virtual ~Document_t() = default;

    // Exception_t, and the former root, when the document is unreadable, malformed or invalid.
    void Read(IStream_t& stream) { mRoot = stream.Wildcard(mEncoding); }

    WildcardPtr_t const& Root() const { return mRoot; }

    // Known only if the document declares it by one of the usual names, in capitals.
    glo::Optional_t<glo::Encoding_t> const& Encoding() const { return mEncoding; }

private:
    WildcardPtr_t mRoot;
    glo::Optional_t<glo::Encoding_t> mEncoding;
};

// Whether the whole file reads as a document, or is well-formed but beyond our bounds. False, too, when it cannot be
// opened.
bool IsXmlFile(std::wstring const& path);

// The parser's first complaint, with its line and its column, when the file does not read so; none when it does.
std::optional<std::wstring> XmlComplaint(std::wstring const& path);

}  // namespace xml
