#include "XML_Document.h"

namespace xml {

bool IsXmlFile(std::wstring const& path) {
    return !XmlComplaint(path);
}

std::optional<std::wstring> XmlComplaint(std::wstring const& path) {
    try {
        IFileStream_t stream(path);
        Document_t().Read(stream);  // The root is unknown, so all of it is skipped.
        return std::nullopt;
    } catch (LimitExceeded_t const&) {
        return std::nullopt;
    } catch (Exception_t const& complaint) {
        return complaint.Message();
    }
}

}  // namespace xml
