/*
 * Gives the serializer a file or a memory buffer to write to. A file target remembers its first
 * failure and ignores the writes after it, so the loss of written bytes is raised by
 * OFileStream_t::Flush(), which must be called last.
 */
#include "XML_OStream.h"

#include <utility>

#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/util/IOException.hpp>

#include "FIL_File.h"
#include "GLO_Cast.h"
#include "XML_Errors.h"
#include "XML_String.h"

namespace xml {
namespace {

// The library's own file target does not notice when its last bytes are lost.
class FileTarget_t final : public xerces::XMLFormatTarget {
public:
    // Opening is checked at once, so a path that cannot be written fails here and not at the
    // flush.
    explicit FileTarget_t(std::wstring const& path) : mPath(WideToXerces(path)) {
        Try([&] { mFile.Open(path, fil::File_t::OpenFor_t::Write); });
        Check(xerces::XMLExcepts::File_CouldNotOpenFile);
    }

    void writeChars(XMLByte const* bytes, XMLSize_t count, xerces::XMLFormatter*) override {
        Try([&] { mFile.Write(bytes, glo::small_cast<std::uint32_t>(count)); });
    }

    void CheckedFlush() {
        // Buffered bytes may fail only now, so the check follows the flush. After an earlier
        // failure the flush is skipped and the check still throws.
        Try([&] { mFile.Flush(); });
        Check(xerces::XMLExcepts::File_CouldNotWriteToFile);
    }

private:
    // A failure is kept for later, because the serializer would swallow it.
    template <class Action>
    void Try(Action&& action) {
        try {
            if (!mHasFailed) action();
        } catch (glo::Exception_t const&) {
            mHasFailed = true;
        }
    }

    void Check(xerces::XMLExcepts::Codes failure) const {
        if (mHasFailed) ConvertParserException(xerces::IOException(__FILE__, __LINE__, failure, mPath.c_str()));
    }

    XercesString_t mPath;
    fil::File_t mFile;
    bool mHasFailed = false;
};

}  // namespace

OStream_t::OStream_t(std::unique_ptr<xerces::XMLFormatTarget> target) : mTarget(std::move(target)) {}

OStream_t::~OStream_t() = default;

OFileStream_t::OFileStream_t(std::wstring const& path) : OStream_t(MakeParserObject<FileTarget_t>(path)) {}

void OFileStream_t::Flush() {
    // The cast holds because the constructor makes no other kind of target.
    static_cast<FileTarget_t&>(OutputTarget()).CheckedFlush();
}

OStringStream_t::OStringStream_t() : OStream_t(MakeParserObject<xerces::MemBufFormatTarget>()) {}

std::string OStringStream_t::Str() const {
    auto const& target = static_cast<xerces::MemBufFormatTarget const&>(OutputTarget());
    // The length is passed along, so zero bytes, as in UTF-16 output, do not end the string.
    return {reinterpret_cast<char const*>(target.getRawBuffer()), target.getLen()};
}

}  // namespace xml
