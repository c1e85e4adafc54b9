/*
 * Feeds a document's bytes to the parser and turns its elements into typed objects. An IStream_t
 * holds one input source and a shared registry of namespaces; when asked for the root, it borrows
 * a parser, reads up to the root's start tag, lets the factory found for that element build from
 * the stream, and then has the parser check the rest of the document. The file source opens paths
 * itself and leaves the system's error code in an integer shared with the stream, since the
 * library deletes its inputs on its own.
 */
#include "XML_IStream.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <span>
#include <utility>

#include <xercesc/sax/InputSource.hpp>
#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/BinMemInputStream.hpp>
#include <xercesc/util/IOException.hpp>

#include "Platform_File.h"
#include "WIN_Application.h"
#include "XML_Dom.h"
#include "XML_LSParser.h"

namespace xml {
namespace {

// The library's own file source would read a path as a URL, and in the encoding of the locale.
class FileInput_t final : public xerces::BinInputStream {
public:
    explicit FileInput_t(std::shared_ptr<int> systemError) : mSystemError(std::move(systemError)) {}

    // Failed() answers false, so a failed open records its error and returns false in one
    // expression.
    bool Open(std::wstring const& path) { return mFile.Open(path, {.read = true}) || Failed(); }

    XMLFilePos curPos() const override { return mPosition; }
    XMLCh const* getContentType() const override { return nullptr; }

    // A document is read as it was when it was opened. The library asks once more after a short read, and the file
    // has told already that it ends there.
    XMLSize_t readBytes(XMLByte* buffer, XMLSize_t size) override {
        // With 1000 bytes at opening and 900 already read, a request for 4096 becomes one for 100.
        // The cap also keeps mPosition from passing the size, so the unsigned subtraction cannot
        // wrap.
        if (auto const whole = mFile.SizeWhenOpened()) {
            size = static_cast<XMLSize_t>(std::min<std::uint64_t>(size, *whole - mPosition));
        }
        if (mIsAtEnd || size == 0) return 0;
        auto const count = mFile.Read(mPosition, std::as_writable_bytes(std::span(buffer, size)));
        if (!count) {
            Failed();
            // Returning 0 here would look like the ordinary end of the document, so the failure
            // leaves as the library's own exception.
            ThrowXML(xerces::IOException, xerces::XMLExcepts::File_CouldNotReadFromFile);
        }
        mPosition += *count;
        mIsAtEnd = *count < size;
        return *count;
    }

private:
    bool Failed() {
        // Zero in the shared integer means that nothing has failed, so EIO stands in where the
        // platform reports no code.
        int const error = platform::LastError();
        *mSystemError = error != 0 ? error : EIO;
        return false;
    }

    platform::File_t mFile;
    XMLFilePos mPosition = 0;
    bool mIsAtEnd = false;
    std::shared_ptr<int> mSystemError;
};

class FileSource_t final : public xerces::InputSource {
public:
    FileSource_t(std::wstring const& path, std::shared_ptr<int> systemError)
        : InputSource(WideToXerces(path).c_str()), mPath(path), mSystemError(std::move(systemError)) {}

    // Null tells the library that the source cannot be opened. Otherwise the library owns the
    // stream and deletes it, hence the release.
    xerces::BinInputStream* makeStream() const override {
        auto input = std::make_unique<FileInput_t>(mSystemError);
        return input->Open(mPath) ? input.release() : nullptr;
    }

private:
    std::wstring mPath;
    std::shared_ptr<int> mSystemError;
};

// Owns the bytes, while its streams only refer to them, so the source must outlive the streams
// that it makes.
class StringSource_t final : public xerces::InputSource {
public:
    explicit StringSource_t(std::string bytes) : InputSource(u"String Stream"), mBytes(std::move(bytes)) {}

    xerces::BinInputStream* makeStream() const override {
        using Input_t = xerces::BinMemInputStream;
        auto const* const bytes = reinterpret_cast<XMLByte const*>(mBytes.data());
        return std::make_unique<Input_t>(bytes, mBytes.size(), Input_t::BufOpt_Reference).release();
    }

private:
    std::string mBytes;
};

}  // namespace

IStream_t::IStream_t(std::unique_ptr<xerces::InputSource> source, SharedNamespaces_t namespaces)
    : mSource(std::move(source)), mNamespaces(std::move(namespaces)) {}

IStream_t::~IStream_t() = default;

// The parser is finished on both ways out. Finish() raises the document's own error, which then
// replaces the exception in flight; if the document is sound, the factory's exception goes on. The
// encoding is set after Finish(), so an invalid document leaves it untouched.
WildcardPtr_t IStream_t::Wildcard(glo::Optional_t<glo::Encoding_t>& encoding) {
    auto const parser = LSParser_t::Borrow(*mNamespaces);
    auto const finish = [&] {
        parser->Finish();
        encoding = DeclaredEncoding(parser->EncodingName());
    };

    Node_t const& node = parser->Start(InputSource());
    WildcardPtr_t root;
    try {
        root = Wildcard(&node);
    } catch (Exception_t const&) {
        finish();  // If the document is invalid, that is the error to report.
        throw;
    }
    finish();
    return root;
}

// The factory gets this stream too, so that an object can read its children through it. An element
// without a factory becomes an UnknownWildcard_t, which is made anew only when namespace or prefix
// differs from the last unknown one; the local name is not compared.
WildcardPtr_t IStream_t::Wildcard(Node_t const* node) {
    glo::Assert(node != nullptr);
    if (auto const* factory = FindFactory(*node)) return factory->Make(node, *this);

    // Unknown elements come in long runs that nothing tells apart, so a run shares one object.
    if (!mLastUnknown || mLastUnknown->Namespace().OrEmpty() != node->Namespace() ||
        mLastUnknown->Prefix().OrEmpty() != node->Prefix()) {
        mLastUnknown = glo::MakeSmart<UnknownWildcard_t>(node);
    }
    return mLastUnknown;
}

// The pointer leads into mReadEach, so it holds only while that list is unchanged. The first entry
// with the tag wins.
IStream_t::ReadEach_t const* IStream_t::ReaderInstead(void const* memberTag) const {
    for (auto const& [tag, read] : mReadEach) {
        if (tag == memberTag) return &read;
    }
    return nullptr;
}

void IStream_t::AddNamespaces(Namespaces_t namespaces) {
    auto merged = std::make_shared<Namespaces_t>(*mNamespaces);  // Others may share the registry.
    merged->merge(namespaces);
    mNamespaces = std::move(merged);
    // mLastClasses points into the old registry, which may just have been freed. Forgetting the
    // URI forces a new lookup before the pointer is used again.
    mLastUri = glo::Optional_t<XercesString_t>();
}

// Null when the namespace is not registered, has no factories, or has none for this local name.
WildcardFactoryBase_t const* IStream_t::FindFactory(Node_t const& node) const {
    Classes_t const* const classes = ClassesOf(node.Namespace());
    if (!classes || !classes->factories) return nullptr;
    auto const factory = classes->factories->find(node.LocalName());
    return factory == classes->factories->end() ? nullptr : factory->second.Get();
}

// Neighbouring elements tend to share a namespace, so the last answer is kept, and a miss is kept
// as well. IsKnown() tells an empty URI that was looked up from no lookup at all.
Classes_t const* IStream_t::ClassesOf(XercesView_t uri) const {
    if (!mLastUri.IsKnown() || XercesView_t(mLastUri.Value()) != uri) {
        auto const classes = mNamespaces->find(uri);
        mLastClasses = classes == mNamespaces->end() ? nullptr : &classes->second;
        mLastUri = XercesString_t(uri);
    }
    return mLastClasses;
}

IFileStream_t::IFileStream_t(std::wstring const& path, Namespaces_t namespaces)
    : IFileStream_t(path, std::make_shared<Namespaces_t const>(std::move(namespaces))) {}

IFileStream_t::IFileStream_t(std::wstring const& path, SharedNamespaces_t namespaces)
    : IFileStream_t(path, std::move(namespaces), std::make_shared<int>(0)) {}

// The base is initialised before the member, so the source gets its copy of the pointer before the
// original is moved away.
IFileStream_t::IFileStream_t(std::wstring const& path, SharedNamespaces_t namespaces, std::shared_ptr<int> systemError)
    : IStream_t(MakeParserObject<FileSource_t>(path, systemError), std::move(namespaces)),
      mSystemError(std::move(systemError)) {}

IStringStream_t::IStringStream_t(std::string bytes, Namespaces_t namespaces)
    : IStringStream_t(std::move(bytes), std::make_shared<Namespaces_t const>(std::move(namespaces))) {}

IStringStream_t::IStringStream_t(std::string bytes, SharedNamespaces_t namespaces)
    : IStream_t(MakeParserObject<StringSource_t>(std::move(bytes)), std::move(namespaces)) {}

IResourceStream_t::IResourceStream_t(win::ResourceId_t const& id) : IStringStream_t(win::LoadResourceBytes(id)) {}

}  // namespace xml
