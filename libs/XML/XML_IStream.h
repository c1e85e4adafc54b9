#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GLO_Encoding.h"
#include "GLO_NonCopyable.h"
#include "GLO_Optional.h"
#include "XML_Lib.h"
#include "XML_Namespaces.h"

namespace xml {

// A document to read, and the schemas to read it by. With none registered it need only be well-formed.
// Nothing that the document names is ever opened: no DTD, no entity, no schema location.
class IStream_t : glo::NonCopyable_t {
public:
    virtual ~IStream_t();

    xerces::InputSource& InputSource() { return *mSource; }

    void AddNamespaces(Namespaces_t namespaces);  // The first entry for a URI stays.

    // Reads the document from its start, and gives its root only if all of it is valid.
    WildcardPtr_t Wildcard(glo::Optional_t<glo::Encoding_t>& encoding);

    // The object for one element: of its registered class, or an UnknownWildcard_t.
    WildcardPtr_t Wildcard(Node_t const* node);
    WildcardFactoryBase_t const* FindFactory(Node_t const& node) const;

    // Hands each item of a repeated member to `read` as it comes, in place of keeping it: the member stays empty,
    // and a reader of a long list holds only what it makes of each item. `read` gets the element at its start tag,
    // and asking for its content checks it; the rest of the document may still turn out invalid.
    using ReadEach_t = std::function<void(Node_t const& element)>;
    template <auto member>
    void ReadEachInstead(ReadEach_t read) {
        mReadEach.emplace_back(&gcMemberTag<member>, std::move(read));
    }
    ReadEach_t const* ReaderInstead(void const* memberTag) const;

    // One object for each member of each class, which stands for the member.
    template <auto member>
    static constexpr char gcMemberTag = 0;

protected:
    IStream_t(std::unique_ptr<xerces::InputSource> source, SharedNamespaces_t namespaces);

private:
    Classes_t const* ClassesOf(XercesView_t uri) const;  // Null for an unregistered namespace.

    std::unique_ptr<xerces::InputSource> mSource;
    SharedNamespaces_t mNamespaces;  // Never null.
    WildcardPtr_t mLastUnknown;
    std::vector<std::pair<void const*, ReadEach_t>> mReadEach;

    // The namespace looked up last: an element's is mostly that of the one before.
    mutable glo::Optional_t<XercesString_t> mLastUri;
    mutable Classes_t const* mLastClasses = nullptr;
};

// A file that cannot be opened fails when it is read.
class IFileStream_t : public IStream_t {
public:
    explicit IFileStream_t(std::wstring const& path, Namespaces_t namespaces = {});
    IFileStream_t(std::wstring const& path, SharedNamespaces_t namespaces);

    // The system's error number when the file could not be opened or read, else 0. Such a failure raises
    // xml::Exception_t as a document that is not well-formed does, and only this tells the two apart.
    int SystemError() const { return *mSystemError; }

private:
    IFileStream_t(std::wstring const& path, SharedNamespaces_t namespaces, std::shared_ptr<int> systemError);

    std::shared_ptr<int> mSystemError;
};

class IStringStream_t : public IStream_t {
public:
    explicit IStringStream_t(std::string bytes, Namespaces_t namespaces = {});
    IStringStream_t(std::string bytes, SharedNamespaces_t namespaces);
};

class IResourceStream_t : public IStringStream_t {
public:
    explicit IResourceStream_t(win::ResourceId_t const& id);
};

}  // namespace xml
