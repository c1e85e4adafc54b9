#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "GLO_Optional.h"

namespace win {

// A path taken apart: "/a/b.c.vpi" is "/a/", "b.c" and ".vpi". All of ".hidden" is its extension.
class WPath_t {
public:
    explicit WPath_t(std::wstring_view path);

    std::wstring Volume() const { return {}; }
    std::wstring const& Folder() const { return mFolder; }
    std::wstring const& BaseName() const { return mBaseName; }
    std::wstring const& Extension() const { return mExtension; }
    std::wstring FileName() const { return mBaseName + mExtension; }

private:
    std::wstring mFolder;
    std::wstring mBaseName;
    std::wstring mExtension;
};

// With one slash between them, unless the folder is empty.
std::wstring JoinPath(std::wstring_view folder, std::wstring_view name);

// The names between the slashes, without empty ones.
std::vector<std::wstring> PathComponents(std::wstring_view path);

// Replaces, or without a replacement drops, each of < > ? * : " / \ and |.
std::wstring RemoveInvalidFilenameCharacters(std::wstring_view name, glo::Optional_t<wchar_t> replacement);

}  // namespace win
