// A long document cut between children of its root, into parts that can be read apart, each on a thread of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "XML_IStream.h"
#include "XML_String.h"

namespace xml {

// Each part reads as a document of its own: the document's start up to the end of the root's start tag, the part's
// children, and, but for the last part, a child of the caller's and the root's end tag; the first part has no second
// start. A cut is only a guess at where a child starts, which reading the parts checks: where each part is well-formed,
// every cut lies between children of the root, and the document is well-formed too. Where, in addition, the root's
// content lets the children repeat, a child of that name cannot follow anything that a run of them cannot, and no
// schema constrains identities across elements, the document is valid exactly when each part is, and the parts hold
// the root's children in order, each part's own child last but for the last part.
class DocumentParts_t {
public:
    struct Shape_t {
        std::string_view root;               // Its name, without a prefix.
        std::span<XercesView_t const> uris;  // The root declares one of these as the default namespace.
        std::string_view child;              // The name of the children to cut before, without a prefix.
        std::string_view closing;            // A whole child of that name, valid anywhere that one is.
    };

    // Cuts before the start tag of a child of that name that declares no namespace, where one comes first after each
    // share of even size. Nothing when the file gives fewer than two parts of `leastBytes` at least, cannot be read,
    // has a document type declaration, or may be in an encoding other than UTF-8 or a single-byte one like ASCII.
    static std::optional<DocumentParts_t> Cut(std::wstring const& path, Shape_t const& shape, std::size_t mostParts,
                                              std::uint64_t leastBytes);

    std::size_t Count() const { return mStarts.size(); }

    // Of the file, in the order that they are read, and then the text that closes the part.
    struct Ranges_t {
        std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;  // From, to.
        std::string end;
    };
    Ranges_t RangesOf(std::size_t part) const;
    std::wstring const& Path() const { return mPath; }

private:
    DocumentParts_t() = default;

    std::wstring mPath;
    std::uint64_t mSize = 0;             // Of the file, when it was cut.
    std::uint64_t mHeadEnd = 0;          // Where the root's start tag ends.
    std::vector<std::uint64_t> mStarts;  // Where the children of each part start; the first at mHeadEnd.
    std::string mEnd;                    // Of each part but the last: its own child and the root's end tag.
};

// One part of a document, as a document of its own. It reads the file as it was when it was cut.
class IPartStream_t : public IStream_t {
public:
    IPartStream_t(DocumentParts_t const& parts, std::size_t part, SharedNamespaces_t namespaces);
};

}  // namespace xml
