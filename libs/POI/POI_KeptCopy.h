// Where a card has room for one file only, its old file is given up for the new one once a copy of it, and a record of
// its place, lie synced in the temporary folder. A load that is killed before the new file is in place leaves both
// behind, and the next one settles them: the copy is never removed while its place may still need it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GLO_NonCopyable.h"

namespace platform {
class File_t;
}

namespace poi {

// The copy goes with the object, unless it is kept. It is locked while the object lives.
class KeptCopy_t : glo::NonCopyable_t {
public:
    // win::TemporaryFolderError_t when it cannot be made, and win::FileError_t for the file that failed, with the
    // reason; nothing is left behind then.
    explicit KeptCopy_t(std::wstring const& place);
    ~KeptCopy_t();

    std::wstring const& Path() const { return mPath; }

    // Gives the copy a lasting name in the same folder, under which no later load takes it for its own, and drops its
    // record. That name, or the one it has when it cannot be renamed.
    std::wstring Keep();

private:
    std::wstring mPath;
    std::unique_ptr<platform::File_t> mLock;
};

struct SettledCopy_t {
    enum class Outcome_t {
        PutBack,     // Its place held no file, and now holds the old one again.
        Kept,        // It could not go back, for `failed` and `systemError`, and lies at `copy` under a lasting name.
        NotRemoved,  // Its place holds a file, the old one or a later one, but the copy could not be removed.
        Unlisted,    // The temporary folder, `failed`, could not be listed: no copy in it was looked at.
    };
    Outcome_t outcome;
    std::wstring place;   // Where the copy came from; empty when that is not known.
    std::wstring copy;    // Where it lies.
    std::wstring failed;  // The file or folder whose call failed, if one did.
    int systemError = 0;  // Why, an errno; for PutBack, why its folder could not be synced, if it could not.
};

// Settles the copies that ended loads left in the temporary folder: each goes back to its place when that folder is
// there and holds no file, goes when the place holds one, and otherwise is kept under a lasting name, which no later
// call looks at again. A copy that went without a fault has no outcome. A copy that is in use, or cannot be opened to
// see whether it is, waits for a later call.
std::vector<SettledCopy_t> SettleKeptCopies();

}  // namespace poi
