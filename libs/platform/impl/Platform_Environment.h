#pragma once

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The value of the first of these variables that is set and not empty.
inline std::string Environment(std::initializer_list<char const*> names) {
    for (char const* name : names) {
        if (char const* value = std::getenv(name); value && *value) return value;
    }
    return {};
}

// The entries of a list such as "a:b", without the empty ones.
std::vector<std::string> SplitAtColons(std::string_view list);

// The user's locale for a category such as "LC_TIME", as ICU names it: "de_DE", or "" for C and POSIX.
std::string LocaleOf(char const* category);

}  // namespace platform
