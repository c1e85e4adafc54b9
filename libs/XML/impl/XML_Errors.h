// The parser library's failures, turned into ours.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include <xercesc/dom/DOMException.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>

#include "XML_Exception.h"
#include "XML_Lib.h"

namespace xml {

[[noreturn]] void ConvertParserException(xerces::XMLException const& error, std::wstring const& document = {},
                                         glo::Origin_t origin = {});
[[noreturn]] void ConvertSaxException(xerces::SAXException const& error, std::wstring const& document = {},
                                      glo::Origin_t origin = {});
[[noreturn]] void ConvertDomException(xerces::DOMException const& error, std::wstring const& document = {},
                                      glo::Origin_t origin = {});

// Every call into the library that can throw goes through here.
template <class Call>
decltype(auto) Guarded(Call&& call, glo::Origin_t origin = {}) {
    try {
        return call();
    } catch (xerces::XMLException const& error) {
        ConvertParserException(error, {}, origin);
    } catch (xerces::SAXException const& error) {
        ConvertSaxException(error, {}, origin);
    } catch (xerces::DOMException const& error) {
        ConvertDomException(error, {}, origin);
    } catch (xerces::OutOfMemoryException const&) {
        throw std::bad_alloc();
    }
}

// The library allocates its objects itself, so it must be ready before the first is made.
template <class T, class... Arguments>
std::unique_ptr<T> MakeParserObject(Arguments&&... arguments) {
    Lib_t const lib;
    return Guarded([&] { return std::make_unique<T>(std::forward<Arguments>(arguments)...); });
}

// What the library reports to an error handler. It may swallow what a handler throws and carry on, so the first error
// waits here until the library has returned.
class FirstError_t {
public:
    enum class Severity_t { Error, Fatal };
    struct Place_t {
        char16_t const* uri = nullptr;
        std::uint64_t line = 0;
        std::uint64_t column = 0;
    };

    void Record(Severity_t severity, Place_t const& place, char16_t const* message);
    void RecordLimit(Place_t const& place, char16_t const* message);  // As LimitExceeded_t.
    void Clear() {
        mText.clear();
        mIsLimit = false;
    }

    void RaiseIfAny(glo::Origin_t origin = {}) const {
        if (mIsLimit) throw LimitExceeded_t(mText, origin);
        if (!mText.empty()) throw Exception_t(mText, origin);
    }

private:
    std::wstring mText;
    bool mIsLimit = false;
};

}  // namespace xml
