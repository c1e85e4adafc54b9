#pragma once

#include <cstdint>
#include <string>

#include "DSK_Media.h"
#include "DSK_MediaPrompter.h"
#include "FIL_File.h"
#include "GLO_AutoPtr.h"
#include "THR_Event.h"

namespace mpl {

// An image in a file of the computer, which must exist already. Each read and write moves its data and then raises
// glo::Terminate_t if the cancel event is set.
class FileMedia_t final : public dsk::Media_t {
public:
    FileMedia_t(std::wstring path, bool readOnly, thr::Event_t const& cancel);
    // The same; the prompt and the prompter are not used.
    FileMedia_t(std::wstring path, bool readOnly, std::wstring const& prompt, thr::Event_t const& cancel);
    FileMedia_t(std::wstring path, bool readOnly, std::wstring const& prompt,
                glo::AutoPtr<dsk::MediaPrompterIntf_t> prompter, thr::Event_t const& cancel);

    void Open();                     // Anew: the constructor has opened the file.
    void Close() { mFile.Close(); }  // Raises when what was written did not reach the file, which closes all the same.

    std::uint32_t Size() const override { return mFile.Size(); }
    void Write(void const* data, std::uint32_t count) override;
    std::uint32_t Read(void* buffer, std::uint32_t count) override;
    void Seek(std::uint32_t position) override { mFile.AbsoluteSeek(position); }
    void Flush() override { mFile.Flush(); }

    std::wstring Name() const override { return mName; }
    bool IsReadOnly() const override { return mIsReadOnly; }

private:
    std::wstring mName;
    fil::File_t mFile;
    thr::Event_t mCancel;
    bool mIsReadOnly;
};

}  // namespace mpl
