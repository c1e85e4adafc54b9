#pragma once

#include <string>
#include <utility>

#include "GLO_Exception.h"

namespace tdb {

class Exception_t : public glo::Exception_t {
public:
    explicit Exception_t(std::wstring message = {}, glo::Origin_t origin = {})
        : glo::Exception_t(std::move(message), origin) {}
};

// A product, family or bundle whose files are missing or damaged.
class BadProductInstallation_t : public Exception_t {
public:
    explicit BadProductInstallation_t(std::wstring product, std::wstring message = {}, glo::Origin_t origin = {})
        : Exception_t(std::move(message), origin), mProduct(std::move(product)) {}

    std::wstring const& Product() const { return mProduct; }  // Its name; for a bundle, the path of its Info.xml.

private:
    std::wstring mProduct;
};

// "Couldn't read PATH (REASON)" and a line break, for a file of an installation that could not be opened or read; the
// reason, an errno, is left out when it is 0.
std::wstring CouldNotRead(std::wstring const& path, int systemError);

class NoProductsInstalled_t : public Exception_t {
public:
    explicit NoProductsInstalled_t(glo::Origin_t origin = {}) : Exception_t({}, origin) {}
};

}  // namespace tdb
