// What the builder tells the user. The English text is the key of its translations, so it stays as it is, slips and
// all.
#pragma once

#include <string>

#include "GLO_Resource.h"
#include "Platform_FileSystem.h"

namespace poi {

inline std::wstring Text(wchar_t const* key, glo::Items_t<std::wstring> const& items = {}, glo::Origin_t origin = {}) {
    return win::Localized({key, L"POI"}, items, origin);
}

// A path with the system's reason for refusing it, as "/p/a.csv (Permission denied)".
inline std::wstring WithReason(std::wstring const& path, int systemError) {
    return systemError == 0 ? path : path + L" (" + platform::SystemReason(systemError) + L')';
}

// A folder that could not be listed to look for a side file in it, as the user is told of it.
inline std::wstring CannotLookFor(std::wstring folder, int systemError, std::wstring const& sideFile,
                                  std::wstring const& pointFile) {
    if (folder.size() > 1 && folder.ends_with(L'/')) folder.pop_back();
    return L"The folder " + WithReason(folder, systemError) + L" cannot be listed to look for " + sideFile +
           L", so the points of " + pointFile + L" go without it, if it is there.";
}

inline constexpr wchar_t gcCannotWrite[] =
    L"There was a problem writing the output file, so no data was transferred.\n\n"
    L"If you need further assistance, please call Taldex Customer Support.";
inline constexpr wchar_t gcNoValidData[] =
    L"No valid data was found in the specified folder, therefore no data was written.\n\n"
    L"If you need further assistance, please call Taldex Customer Support.";
inline constexpr wchar_t gcNoValidFiles[] = L"There are no valid POI files in the selected folder.";
inline constexpr wchar_t gcTooManyCategories[] =
    L"Only 32 POI files are allowed in a subfolder. \nThe folder \"%1$@\" exceeds that limit. \n"
    L"Please reorganize your POI files and run Quillmark again.";
inline constexpr wchar_t gcTooManySymbols[] =
    L"Only 32 symbol files are allowed for each category. \nThe category \"%1$@\" exceeds that limit. \n"
    L"Please reorganize your POI symbols and run Quillmark again.";
inline constexpr wchar_t gcCannotRead[] =
    L"There was an error reading the file %1$@. Either correct the problem or delete the file and try again.";
inline constexpr wchar_t gcInvalidLine[] =
    L"There is a data format error on line %1$@ of file %2$@. "
    L"The data earlier in the file will be written, but no more data can be read from this file.";
inline constexpr wchar_t gcInvalidFile[] = L"The file %1$@ is invalid. Do you want to want to continue?";
inline constexpr wchar_t gcContinue[] = L"Do you want to continue?";
inline constexpr wchar_t gcLeftOut[] = L"Left out, as you agreed: %1$@.";

}  // namespace poi
