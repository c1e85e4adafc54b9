#include "VDX_TaldexMassStorage.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "GLO_Text.h"
#include "Platform_Encoding.h"
#include "Platform_FileSystem.h"
#include "VDX_DeviceDescription.h"
#include "VDX_RemovableMedia.h"
#include "WIN_Exception.h"
#include "WIN_FoundFile.h"
#include "WIN_Path.h"
#include "XML_Document.h"

namespace vdx {
namespace {

constexpr wchar_t cDescriptionFile[] = L"Taldex/TaldexDevice.XML";

// The letters that a format's id begins with: "vpi" for "VPI0.0".
std::wstring UsualExtension(std::wstring const& formatId) {
    auto const end = std::ranges::find_if_not(formatId, [](wchar_t character) { return glo::IsAlpha(character); });
    return glo::tolowerstr({formatId.begin(), end});
}

// A FAT volume keeps paths of up to 260 characters, so no path on one has more components than half of that.
constexpr std::size_t cMostComponents = 130;

// What exists of it is spelt as the volume has it. Nothing when it is absolute, too long, or passes through ".." or a
// link. Each component is looked up once, up to the first that is missing.
std::wstring PathOnVolume(std::wstring const& volume, std::wstring const& relativePath) {
    std::vector<std::wstring> const names = win::PathComponents(relativePath);
    if (relativePath.starts_with(L'/') || names.size() > cMostComponents || std::ranges::count(names, L"..") > 0 ||
        platform::ToNative(win::JoinPath(volume, relativePath)).size() >= PATH_MAX) {
        return {};
    }
    std::wstring path = volume;
    bool isMissing = false;
    for (std::wstring const& name : names) {
        platform::FoundName_t const found = isMissing ? platform::FoundName_t() : platform::FindName(path, name);
        if (found.error != 0) throw win::FileError_t(path, found.error);
        isMissing = !found.name;
        path = win::JoinPath(path, found.name.value_or(name));
        if (!found.name) continue;
        platform::EntryInfo_t const look = platform::InspectLink(path);
        // What could not be looked at may be a link.
        if (look.kind == platform::EntryKind_t::Unknown) throw win::FileError_t(path, look.error);
        if (look.kind == platform::EntryKind_t::Link) return {};
    }
    return path;
}

}  // namespace

glo::Optional_t<std::wstring> TaldexMassStorage_t::FindDescription(std::wstring const& volume) {
    return win::FindFile(volume, cDescriptionFile);
}

TaldexMassStorage_t::TaldexMassStorage_t(std::wstring volume) : mVolume(std::move(volume)) {
    auto const description = FindDescription(mVolume);
    if (!description.IsKnown()) throw xml::Exception_t(L"There is no device description on " + mVolume + L'.');
    Read(description.Value());
}

TaldexMassStorage_t::TaldexMassStorage_t(std::wstring volume, std::wstring const& description)
    : mVolume(std::move(volume)) {
    Read(description);
}

void TaldexMassStorage_t::Read(std::wstring const& description) {
    xml::IFileStream_t stream(description, MSTOR2::Namespaces());
    xml::Document_t document;
    try {
        document.Read(stream);
    } catch (xml::Exception_t const&) {
        // What could not be read may be valid, and tells nothing of the receiver.
        if (stream.SystemError() != 0) throw win::FileError_t(description, stream.SystemError());
        throw;
    }
    if (!document.Root().Is<MSTOR2::Device_t>()) throw xml::Exception_t();
    mDescription.Set(&document.Root().Make<MSTOR2::Device_t>());
}

TaldexMassStorage_t::~TaldexMassStorage_t() = default;

std::wstring TaldexMassStorage_t::DisplayName() const {
    std::wstring const name = xml::ValueOr(mDescription->displayName, L"");
    return name.empty() ? VolumeName(mVolume) : name;
}

std::wstring TaldexMassStorage_t::LocationForXfer(std::wstring const& dataType, std::wstring const& formatId,
                                                  std::wstring const& defaultPath, std::wstring const& defaultBaseName,
                                                  XferDirection_t direction) const {
    wchar_t const* const way = direction == XferDirection_t::ToUnit ? L"ToUnit" : L"FromUnit";
    for (MSTOR2::Location_t const& location : mDescription->location) {
        if (location.dataType.Value() != dataType || location.format.Value() != formatId) continue;
        if (location.direction.Value() != way) continue;

        std::wstring const name = xml::ValueOr(location.baseName, defaultBaseName) + L'.' +
                                  xml::ValueOr(location.extension, UsualExtension(formatId));
        std::wstring path = PathOnVolume(mVolume, win::JoinPath(xml::ValueOr(location.path, defaultPath), name));
        if (!path.empty()) return path;
    }
    return {};
}

}  // namespace vdx
