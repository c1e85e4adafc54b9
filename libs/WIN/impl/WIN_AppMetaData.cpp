/*
 * Describes the product from its Info.plist entries, with built-in values where an entry is empty.
 * The version string supplies both the four version numbers and the build type. The build type
 * then decides how much of the version, build date and build user the formatting methods give. One
 * constant object, made on the first call of AppMetaData(), serves the whole program.
 */
#include "WIN_AppMetaData.h"

#include <algorithm>
#include <cwchar>
#include <sstream>
#include <utility>

#include "GLO_Encoding.h"
#include "GLO_NoCase.h"
#include "WIN_Bundle.h"

namespace win {
namespace {

Version_t ParseVersion(std::wstring const& text) {
    Version_t version;
    std::wistringstream parts(text);
    for (std::uint16_t* number : {&version.major, &version.minor, &version.patch, &version.build}) {
        std::wstring part;
        std::getline(parts, part, L'.');
        *number = static_cast<std::uint16_t>(std::wcstol(part.c_str(), nullptr, 10));
    }
    return version;
}

std::wstring ParseBuildType(std::wstring const& text) {
    if (std::ranges::count(text, L' ') == 1) {
        std::wstring label = text.substr(text.find(L' ') + 1);
        if (label == L"Internal" || label == L"Alpha" || label == L"Beta") return label;
    }
    return L"Release";
}

std::wstring FirstThree(Version_t const& version) {
    return std::to_wstring(version.major) + L'.' + std::to_wstring(version.minor) + L'.' +
           std::to_wstring(version.patch);
}

// The temporary folder and the log are named after the product, so it must have a name even without its resources.
std::wstring BundleValueOr(std::wstring_view key, wchar_t const* builtIn) {
    std::wstring value = BundleValue(key);
    return value.empty() ? builtIn : value;
}

}  // namespace

std::wstring Version_t::Str() const {
    return FirstThree(*this) + L'.' + std::to_wstring(build);
}

// The version is parsed from mSource because the parameter has been moved from by then.
AppMetaData_t::AppMetaData_t(Source_t source)
    : mSource(std::move(source)),
      mVersion(ParseVersion(mSource.version)),
      mBuildType(ParseBuildType(mSource.version)) {}

std::wstring AppMetaData_t::FormattedVersion() const {
    return IsRelease() ? FirstThree(mVersion) : mVersion.Str() + L' ' + mBuildType;
}

glo::Optional_t<std::wstring> AppMetaData_t::FormattedDateTime() const {
    if (mBuildType != L"Internal" && mBuildType != L"Alpha") return {};
    return BuildDate() + L' ' + BuildTime();
}

glo::Optional_t<std::wstring> AppMetaData_t::FormattedUserId() const {
    if (mBuildType != L"Internal") return {};
    return L'(' + BuildUserId() + L')';
}

bool AppMetaData_t::IsSQABuild() const {
    return glo::NoCaseEqual(BuildUserId(), L"SQA");
}

AppMetaData_t const& AppMetaData() {
    static AppMetaData_t const metaData({
        .productName = BundleValueOr(L"CFBundleName", L"Quillmark"),
        .internalName = BundleValueOr(L"CFBundleExecutable", L"quillmark"),
        .version = BundleValueOr(L"CFBundleShortVersionString", L"" QUILLMARK_VERSION),
        .partNumber = BundleValueOr(L"TaldexPartNumber", L"QM-1000"),
        .copyright = BundleValueOr(L"NSHumanReadableCopyright", L"Copyright 2026 Taldex"),
        .buildDate = glo::wstring(__DATE__, AsciiEncoding()),
        .buildTime = glo::wstring(__TIME__, AsciiEncoding()),
        .buildUserId = glo::wstring(QUILLMARK_BUILD_USER, AsciiEncoding()),
    });
    return metaData;
}

}  // namespace win
