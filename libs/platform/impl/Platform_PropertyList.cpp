#include "Platform_PropertyList.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>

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
    bool isRefusalALoss = false;  // Something had been read from it when a read first failed.
    bool hasLostAChange = false;
};

// What the process holds of the file from now on may be defaults, which must not go over what it holds.
void RefuseWrites(ParsedFile_t& file) {
    if (!file.isWriteRefused) file.isRefusalALoss = file.hasBeenRead;
    file.isWriteRefused = true;
}

void Refresh(ParsedFile_t& file, std::wstring const& path) {
    auto const stamp = Stamp_t::Of(path);
    if (stamp && stamp == file.stamp) return;

    errno = 0;
    std::optional<std::string> read = ReadFile(path);
    int const readError = read ? 0 : errno;
    file.isUnreadable = !read && Inspect(path).kind != EntryKind_t::Missing;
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

bool Replace(std::wstring const& path, std::string const& content) {
    RemoveAbandonedDrafts(path.substr(0, path.rfind(L'/') + 1));
    Replacement_t file(path);
    return file.Append(std::as_bytes(std::span(content))) && file.Commit();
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
    if (content == file.content) return true;
    if (file.isWriteRefused) return refuse();

    bool const isStored =
        MakeFolders(path.substr(0, path.rfind(L'/'))) && Replace(ResolvePath(path).value_or(path), content);
    if (!isStored) file.hasLostAChange = true;
    return isStored;
}

bool StoreProperty(std::wstring const& path, std::wstring const& name, Item_t item) {
    return ChangeProperty(path, name, [&](Item_t& entry) { entry = std::move(item); });
}

bool HasLostAChange(std::wstring const& path) {
    std::scoped_lock const lock(Cache().mutex);
    return Cache().files[path].hasLostAChange;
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
