#include "GLO_Exception.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "GLO_Encoding.h"
#include "GLO_ErrorReport.h"
#include "GLO_Resource.h"

namespace glo {

Exception_t::Exception_t(std::wstring message, Origin_t origin) : Exception_t(std::move(message), {}, origin) {}

Exception_t::Exception_t(std::wstring message, std::string subId, Origin_t origin)
    : mFile(origin.file), mLine(origin.line), mSubId(std::move(subId)) {
    AppendMessage(message);
    if (auto const log = ErrorHooks().logError) log(origin, platform::ToNative(mMessage));
}

Exception_t::Exception_t(std::string const& message, std::string subId, Origin_t origin)
    : mFile(origin.file), mLine(origin.line), mSubId(std::move(subId)) {
    AppendMessage(wstring(message, gcErrStdEncoding()));
    if (auto const log = ErrorHooks().logError) log(origin, message);
}

void Exception_t::AppendMessage(std::wstring_view text) {
    if (text.empty()) return;
    mMessage += text;
    mNarrowMessage = string(mMessage, gcErrStdEncoding());
}

std::string Exception_t::ErrString(std::uint32_t value) {
    return std::to_string(static_cast<std::int32_t>(value));
}

InvalidInput_t::InvalidInput_t(std::wstring text, Origin_t origin) : Exception_t({}, origin), mText(std::move(text)) {}

InvalidInput_t::InvalidInput_t(win::ResourceId_t const& explanation, Origin_t origin)
    : InvalidInput_t(win::WResourceString_t(explanation).Str(), origin) {}

FileError_t::FileError_t(std::wstring path, Origin_t origin) : Exception_t({}, origin), mPath(std::move(path)) {}

FileError_t::FileError_t(std::wstring path, int systemError, Origin_t origin)
    : Exception_t({}, origin), mPath(std::move(path)), mSystemError(systemError) {}

Assert_t::Assert_t(Origin_t origin) : Exception_t({}, origin) {
    std::fprintf(stderr, "Assertion failed: %s:%u\n", origin.file, unsigned{origin.line});

    // The hook is taken away, so that an assertion that fails in the report just ends the process.
    if (auto const report = std::exchange(ErrorHooks().reportAssertion, nullptr)) report(origin);
    std::abort();
}

void FailAssertion(Origin_t origin) {
    throw Assert_t(origin);
}

}  // namespace glo

namespace win {

Error_t::Error_t(std::int32_t status, glo::Origin_t origin) : Exception_t({}, origin), mStatus(status) {}

Error_t::Error_t(std::wstring message, glo::Origin_t origin) : Exception_t(std::move(message), origin) {}

}  // namespace win
