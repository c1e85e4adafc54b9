#include "XML_Document.h"

namespace xml {

bool IsXmlFile(std::wstring const& path) {
    try {
        IFileStream_t stream(path);
        Document_t().Read(stream);  // The root is unknown, so all of it is skipped.
        return true;
    } catch (LimitExceeded_t const&) {
        return true;
    } catch (Exception_t const&) {
        return false;
    }
}

}  // namespace xml
