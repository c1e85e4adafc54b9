/*
 * Tells the user of a bad line as a mere warning, but lets a No about a bad file end in
 * InvalidInput_t.
 */
#include "POI_Messages.h"

#include "AFX_Message.h"
#include "GLO_Exception.h"

namespace poi {

void ReportInvalidLine(std::uint64_t lineNumber, std::wstring const& file) {
    afx::Ask(Text(gcInvalidLine, {std::to_wstring(lineNumber), file}), afx::gcWarning);
}

void ReportInvalidFile(std::wstring const& file) {
    if (afx::Ask(Text(gcInvalidFile, file), afx::gcYesNo) == afx::Answer_t::No)
        throw glo::InvalidInput_t(Text(gcNoValidData));
}

}  // namespace poi
