/*
 * Names a volume after the last component of its path, and forms its prefix with a closing slash.
 */
#include "VDX_RemovableMedia.h"

#include "WIN_Path.h"

namespace vdx {

std::wstring RemovableMedia_t::DisplayName() const {
    return VolumeName(mVolume);
}

std::wstring RemovableMedia_t::VolumePrefix() const {
    return win::JoinPath(mVolume, L"");
}

std::wstring VolumeName(std::wstring const& volume) {
    // "/media/CARD/" gives "CARD". For "/" the search gives npos, which plus 1 is 0, so the name
    // is empty and the volume itself is returned.
    std::wstring const name = win::WPath_t(volume.substr(0, volume.find_last_not_of(L'/') + 1)).FileName();
    return name.empty() ? volume : name;
}

}  // namespace vdx
