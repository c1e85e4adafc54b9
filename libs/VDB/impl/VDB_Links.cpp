#include "VDB_Links.h"

#include "VDB_Layout.h"

namespace vdb {

void Links_t::Write(doc::Output_t& out) const {
    if (Since(out, 109)) {
        TransferList(out, *this);
    } else if (Since(out, 106)) {
        out << (empty() ? String_t() : front());
    }
}

void Links_t::Read(doc::Input_t& in) {
    Links_t links;
    if (Since(in, 109)) {
        TransferList(in, links);
    } else if (String_t only; Since(in, 106) && in >> only && !only.empty()) {
        links.push_back(std::move(only));
    }
    if (in) swap(links);
}

}  // namespace vdb
