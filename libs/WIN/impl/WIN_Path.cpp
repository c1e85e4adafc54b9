#include "WIN_Path.h"

#include <algorithm>
#include <ranges>

namespace win {

WPath_t::WPath_t(std::wstring_view path) {
    std::size_t const nameStart = path.rfind(L'/') + 1;
    std::wstring_view const name = path.substr(nameStart);
    std::size_t const extensionStart = std::min(name.rfind(L'.'), name.size());
    mFolder = path.substr(0, nameStart);
    mBaseName = name.substr(0, extensionStart);
    mExtension = name.substr(extensionStart);
}

std::wstring JoinPath(std::wstring_view folder, std::wstring_view name) {
    std::wstring path(folder);
    if (!path.empty() && !path.ends_with(L'/')) path += L'/';
    return path += name;
}

std::vector<std::wstring> PathComponents(std::wstring_view path) {
    std::vector<std::wstring> names;
    for (auto const name : std::views::split(path, L'/')) {
        if (!name.empty()) names.emplace_back(name.begin(), name.end());
    }
    return names;
}

std::wstring RemoveInvalidFilenameCharacters(std::wstring_view name, glo::Optional_t<wchar_t> replacement) {
    auto const isInvalid = [](wchar_t character) {
        return std::wstring_view(L"<>?*:\"/\\|").find(character) != std::wstring_view::npos;
    };
    std::wstring cleaned(name);
    if (replacement.IsKnown()) {
        glo::Assert(!isInvalid(replacement.Value()));
        std::ranges::replace_if(cleaned, isInvalid, replacement.Value());
    } else {
        std::erase_if(cleaned, isInvalid);
    }
    return cleaned;
}

}  // namespace win
