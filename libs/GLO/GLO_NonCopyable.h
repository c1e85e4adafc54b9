/*
 * Deletes the copy operations, which leaves derived classes neither copyable nor movable by
 * default.
 */
#pragma once

namespace glo {

class NonCopyable_t {
public:
    NonCopyable_t(NonCopyable_t const&) = delete;
    NonCopyable_t& operator=(NonCopyable_t const&) = delete;

protected:
    NonCopyable_t() = default;
    ~NonCopyable_t() = default;
};

}  // namespace glo
