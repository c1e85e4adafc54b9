#pragma once

#include <string>

#include "GLO_Optional.h"
#include "GLO_SmartPtr.h"
#include "VDX_Device.h"

namespace MSTOR2 {
struct Device_t;
}

namespace vdx {

inline constexpr wchar_t gcCustomPOI[] = L"CustomPOI";  // A data type.
inline constexpr wchar_t gcVPI[] = L"VPI0.0";           // A file format.

enum class XferDirection_t { ToUnit, FromUnit };

// A receiver that is mounted as a volume. Its description file, docs/DEVICE-DESCRIPTION.md, says where data belongs.
class TaldexMassStorage_t final : public Device_t {
public:
    // The path of that file; unknown when the volume has none. A folder on the way that cannot be listed to find a
    // name in another case raises win::FileError_t, as the lookups of locations do.
    static glo::Optional_t<std::wstring> FindDescription(std::wstring const& volume);

    // xml::Exception_t without a valid description; win::FileError_t with the system's reason when it, or a folder on
    // the way to it, cannot be read. The second reads the description that FindDescription() found.
    explicit TaldexMassStorage_t(std::wstring volume);
    TaldexMassStorage_t(std::wstring volume, std::wstring const& description);
    ~TaldexMassStorage_t() override;

    std::wstring DisplayName() const override;

    // The path of the first location for that data, or nothing. One that could lead off the volume does not count.
    // win::FileError_t when a folder on the way cannot be listed to find a name in another case, or a name on the way
    // cannot be looked at to tell whether it is a link.
    std::wstring LocationForXfer(std::wstring const& dataType, std::wstring const& formatId,
                                 std::wstring const& defaultPath, std::wstring const& defaultBaseName,
                                 XferDirection_t direction) const;

private:
    void Read(std::wstring const& description);

    std::wstring mVolume;
    glo::SmartPtr_t<MSTOR2::Device_t const> mDescription;
};

}  // namespace vdx
