#pragma once

#include <utility>

#include "GLO_NonCopyable.h"

namespace utl {

// Gives a variable its present value back at the end of the scope, also while an exception passes.
template <class T>
class Saver_t : glo::NonCopyable_t {
public:
    explicit Saver_t(T& variable) : mVariable(variable), mSaved(variable) {}
    ~Saver_t() { mVariable = std::move(mSaved); }

private:
    T& mVariable;
    T mSaved;
};

}  // namespace utl
