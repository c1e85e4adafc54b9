// What a load leaves out. A load replaces every point on the receiver, so nothing is left out unless the user agrees.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

namespace poi {

// An unsought side file is one whose folder could not be listed to look for it: it may not be there at all.
enum class Omission_t { File, Folder, RestOfFile, SideFile, UnsoughtSideFile };

// Asks before anything is left out, and counts what the user let go.
class LeftOut_t {
public:
    // Tells the user what is left out and why, and asks whether to go on without it: glo::Terminate_t if not.
    void Ask(Omission_t what, std::wstring const& why);

    // The same for a symbol, sound or image file, once for each path: later uses of it go without it unasked.
    void AskAboutSideFile(std::wstring const& path, std::wstring const& why, Omission_t what = Omission_t::SideFile);
    bool IsLeftOut(std::wstring const& path) const { return mSideFiles.contains(path); }
    // The same for one that was read but cannot be used, which later uses go on taking as they are, unasked.
    void AskAboutUnusableSideFile(std::wstring const& path, std::wstring const& why);

    // The same for a point file that is not valid, as the builder has always asked: glo::InvalidInput_t if not.
    void ReportInvalidFile(std::wstring const& path, std::wstring const& why = {});

    // The same for the rest of a comma-separated file, from a bad line on: glo::Terminate_t if not.
    void ReportInvalidLine(std::uint64_t lineNumber, std::wstring const& path, std::wstring const& why);

    // For what was counted, and has since been seen to have held nothing that the load would have taken.
    void TakeBack(Omission_t what) { --mCounts[static_cast<std::size_t>(what)]; }

    std::size_t Count(Omission_t what) const { return mCounts[static_cast<std::size_t>(what)]; }
    std::wstring Summary() const;  // A sentence for the end of the load; empty when nothing was left out.

private:
    void Add(Omission_t what) { ++mCounts[static_cast<std::size_t>(what)]; }

    std::array<std::size_t, 5> mCounts{};
    std::set<std::wstring> mSideFiles;
    std::set<std::wstring> mUnusableSideFiles;
};

}  // namespace poi
