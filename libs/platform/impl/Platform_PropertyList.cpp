#include "Platform_PropertyList.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

#include <plist/plist.h>

#include "Platform_Encoding.h"
#include "Platform_File.h"
#include "Platform_FileSystem.h"
#include "Platform_Folders.h"
#include "Platform_Stamp.h"

namespace platform {
namespace {

using Node_t = std::unique_ptr<void, decltype([](plist_t node) { plist_free(node); })>;
using Allocation_t = std::unique_ptr<void, decltype([](void* memory) { std::free(memory); })>;

constexpr std::size_t cDeepest = 64;  // Of elements; what we write nests far less.

bool IsNul(std::string_view reference) {
    if (reference.starts_with('x') || reference.starts_with('X')) reference.remove_prefix(1);
    std::size_t const end = reference.find(';');
    return end != 0 && end != reference.npos && reference.substr(0, end).find_first_not_of('0') == reference.npos;
}

// The library recurses as deep as a file nests, and takes a NUL, also one written as a reference, for the end of a
// text, which cuts a key or a value short. Over-counting in odd places only errs on the side of refusing.
bool IsSafeToParse(std::string_view xml) {
    if (xml.find('\0') != xml.npos) return false;
    for (std::size_t at = xml.find("&#"); at != xml.npos; at = xml.find("&#", at + 1)) {
        if (IsNul(xml.substr(at + 2))) return false;
    }
    std::size_t depth = 0;
    for (std::size_t at = xml.find('<'); at != xml.npos; at = xml.find('<', at + 1)) {
        std::string_view const tag = xml.substr(at);
        if (tag.starts_with("<!--") || tag.starts_with("<![CDATA[")) {
            at = xml.find(tag[2] == '-' ? "-->" : "]]>", at);
            if (at == xml.npos) return false;
        } else if (tag.starts_with("</")) {
            depth -= depth > 0;
        } else if (!tag.starts_with("<?") && !tag.starts_with("<!")) {
            std::size_t const end = tag.find('>');
            if (end == tag.npos) return false;
            depth += tag[end - 1] != '/';
            if (depth > cDeepest) return false;
        }
    }
    return true;
}

// Only XML: that is all we write, and the binary reader is not safe with damaged files.
Node_t Parse(std::string const& content) {
    plist_t node = nullptr;
    if (IsSafeToParse(content)) plist_from_xml(content.data(), static_cast<std::uint32_t>(content.size()), &node);
    return Node_t(node);
}

// Why content that is not a dictionary is refused; the property-list library tells nothing more.
std::wstring DamageOf(std::string const& content, plist_t root) {
    if (!IsSafeToParse(content)) return L"It is not XML that we can read, or it nests deeper than 64 elements.";
    if (!root) return L"It is not a property list.";
    return L"Its top item is not a dictionary.";
}

std::string ToXml(plist_t node) {
    char* xml = nullptr;
    std::uint32_t size = 0;
    plist_to_xml(node, &xml, &size);
    Allocation_t const owner(xml);
    return xml ? std::string(xml, size) : std::string();
}

template <class Value>
Value Get(plist_t node, void (*getter)(plist_t, Value*)) {
    Value value{};
    getter(node, &value);
    return value;
}

Item_t ItemOf(plist_t node);

Dictionary_t DictionaryOf(plist_t node) {
    Dictionary_t dictionary;
    Allocation_t const iterator(Get(node, plist_dict_new_iter));
    for (;;) {
        char* name = nullptr;
        plist_t child = nullptr;
        plist_dict_next_item(node, iterator.get(), &name, &child);
        Allocation_t const owner(name);
        if (!child) return dictionary;
        dictionary.insert_or_assign(FromNative(name ? name : ""), ItemOf(child));
    }
}

Item_t ItemOf(plist_t node) {
    std::uint64_t size = 0;
    switch (plist_get_node_type(node)) {
        case PLIST_DICT: return {DictionaryOf(node)};
        case PLIST_BOOLEAN: return {Get(node, plist_get_bool_val) != 0};
        case PLIST_UINT: return {static_cast<std::int64_t>(Get(node, plist_get_uint_val))};
        case PLIST_REAL: return {Get(node, plist_get_real_val)};
        case PLIST_STRING: {
            char const* const text = plist_get_string_ptr(node, &size);
            return {FromNative({text, size})};
        }
        case PLIST_DATA: {
            char const* const data = plist_get_data_ptr(node, &size);
            return {Data_t(data, data + size)};
        }
        default: return {OpaqueItem_t{ToXml(node)}};
    }
}

struct NodeMaker_t {
    plist_t operator()(std::wstring const& text) const { return plist_new_string(ToNative(text).c_str()); }
    plist_t operator()(std::int64_t number) const { return plist_new_uint(static_cast<std::uint64_t>(number)); }
    plist_t operator()(double number) const { return plist_new_real(number); }
    plist_t operator()(bool flag) const { return plist_new_bool(flag); }
    plist_t operator()(OpaqueItem_t const& item) const { return Parse(item.xml).release(); }

    plist_t operator()(Data_t const& data) const {
        return plist_new_data(data.empty() ? "" : reinterpret_cast<char const*>(data.data()), data.size());
    }

    plist_t operator()(Dictionary_t const& dictionary) const {
        plist_t node = plist_new_dict();
        for (auto const& [name, item] : dictionary) {
            if (plist_t child = std::visit(*this, item.value)) plist_dict_set_item(node, ToNative(name).c_str(), child);
        }
        return node;
    }
};

using KeyPath_t = std::vector<std::wstring>;

// One difference that a change makes: the item that it means to be at the path, none for a removal. A dictionary
// stands for a key that must be there, whatever it holds.
struct Difference_t {
    KeyPath_t path;
    std::optional<Item_t> meant;
};

Item_t const* EntryOf(Dictionary_t const& dictionary, std::wstring const& name) {
    auto const entry = dictionary.find(name);
    return entry == dictionary.end() ? nullptr : &entry->second;
}

// What makes `meant` of `before`, as the values and keys that it adds, changes or removes; none is a missing item.
void AddDifferences(Item_t const* before, Item_t const* meant, KeyPath_t& path, std::vector<Difference_t>& found) {
    auto const* const was = before ? before->As<Dictionary_t>() : nullptr;
    auto const* const is = meant ? meant->As<Dictionary_t>() : nullptr;
    if (!is) {
        if ((before || meant) && !(before && meant && *before == *meant)) {
            found.push_back({path, meant ? std::optional(*meant) : std::nullopt});
        }
        return;
    }
    if (!was) found.push_back({path, Item_t{Dictionary_t()}});
    for (auto const& [name, item] : *is) {
        path.push_back(name);
        AddDifferences(was ? EntryOf(*was, name) : nullptr, &item, path, found);
        path.pop_back();
    }
    for (auto const& [name, item] : was ? *was : Dictionary_t()) {
        if (is->contains(name)) continue;
        path.push_back(name);
        found.push_back({path, std::nullopt});
        path.pop_back();
    }
}

bool IsHeld(Dictionary_t const& top, Difference_t const& difference) {
    Item_t const* item = nullptr;
    Dictionary_t const* key = &top;
    for (std::wstring const& name : difference.path) {
        item = key ? EntryOf(*key, name) : nullptr;
        key = item ? item->As<Dictionary_t>() : nullptr;
    }
    if (!difference.meant || !item) return !difference.meant && !item;
    return difference.meant->As<Dictionary_t>() ? key != nullptr : *item == *difference.meant;
}

bool IsKey(Difference_t const& difference) {
    return difference.meant && difference.meant->As<Dictionary_t>();
}

// Whether a later change decides what an earlier one meant: it has the same path, or one lies below the other, which
// then is no key that is merely there.
bool Supersedes(Difference_t const& later, Difference_t const& earlier) {
    if (later.path.size() == earlier.path.size()) return later.path == earlier.path;
    auto const& [above, below] =
        later.path.size() < earlier.path.size() ? std::tie(later, earlier) : std::tie(earlier, later);
    return std::equal(above.path.begin(), above.path.end(), below.path.begin()) && !IsKey(above);
}

struct ParsedFile_t {
    std::optional<Stamp_t> stamp;
    std::string content;
    std::shared_ptr<Dictionary_t const> dictionary = std::make_shared<Dictionary_t>();
    bool isDamaged = false;
    std::wstring damage;        // Why it is.
    bool isUnreadable = false;  // At the last look it was there, but its content is not known,
    int readError = 0;          // for the system's reason, if it gave one.
    bool hasBeenRead = false;   // Or found missing.
    bool isWriteRefused = false;
    bool isRefusalALoss = false;     // Something had been read from it when a read first failed,
    int refusalError = 0;            // for this reason.
    bool hasLostAChange = false;     // For good, as it was refused.
    std::vector<Difference_t> lost;  // What failed saves meant, which a later one may still put in place,
    int lossError = 0;               // and the system's reason for the latest loss.
    bool hasSweptDrafts = false;
};

// What the process holds of the file from now on may be defaults, which must not go over what it holds.
void RefuseWrites(ParsedFile_t& file) {
    if (!file.isWriteRefused) {
        file.isRefusalALoss = file.hasBeenRead;
        file.refusalError = file.readError;
    }
    file.isWriteRefused = true;
}

// The file holds what it meant, or a later change decided otherwise.
void ForgetHeldLosses(ParsedFile_t& file, Dictionary_t const& held, std::vector<Difference_t> const& changes) {
    std::erase_if(file.lost, [&](Difference_t const& lost) {
        return IsHeld(held, lost) ||
               std::ranges::any_of(changes, [&](Difference_t const& change) { return Supersedes(change, lost); });
    });
}

void KeepLosses(ParsedFile_t& file, std::vector<Difference_t> changes, int error) {
    ForgetHeldLosses(file, Dictionary_t(), changes);  // They are superseded.
    std::ranges::move(changes, std::back_inserter(file.lost));
    file.lossError = error;
}

void Refresh(ParsedFile_t& file, std::wstring const& path) {
    auto const stamp = Stamp_t::Of(path);
    if (stamp && stamp == file.stamp) return;

    errno = 0;
    std::optional<std::string> read = ReadFile(path);
    int readError = read ? 0 : errno;
    bool isMissing = readError == ENOENT || readError == ENOTDIR;  // As the open found it.
    if (!read && readError == 0) {                                 // It is not a regular file, or it is gone.
        EntryInfo_t const look = Inspect(path);
        isMissing = look.kind == EntryKind_t::Missing;
        readError = look.error;
    }
    file.isUnreadable = !read && !isMissing;
    file.readError = file.isUnreadable ? readError : 0;
    if (file.isUnreadable) {
        file.stamp.reset();  // Nothing is cached under a failure.
        RefuseWrites(file);
        return;
    }
    file.stamp = stamp && stamp->IsSettled() ? stamp : std::nullopt;
    std::string content = std::move(read).value_or("");
    if (content == file.content && file.hasBeenRead) return;
    Node_t const root = Parse(content);
    bool const isDictionary = plist_get_node_type(root.get()) == PLIST_DICT;
    file.dictionary = std::make_shared<Dictionary_t>(isDictionary ? DictionaryOf(root.get()) : Dictionary_t());
    file.isDamaged = !isDictionary && !content.empty();
    file.damage = file.isDamaged ? DamageOf(content, root.get()) : std::wstring();
    // A slip in a hand edit must not cost the rest of the file.
    if (file.isDamaged) RefuseWrites(file);
    file.hasBeenRead = true;
    file.content = std::move(content);
}

struct Cache_t {
    ParsedFile_t& Current(std::wstring const& path) {
        ParsedFile_t& file = files[path];
        Refresh(file, path);
        return file;
    }

    std::mutex mutex;
    std::map<std::wstring, ParsedFile_t> files;
};

Cache_t& Cache() {
    static Cache_t cache;
    return cache;
}

std::wstring FolderOf(std::wstring const& path) {
    return path.substr(0, path.rfind(L'/') + 1);
}

// False with the system's reason, where it gave one, when the file does not hold the content.
bool Replace(std::wstring const& path, std::string const& content, int& error) {
    RemoveAbandonedDrafts(FolderOf(path));
    Replacement_t file(path);
    if (file.Append(std::as_bytes(std::span(content))) && file.Commit()) return true;
    error = LastError();
    return false;
}

}  // namespace

std::shared_ptr<Dictionary_t const> ReadPropertyList(std::wstring const& path) {
    std::scoped_lock const lock(Cache().mutex);
    ParsedFile_t const& file = Cache().Current(path);
    return file.isUnreadable ? nullptr : file.dictionary;
}

bool ChangeProperty(std::wstring const& path, std::wstring const& name, std::function<void(Item_t&)> const& change) {
    std::scoped_lock const lock(Cache().mutex);
    ParsedFile_t& file = Cache().Current(path);
    auto const refuse = [&] {
        file.hasLostAChange = file.hasLostAChange || file.isRefusalALoss;
        return false;
    };
    if (file.isUnreadable) return refuse();
    Dictionary_t dictionary = *file.dictionary;
    change(dictionary[name]);
    std::string const content = ToXml(Node_t(NodeMaker_t()(dictionary)).get());
    if (content == file.content) {
        ForgetHeldLosses(file, dictionary, {});
        // What a killed process left beside the file goes, once in a process, though nothing is written.
        if (!std::exchange(file.hasSweptDrafts, true))
            RemoveAbandonedDrafts(FolderOf(ResolvePath(path).value_or(path)));
        return true;
    }
    if (file.isWriteRefused) return refuse();

    std::vector<Difference_t> changes;
    KeyPath_t top{name};
    AddDifferences(EntryOf(*file.dictionary, name), &dictionary[name], top, changes);
    int error = 0;
    bool isStored = MakeFolders(path.substr(0, path.rfind(L'/')));
    if (!isStored) error = LastError();
    if (isStored) {
        file.hasSweptDrafts = true;  // As each replacement sweeps.
        isStored = Replace(ResolvePath(path).value_or(path), content, error);
    }
    if (isStored) {
        ForgetHeldLosses(file, dictionary, changes);
    } else {
        KeepLosses(file, std::move(changes), error);
    }
    return isStored;
}

bool StoreProperty(std::wstring const& path, std::wstring const& name, Item_t item) {
    return ChangeProperty(path, name, [&](Item_t& entry) { entry = std::move(item); });
}

bool HasLostAChange(std::wstring const& path) {
    std::scoped_lock const lock(Cache().mutex);
    ParsedFile_t const& file = Cache().files[path];
    return file.hasLostAChange || !file.lost.empty();
}

int LostChangeError(std::wstring const& path) {
    std::scoped_lock const lock(Cache().mutex);
    ParsedFile_t const& file = Cache().files[path];
    if (!file.lost.empty()) return file.lossError;
    return file.hasLostAChange ? file.refusalError : 0;
}

void RefuseChange(std::wstring const& path) {
    std::scoped_lock const lock(Cache().mutex);
    ParsedFile_t& file = Cache().files[path];
    file.hasLostAChange = file.hasLostAChange || file.isRefusalALoss;
}

bool CanReadPropertyList(std::wstring const& path) {
    std::scoped_lock const lock(Cache().mutex);
    ParsedFile_t const& file = Cache().Current(path);
    return !file.isUnreadable && !file.isDamaged;
}

int PropertyListReadError(std::wstring const& path) {
    std::scoped_lock const lock(Cache().mutex);
    return Cache().files[path].readError;
}

std::optional<std::wstring> PropertyListDamage(std::wstring const& path) {
    std::scoped_lock const lock(Cache().mutex);
    ParsedFile_t const& file = Cache().Current(path);
    if (file.isUnreadable || !file.isDamaged) return std::nullopt;
    return file.damage;
}

std::wstring PreferencesPath(std::wstring const& domain, PreferenceScope_t scope) {
    return (scope == PreferenceScope_t::User ? ConfigHome() : SharedConfigFolder()) + L"/Taldex/" + domain + L".plist";
}

}  // namespace platform
