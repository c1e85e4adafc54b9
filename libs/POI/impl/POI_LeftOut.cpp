/*
 * Asks the user, when something cannot be used, whether to go on without it, and counts what was
 * agreed to so that one sentence can list it afterwards. A No leaves by exception, so nothing is
 * counted or remembered unless the user goes on. The path sets keep a side file that many points
 * share from being asked about again. Summary only reads the counts.
 */
#include "POI_LeftOut.h"

#include <vector>

#include "AFX_Message.h"
#include "GLO_Exception.h"
#include "POI_Messages.h"

namespace poi {
namespace {

std::wstring Counted(std::size_t count, wchar_t const* one, wchar_t const* many) {
    return std::to_wstring(count) + L' ' + (count == 1 ? one : many);
}

// With no reason the question stands alone, without an empty line before it.
std::wstring Question(std::wstring const& why, std::wstring const& question) {
    return why.empty() ? question : why + L'\n' + question;
}

}  // namespace

void LeftOut_t::Ask(Omission_t what, std::wstring const& why) {
    if (afx::Ask(Question(why, Text(gcContinue)), afx::gcYesNo) == afx::Answer_t::No) throw glo::Terminate_t();
    Add(what);
}

void LeftOut_t::AskAboutSideFile(std::wstring const& path, std::wstring const& why, Omission_t what) {
    if (IsLeftOut(path)) return;
    // This must come before the insert: if Ask throws, the path is not marked as left out.
    Ask(what, why);
    mSideFiles.insert(path);
}

// These paths have a set of their own, apart from mSideFiles, and count as SideFile whatever the
// reason.
void LeftOut_t::AskAboutUnusableSideFile(std::wstring const& path, std::wstring const& why) {
    if (mUnusableSideFiles.contains(path)) return;
    Ask(Omission_t::SideFile, why);
    mUnusableSideFiles.insert(path);
}

void LeftOut_t::ReportInvalidFile(std::wstring const& path, std::wstring const& why) {
    // A No throws InvalidInput_t here, not the Terminate_t of Ask, so callers can tell the two
    // apart.
    if (afx::Ask(Question(why, Text(gcInvalidFile, path)), afx::gcYesNo) == afx::Answer_t::No)
        throw glo::InvalidInput_t(Text(gcNoValidData));
    Add(Omission_t::File);
}

void LeftOut_t::ReportInvalidLine(std::uint64_t lineNumber, std::wstring const& path, std::wstring const& why) {
    Ask(Omission_t::RestOfFile, Text(gcInvalidLine, {std::to_wstring(lineNumber), path}) + L'\n' + why);
}

std::wstring LeftOut_t::Summary() const {
    std::vector<std::wstring> parts;
    if (std::size_t const count = Count(Omission_t::File)) parts.push_back(Counted(count, L"file", L"files"));
    if (std::size_t const count = Count(Omission_t::Folder)) parts.push_back(Counted(count, L"folder", L"folders"));
    if (std::size_t const count = Count(Omission_t::RestOfFile))
        parts.push_back(L"the rest of " + Counted(count, L"file", L"files"));
    if (std::size_t const count = Count(Omission_t::SideFile))
        parts.push_back(Counted(count, L"symbol, sound or image file", L"symbol, sound or image files"));
    if (std::size_t const count = Count(Omission_t::UnsoughtSideFile)) {
        parts.push_back(Counted(count, L"symbol, sound or image file that could not be looked for",
                                L"symbol, sound or image files that could not be looked for"));
    }
    if (parts.empty()) return {};

    std::wstring list = parts.front();
    // The last part is joined with "and", the ones before it with commas. Three parts give "2
    // files, 1 folder and the rest of 1 file": at i = 1 a comma, at i = 2 the "and".
    for (std::size_t i = 1; i < parts.size(); ++i) list += (i + 1 == parts.size() ? L" and " : L", ") + parts[i];
    return Text(gcLeftOut, list);
}

}  // namespace poi
