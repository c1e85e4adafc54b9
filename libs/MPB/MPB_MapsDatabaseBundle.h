#pragma once

#include <string>

#include "GLO_Optional.h"
#include "MPB_MapsDatabase.h"

namespace mpl {

// The maps database of a folder on disk. A name is looked up as the folder spells it: exactly first, then in any
// case, and without wildcards; what is found is what opens. A listing of a folder that is there but cannot be read
// raises win::FileError_t; a folder that is gone lists nothing. It never closes.
class MapsDatabaseBundle_t final : public MapsDatabaseImpl_t {
public:
    explicit MapsDatabaseBundle_t(std::wstring const& path);  // win::FileNotFound_t without such a folder.

    std::unique_ptr<MapsDatabaseImpl_t> Clone() const override;
    // Into a new file of the image's directory. Image errors, such as dsk::DiskFull_t, pass.
    void CopyFile(std::wstring const& name, dsk::Directory_t* directory) const override;
    // win::Error_t when the file is missing, the destination exists or the copy fails.
    void ExtractFile(std::wstring const& name, std::wstring const& destination) const override;
    bool FileExists(std::wstring const& name) const override { return Resolved(name).IsKnown(); }
    std::vector<std::wstring> FindAllFiles() const override;
    // Of ".VMP" and ".TRE" entries, in the folder's order; the last one tells whether maps are compressed.
    // MapException_t when there is none.
    std::vector<std::wstring> FindAllMaps() const override;
    std::vector<std::wstring> FindAllDirectories() const override { return NamesWithExtension(L"MDR"); }
    std::vector<std::wstring> FindAllSort() const override { return NamesWithExtension(L"SRT"); }
    fil::FilePtr_t OpenFile(std::wstring const& name) const override;  // The file layer's errors.
    std::wstring Path() const override { return mPath; }               // With "/" at its end.
    bool IsOpen() const override { return mIsOpen; }
    bool CompressedMaps() const override;

private:
    glo::Optional_t<std::wstring> Resolved(std::wstring const& name) const;
    std::wstring ResolvedOrThrow(std::wstring const& name) const;
    std::vector<std::wstring> NamesWithExtension(std::wstring const& extension) const;

    std::wstring mPath;
    bool mIsOpen = true;
    mutable glo::Optional_t<bool> mCompressedMaps;
};

}  // namespace mpl
