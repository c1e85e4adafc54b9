#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "GLO_Exception.h"

namespace xml {

// Any failure to read, validate, bind or write a document.
class Exception_t : public glo::Exception_t {
public:
    explicit Exception_t(std::wstring message = {}, glo::Origin_t origin = {})
        : glo::Exception_t(std::move(message), origin) {}
};

// A well-formed document that would take too much to read: nested or expanded beyond our bounds.
class LimitExceeded_t : public Exception_t {
public:
    explicit LimitExceeded_t(std::wstring message, glo::Origin_t origin = {})
        : Exception_t(std::move(message), origin) {}
};

class SaxException_t : public Exception_t {
public:
    explicit SaxException_t(std::wstring message, glo::Origin_t origin = {})
        : Exception_t(std::move(message), origin) {}
};

class DomException_t : public Exception_t {
public:
    DomException_t(std::wstring message, std::int32_t code, glo::Origin_t origin = {})
        : Exception_t(std::move(message), origin), mCode(code) {}

    std::int32_t Code() const { return mCode; }  // As the DOM standard numbers them.

private:
    std::int32_t mCode;
};

}  // namespace xml
