#pragma once

#include <string>
#include <vector>

#include "VDB_String.h"

namespace vdb {

// Web links. Documents have none before data version 106, and only the first before 109.
class Links_t : public std::vector<String_t> {
public:
    using vector::vector;
    Links_t() = default;
    explicit Links_t(std::vector<std::wstring> const& links) : vector(links.begin(), links.end()) {}

    void Write(doc::Output_t& out) const;
    void Read(doc::Input_t& in);
};

}  // namespace vdb
