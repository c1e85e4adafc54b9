#include "DSK_FileMedia.h"

#include <utility>

namespace mpl {

FileMedia_t::FileMedia_t(std::wstring path, bool readOnly, thr::Event_t const& cancel)
    : mName(std::move(path)), mCancel(cancel), mIsReadOnly(readOnly) {
    Open();
}

FileMedia_t::FileMedia_t(std::wstring path, bool readOnly, std::wstring const&, thr::Event_t const& cancel)
    : FileMedia_t(std::move(path), readOnly, cancel) {}

FileMedia_t::FileMedia_t(std::wstring path, bool readOnly, std::wstring const&, glo::AutoPtr<dsk::MediaPrompterIntf_t>,
                         thr::Event_t const& cancel)
    : FileMedia_t(std::move(path), readOnly, cancel) {}

void FileMedia_t::Open() {
    using enum fil::FileIntf_t::OpenFor_t;
    mFile.Open(mName, mIsReadOnly ? Read : Update);
}

void FileMedia_t::Write(void const* data, std::uint32_t count) {
    glo::Assert(!mIsReadOnly);
    mFile.Write(data, count);
    mCancel.ThrowIfSet();
}

std::uint32_t FileMedia_t::Read(void* buffer, std::uint32_t count) {
    std::uint32_t const delivered = mFile.Read(buffer, count);
    mCancel.ThrowIfSet();
    return delivered;
}

}  // namespace mpl
