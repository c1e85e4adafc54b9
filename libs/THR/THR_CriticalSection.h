#pragma once

#include <mutex>

#include "GLO_NonCopyable.h"

namespace thr {

// A lock that its holder may enter again.
class CriticalSection_t {
public:
    void Enter();
    void Leave() { mMutex.unlock(); }

private:
    std::recursive_mutex mMutex;
};

class SmartCriticalSection_t : glo::NonCopyable_t {
public:
    explicit SmartCriticalSection_t(CriticalSection_t& section) : mSection(section) { mSection.Enter(); }
    ~SmartCriticalSection_t() { mSection.Leave(); }

private:
    CriticalSection_t& mSection;
};

}  // namespace thr

namespace glo {

// Guards the lazy construction of the libraries' shared objects.
thr::CriticalSection_t& SingletonCriticalSection();

}  // namespace glo
