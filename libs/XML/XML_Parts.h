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
// children, and the root's end tag; the first part has no second start, and the last no added end. Where every part is
// well-formed, so is the document. Where, in addition, the root's content lets the children repeat, nothing else in
// it can match one of them, and the schemas constrain no identities across elements, the document is valid exactly
// when each part is, and the parts hold the root's children in order.
class DocumentParts_t {
public:
    struct Shape_t {
        std::string_view root;               // Its name, without a prefix.
        std::span<XercesView_t const> uris;  // The root declares one of these as the default namespace.
        std::string_view child;              // The name of the children to cut between, without a prefix.
    };

    // Cuts before a child of that name that follows another, where neither declares a namespace, as near as it can to
    // parts of even size. Nothing when the file gives fewer than two parts of `leastBytes` at least, cannot be read,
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
    std::string mRootEnd;
};

// One part of a document, as a document of its own. It reads the file as it was when it was cut.
class IPartStream_t : public IStream_t {
public:
    IPartStream_t(DocumentParts_t const& parts, std::size_t part, SharedNamespaces_t namespaces);
};

}  // namespace xml
