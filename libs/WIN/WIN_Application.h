// The application's resources, folders and surroundings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GLO_Optional.h"
#include "GLO_Resource.h"

namespace win {

// Names the application's preferences: the resource Info.plist's CFBundleIdentifier, or where that cannot be read or
// has none, the build's own, "example.taldex.quillmark". The second form replaces it for the rest of the process.
std::wstring MainBundleIdentifier();
void MainBundleIdentifier(std::wstring const& identifier);

std::wstring ApplicationFolder();

// The resource file that the id's key names. FileNotFound_t when it cannot be read.
std::string LoadResourceBytes(ResourceId_t const& id);

// The same for a UTF-8 text, converted to the system encoding.
std::string LoadCustomResource(ResourceId_t const& id);

// Entries of the user's preferences that stand beside the settings store, for the user to edit.
// A number may be written as a text, also in hexadecimal with "0x".
glo::Optional_t<std::int64_t> UserPreferenceNumber(std::wstring const& name);
glo::Optional_t<bool> UserPreferenceFlag(std::wstring const& name);

// Whose application-support folders: the XDG data home, the XDG data folders; there are none on the network.
using DomainMask_t = std::uint32_t;
inline constexpr DomainMask_t gcUserDomain = 1;
inline constexpr DomainMask_t gcLocalDomain = 2;
inline constexpr DomainMask_t gcNetworkDomain = 4;
inline constexpr DomainMask_t gcAllDomains = 0xFFFF;

// FOLDER/Taldex/NAME for each folder of the domains, the user's first. They need not exist.
std::vector<std::wstring> AppSupportPaths(std::wstring const& name, DomainMask_t domains);
std::vector<std::wstring> AllAppSupportPaths(std::wstring const& name);
glo::Optional_t<std::wstring> UsersAppSupportPath(std::wstring const& name);
glo::Optional_t<std::wstring> LocalAppSupportPath(std::wstring const& name);
glo::Optional_t<std::wstring> NetworkAppSupportPath(std::wstring const& name);

// Opens a new message in the user's mail program.
bool SendEmail(std::wstring const& address, std::wstring const& subject, std::wstring const& body);

// Every system that we run on has what callers ask this for.
constexpr bool OsVersionIsLeopardOrGreater() {
    return true;
}

std::uint32_t GetThreadId();

}  // namespace win
