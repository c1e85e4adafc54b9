// The error family. Every error knows where it was raised, and building one writes a line to the debug log,
// so errors are no means of ordinary control flow.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "GLO_Assert.h"

namespace win {
class ResourceId_t;
}

namespace glo {

// Code page 1252, the encoding of the family's 8-bit texts.
constexpr std::uint32_t gcErrStdEncoding() {
    return 1252;
}

class ExceptionBase_t : public std::exception {};

// A derived class may inherit these constructors, but one without arguments it must declare itself, with an
// `Origin_t origin = {}` of its own: an implicit one would name the class and not the raiser.
class Exception_t : public ExceptionBase_t {
public:
    explicit Exception_t(std::wstring message, Origin_t origin = {});
    Exception_t(std::wstring message, std::string subId, Origin_t origin = {});
    Exception_t(std::string const& message, std::string subId, Origin_t origin = {});

    char const* what() const noexcept override { return mNarrowMessage.c_str(); }

    std::string const& File() const { return mFile; }
    std::uint16_t Line() const { return mLine; }
    std::wstring const& Message() const { return mMessage; }
    std::string const& SubId() const { return mSubId; }  // Tells failures of one class apart, such as a status code.

    // For handlers that add context and raise the error again. It is not logged a second time.
    void AppendMessage(std::wstring_view text);

    // A status code as a sub-id: decimal and signed.
    static std::string ErrString(std::uint32_t value);

private:
    std::string mFile;
    std::uint16_t mLine;
    std::wstring mMessage;
    std::string mNarrowMessage;
    std::string mSubId;
};

class OutOfRange_t : public Exception_t {
public:
    explicit OutOfRange_t(std::wstring const& message = {}, Origin_t origin = {}) : Exception_t(message, origin) {}
};

class CommunicationsError_t : public Exception_t {
public:
    explicit CommunicationsError_t(std::wstring const& message = {}, Origin_t origin = {})
        : Exception_t(message, origin) {}
};

class Timeout_t : public CommunicationsError_t {
public:
    explicit Timeout_t(Origin_t origin = {}) : CommunicationsError_t({}, origin) {}
};

// The user's cancel.
class Terminate_t : public Exception_t {
public:
    explicit Terminate_t(Origin_t origin = {}) : Exception_t({}, origin) {}
};

class WindowDoesNotExist_t : public Exception_t {
public:
    explicit WindowDoesNotExist_t(Origin_t origin = {}) : Exception_t({}, origin) {}
};

class BadMonthAbbreviation_t : public Exception_t {
public:
    explicit BadMonthAbbreviation_t(Origin_t origin = {}) : Exception_t({}, origin) {}
};

class LocaleDoesNotExist_t : public Exception_t {
public:
    explicit LocaleDoesNotExist_t(std::string const& name, Origin_t origin = {}) : Exception_t(name, {}, origin) {}
};

// The message is the text that is not a number.
class BadNumberFormat_t : public Exception_t {
public:
    using Exception_t::Exception_t;
};

// The offending input, or its explanation, is in Text(); the message is empty.
class InvalidInput_t : public Exception_t {
public:
    explicit InvalidInput_t(std::wstring text, Origin_t origin = {});
    explicit InvalidInput_t(win::ResourceId_t const& explanation, Origin_t origin = {});

    std::wstring const& Text() const { return mText; }

private:
    std::wstring mText;
};

// A file that cannot be read, written or copied. The message is empty.
class FileError_t : public Exception_t {
public:
    explicit FileError_t(std::wstring path, Origin_t origin = {});
    // With the system's reason, an errno; 0 when it gave none.
    FileError_t(std::wstring path, int systemError, Origin_t origin = {});

    std::wstring const& Path() const { return mPath; }
    int SystemError() const { return mSystemError; }

private:
    std::wstring mPath;
    int mSystemError = 0;
};

// Never caught: building one starts the error report and ends the process.
class Assert_t : public Exception_t {
public:
    [[noreturn]] explicit Assert_t(Origin_t origin = {});
};

// Ends an operation quietly, after the user has been told why. It is outside the family on purpose.
class ExitThread_t {
public:
    virtual ~ExitThread_t() = default;
};

}  // namespace glo

namespace win {

// A failed call to the platform.
class Error_t : public glo::Exception_t {
public:
    explicit Error_t(glo::Origin_t origin = {}) : Exception_t({}, origin) {}
    explicit Error_t(std::int32_t status, glo::Origin_t origin = {});

    std::int32_t Status() const { return mStatus; }

protected:
    Error_t(std::wstring message, glo::Origin_t origin);

private:
    std::int32_t mStatus = 0;
};

}  // namespace win
