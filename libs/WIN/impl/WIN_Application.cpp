/*
 * Gives the program its resources, user preferences, support folders and identifier on top of the
 * platform layer. Resources are found by name in one folder, and Info.plist there names the bundle
 * identifier, which in turn decides the file that preferences are read from. The identifier is
 * kept once it has been read or set, whereas Info.plist entries and preferences are read from disk
 * on each lookup. Missing preferences come back as unknown values, but missing resources raise
 * FileNotFound_t.
 */
#include "WIN_Application.h"

#include <cwchar>
#include <string_view>

#include "GLO_Encoding.h"
#include "Platform_File.h"
#include "Platform_Folders.h"
#include "Platform_Process.h"
#include "Platform_PropertyList.h"
#include "WIN_Bundle.h"
#include "WIN_Exception.h"

namespace win {
namespace {

// Empty means that no identifier has been read or set yet.
std::wstring& KeptIdentifier() {
    static std::wstring identifier;
    return identifier;
}

std::wstring ResourcePath(std::wstring const& name) {
    return platform::ResourceFolder() + L'/' + name;
}

// Lookups in a file that could not be read find nothing, as in a missing one.
std::shared_ptr<platform::Dictionary_t const> ReadOrEmpty(std::wstring const& path) {
    auto list = platform::ReadPropertyList(path);
    // An empty dictionary in place of null lets callers dereference the result without a check.
    return list ? list : std::make_shared<platform::Dictionary_t const>();
}

std::shared_ptr<platform::Dictionary_t const> UserPreferences() {
    return ReadOrEmpty(platform::PreferencesPath(MainBundleIdentifier(), platform::PreferenceScope_t::User));
}

// The whole text must be a number: "0x1F" gives 31 and "-12" gives -12, but "12 px", "0x" and an
// empty text give nothing. Numbers beyond 64 bits come out as the nearest limit, as wcstoll does.
glo::Optional_t<std::int64_t> ParseInteger(std::wstring const& text) {
    wchar_t* end = nullptr;
    std::int64_t const number = std::wcstoll(text.c_str(), &end, text.starts_with(L"0x") ? 16 : 10);
    if (text.empty() || *end != L'\0') return {};
    return number;
}

glo::Optional_t<std::wstring> FirstAppSupportPath(std::wstring const& name, DomainMask_t domain) {
    auto const paths = AppSupportPaths(name, domain);
    if (paths.empty()) return {};
    return paths.front();
}

// Escapes all but the characters that mean nothing in a URL, and those in `alsoKept`.
std::wstring PercentEncoded(std::wstring const& text, std::string_view alsoKept = {}) {
    constexpr std::string_view cUnreserved = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    constexpr wchar_t cHexDigits[] = L"0123456789ABCDEF";
    std::wstring encoded;
    for (char const character : glo::string(text, Utf8Encoding())) {
        // Unsigned, since a negative char would give a negative index into the digits below.
        auto const byte = static_cast<std::uint8_t>(character);
        if (cUnreserved.find(character) != std::string_view::npos ||
            alsoKept.find(character) != std::string_view::npos) {
            encoded += byte;
        } else {
            // Each byte of the UTF-8 form is escaped by itself, so "é" becomes "%C3%A9".
            encoded += {L'%', cHexDigits[byte >> 4], cHexDigits[byte & 0xF]};
        }
    }
    return encoded;
}

}  // namespace

std::wstring BundleValue(std::wstring_view key) {
    auto const info = ReadOrEmpty(ResourcePath(L"Info.plist"));
    auto const* const value = platform::Find<std::wstring>(*info, key);
    return value ? *value : std::wstring();
}

std::wstring MainBundleIdentifier() {
    if (!KeptIdentifier().empty()) return KeptIdentifier();
    // Where the description cannot be read, or names none, the preferences stay where the build put them and the
    // README says they are, which is what the description says unless someone edited it. Only what was read is kept.
    auto const info = platform::ReadPropertyList(ResourcePath(L"Info.plist"));
    auto const* const identifier = info ? platform::Find<std::wstring>(*info, L"CFBundleIdentifier") : nullptr;
    if (!identifier || identifier->empty()) return L"" QUILLMARK_IDENTIFIER;
    return KeptIdentifier() = *identifier;
}

// Replaces whatever was kept. An empty identifier makes the next query read Info.plist again.
void MainBundleIdentifier(std::wstring const& identifier) {
    KeptIdentifier() = identifier;
}

std::wstring ApplicationFolder() {
    return platform::ExecutableFolder();
}

std::string LoadResourceBytes(ResourceId_t const& id) {
    std::wstring const path = ResourcePath(id.Key());
    auto bytes = platform::ReadFile(path);
    if (!bytes) throw FileNotFound_t(path);
    return std::move(*bytes);
}

// Resources are stored as UTF-8 and handed out in the system encoding. One that cannot be decoded
// raises the same error as a missing one.
std::string LoadCustomResource(ResourceId_t const& id) {
    std::wstring text;
    if (!platform::Decode(LoadResourceBytes(id), Utf8Encoding(), text)) throw FileNotFound_t(ResourcePath(id.Key()));
    return glo::string(text, SystemEncoding());
}

// A preference stored as text is accepted too, so the text "0x10" counts as 16.
glo::Optional_t<std::int64_t> UserPreferenceNumber(std::wstring const& name) {
    auto const preferences = UserPreferences();
    if (auto const* number = platform::Find<std::int64_t>(*preferences, name)) return *number;
    if (auto const* text = platform::Find<std::wstring>(*preferences, name)) return ParseInteger(*text);
    return {};
}

// Tries a real flag first, then whatever UserPreferenceNumber accepts: the number 2 and the text
// "1" are true, the text "0" is false, and the text "yes" gives nothing.
glo::Optional_t<bool> UserPreferenceFlag(std::wstring const& name) {
    auto const preferences = UserPreferences();
    if (auto const* flag = platform::Find<bool>(*preferences, name)) return *flag;
    if (auto const number = UserPreferenceNumber(name); number.IsKnown()) return number.Value() != 0;
    return {};
}

std::vector<std::wstring> AppSupportPaths(std::wstring const& name, DomainMask_t domains) {
    std::vector<std::wstring> paths;
    if (domains & gcLocalDomain) paths = platform::SharedDataFolders();
    // The user's folder goes in front of the shared ones, so a search in list order finds the
    // user's own files first.
    if (domains & gcUserDomain) paths.insert(paths.begin(), platform::DataHome());
    for (std::wstring& path : paths) path += L"/Taldex/" + name;
    return paths;
}

std::vector<std::wstring> AllAppSupportPaths(std::wstring const& name) {
    return AppSupportPaths(name, gcAllDomains);
}

glo::Optional_t<std::wstring> UsersAppSupportPath(std::wstring const& name) {
    return FirstAppSupportPath(name, gcUserDomain);
}

glo::Optional_t<std::wstring> LocalAppSupportPath(std::wstring const& name) {
    return FirstAppSupportPath(name, gcLocalDomain);
}

// AppSupportPaths adds folders just for the local and user bits, so a mask with neither of them
// gives nothing.
glo::Optional_t<std::wstring> NetworkAppSupportPath(std::wstring const& name) {
    return FirstAppSupportPath(name, gcNetworkDomain);
}

// The "@" of the address stays readable. In the subject and body "&" is escaped, so "A&B" is sent
// as "A%26B" and cannot begin another field of the URL.
bool SendEmail(std::wstring const& address, std::wstring const& subject, std::wstring const& body) {
    return platform::OpenUrl(L"mailto:" + PercentEncoded(address, "@") + L"?subject=" + PercentEncoded(subject) +
                             L"&body=" + PercentEncoded(body));
}

std::uint32_t GetThreadId() {
    return platform::ThreadId();
}

}  // namespace win
