/*
 * Locks a recursive mutex, reporting failure as win::Error_t, and supplies one section shared by
 * the whole process.
 */
#include "THR_CriticalSection.h"

#include <system_error>

#include "GLO_Exception.h"

void thr::CriticalSection_t::Enter() {
    try {
        mMutex.lock();
    } catch (std::system_error const& error) {
        throw win::Error_t(error.code().value());
    }
}

thr::CriticalSection_t& glo::SingletonCriticalSection() {
    // Constructed at the first call, so static initializers in other files can use it.
    static thr::CriticalSection_t section;
    return section;
}
