/*
 * Each error about a key builds its text from the key's virtual String() at construction and does
 * not keep the key: a missing track "Home" gives "Track: Home does not exist."
 */
#pragma once

#include "GLO_Exception.h"
#include "VDB_Key.h"

namespace vdb {

class KeyExists_t : public glo::Exception_t {
public:
    explicit KeyExists_t(Key_t const& key, glo::Origin_t origin = {})
        : Exception_t(key.String() + L" already exists.", origin) {}
};

class KeyNotFound_t : public glo::Exception_t {
public:
    explicit KeyNotFound_t(Key_t const& key, glo::Origin_t origin = {})
        : Exception_t(key.String() + L" does not exist.", origin) {}
};

// A route without entries, or one that starts with a route node.
class InvalidRoute_t : public glo::Exception_t {
public:
    explicit InvalidRoute_t(RouteId_t const& key, glo::Origin_t origin = {})
        : Exception_t(key.String() + L" is invalid", origin) {}
};

class BadStream_t : public glo::Exception_t {
public:
    // Passes no text, only the origin, so a handler has to supply the wording.
    explicit BadStream_t(glo::Origin_t origin = {}) : Exception_t({}, origin) {}
};

}  // namespace vdb
