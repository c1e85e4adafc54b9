/*
 * Builds a settings plist from two XML fragments, flattens a plist on disk into a map from
 * slash-joined key paths to "type:text" values, and compares such maps. A check takes one map
 * before an operation and one after it, then passes both with the intended values to the
 * comparison, whose empty result means that nothing else changed.
 */
#include "Test_Settings.h"

#include <algorithm>
#include <set>
#include <vector>

#include "Test_Files.h"

namespace test {
namespace {

constexpr char const* cValueTags[] = {"string", "integer", "real", "data", "date"};

std::string Joined(std::vector<std::string> const& keys, std::string const& last) {
    std::string path;
    for (std::string const& key : keys) path += key + '/';
    return path + last;
}

// An absent path reads as "(none)", so additions and removals compare like changed values.
std::string Entry(SettingsEntries_t const& entries, std::string const& path) {
    auto const entry = entries.find(path);
    return entry == entries.end() ? "(none)" : entry->second;
}

}  // namespace

// Both fragments go in unescaped, so each must be well-formed key and value elements. Read back,
// they lie under "/RegistryRoot/Software/Taldex/Quillmark/Settings/" and
// "/RegistryRoot/Software/Taldex/Settings/".
std::string SettingsFile(std::string_view program, std::string_view libraries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>UsbVendorId</key><string>0x1234</string>"
           "<key>RegistryRoot</key><dict><key>Software</key><dict><key>Taldex</key><dict>"
           "<key>Quillmark</key><dict><key>Settings</key><dict>" +
           std::string(program) + "</dict></dict><key>Settings</key><dict>" + std::string(libraries) +
           "</dict></dict></dict></dict></dict></plist>\n";
}

// A scan from tag to tag, not an XML parser: entities stay encoded and unrecognised tags are
// skipped.
SettingsEntries_t ReadSettingsEntries(std::wstring const& path) {
    std::string const xml = ReadText(path);
    SettingsEntries_t entries;
    std::vector<std::string> keys;  // Of the open dictionaries; the top one has the empty name.
    std::string key;
    for (std::size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
        std::size_t const end = xml.find('>', at);
        if (end == std::string::npos) break;
        std::string const tag = xml.substr(at + 1, end - at - 1);
        std::size_t const next = xml.find('<', end);
        std::string text = xml.substr(end + 1, next == std::string::npos ? std::string::npos : next - end - 1);
        if (tag == "key") {
            key = text;
        } else if (tag == "dict") {
            keys.push_back(keys.empty() ? std::string() : key);
        } else if (tag == "/dict") {
            if (!keys.empty()) keys.pop_back();
        } else if (tag == "dict/") {
            // Only a self-closed dictionary gets an entry; an open one shows only through the
            // paths of its values.
            entries[Joined(keys, key)] = "dict:";
        } else if (tag == "true/" || tag == "false/") {
            entries[Joined(keys, key)] = "bool:" + tag.substr(0, tag.size() - 1);
        } else if (tag.ends_with('/') && std::ranges::count(cValueTags, tag.substr(0, tag.size() - 1)) > 0) {
            // Gives `<string/>` the same entry as `<string></string>`, "string:".
            entries[Joined(keys, key)] = tag.substr(0, tag.size() - 1) + ':';
        } else if (std::ranges::count(cValueTags, tag) > 0) {
            // Line wrapping and indentation of the encoded data must not count as a change.
            if (tag == "data") std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\t'; });
            entries[Joined(keys, key)] = tag + ':' + text;
        }
    }
    return entries;
}

std::string UnmeantChanges(SettingsEntries_t const& before, SettingsEntries_t const& after,
                           SettingsEntries_t const& meant, bool isWhole) {
    // Paths from all three maps, so that removed entries and intended ones that never appeared are
    // checked too.
    std::set<std::string> paths;
    for (auto const* entries : {&before, &after, &meant}) {
        for (auto const& [path, value] : *entries) paths.insert(path);
    }
    std::string unmeant;
    for (std::string const& path : paths) {
        std::string const now = Entry(after, path);
        bool const isMeant = meant.contains(path) && now == meant.at(path);
        // With `isWhole` false an intended change may be still undone: "integer:1" meant to become
        // "integer:2" passes as either. With it true, a remaining "integer:1" is reported.
        bool const isEarlier = (!isWhole || !meant.contains(path)) && now == Entry(before, path);
        if (!isMeant && !isEarlier) {
            unmeant += path + ": " + Entry(before, path) + " became " + now + '\n';
        }
    }
    return unmeant;
}

}  // namespace test
