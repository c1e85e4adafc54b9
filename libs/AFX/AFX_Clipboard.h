// The clipboard holds one item, which may be offered in several flavours. It is a store inside the process.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "BIN_StringStream.h"
#include "GLO_NonCopyable.h"

namespace afx {

enum class ClipFormat_t : std::uint32_t {};

// The same flavour for the same name.
ClipFormat_t RegisterClipboardFormatWrapper(std::wstring const& name);

// Data on its way to the clipboard.
class OClipData_t {
public:
    std::string const& Bytes() const { return mBytes; }

protected:
    explicit OClipData_t(std::string bytes) : mBytes(std::move(bytes)) {}

private:
    std::string mBytes;
};

class OClipBinary_t : public OClipData_t {
public:
    explicit OClipBinary_t(std::string bytes) : OClipData_t(std::move(bytes)) {}
};

// Opening a writer clears the clipboard.
class OClipboard_t : glo::NonCopyable_t {
public:
    OClipboard_t();

    void CacheGlobalData(ClipFormat_t format, OClipData_t const& data);
};

// A reader sees the clipboard as it was when the reader was opened.
class IClipboard_t : glo::NonCopyable_t {
public:
    using Data_t = std::shared_ptr<std::string const>;

    IClipboard_t();

    bool Contains(ClipFormat_t format) const { return mItem.contains(format); }
    Data_t GetGlobalData(ClipFormat_t format) const;  // Null when the flavour is not offered.

private:
    std::map<ClipFormat_t, Data_t> mItem;
};

class IClipBinary_t {
public:
    IClipBinary_t(IClipboard_t const& clipboard, ClipFormat_t format) : mData(clipboard.GetGlobalData(format)) {}

    bool HasData() const { return mData != nullptr; }
    void BinaryData(bin::stringstream& stream) const;  // Appends the bytes, if there are any.

private:
    IClipboard_t::Data_t mData;
};

}  // namespace afx
