#include "POI_FileWriter.h"

#include <algorithm>
#include <vector>

#include "BIN_FileStream.h"
#include "IOA_Time.h"
#include "POI_Messages.h"
#include "POI_Record.h"

namespace poi {
namespace {

using namespace std::string_view_literals;

void WriteFileHeader(bin::ostream& out) {
    WriteRecord(out, RecordType_t::FileHeader, [&] {
        out.write("TLXREC00"sv) << ioa::Time_t(glo::Time_t()).Seconds() << std::uint16_t{0} << String_t(L"my.vpi");
    });
}

void WriteVpiFileHeader(bin::ostream& out) {
    WriteRecord(out, RecordType_t::PoiHeader, [&] {
        out.write(
            "POI\0\0\0"
            "00"sv)
            << static_cast<std::uint16_t>(win::SystemEncoding()) << std::uint16_t{0};
    });
}

void WriteEndOfFile(bin::ostream& out) {
    out << RecordHeader_t{RecordType_t::End};
}

// Keeps the latest bytes in memory, where the sizes of small records are filled in, and gives the file whole blocks.
// Only the few records that outgrow the window, such as a group's, have their sizes filled in in the file.
class WindowedOut_t final : public bin::ostream {
public:
    explicit WindowedOut_t(bin::ofstream& file) : mFile(file) { mWindow.reserve(cWindowSize); }

    // Writes out what is still in memory; the state is then the file's.
    void Finish() {
        WriteWindow();
        if (!mFile) setstate(badbit);
    }

    ostream& seekp(std::uint32_t position) override {
        if (position > mStart + mWindow.size()) {
            setstate(failbit);
        } else if (!fail()) {
            mPosition = position;
        }
        return *this;
    }

    std::int64_t tellp() override { return fail() ? -1 : std::int64_t{mPosition}; }

    void BinOutput(void const* source, std::uint32_t count) override {
        if (fail()) return;
        auto const* bytes = static_cast<std::uint8_t const*>(source);
        if (mPosition < mStart) {
            std::uint32_t const inFile = std::min(count, mStart - mPosition);
            mFile.seekp(mPosition).write({bytes, inFile});
            mPosition += inFile;
            bytes += inFile;
            count -= inFile;
        }
        std::size_t const offset = mPosition - mStart;
        std::size_t const overwritten = std::min<std::size_t>(count, mWindow.size() - offset);
        std::copy_n(bytes, overwritten, mWindow.begin() + static_cast<std::ptrdiff_t>(offset));
        mWindow.insert(mWindow.end(), bytes + overwritten, bytes + count);
        mPosition += count;
        if (mWindow.size() >= cWindowSize && mPosition == mStart + mWindow.size()) WriteWindow();
    }

private:
    static constexpr std::size_t cWindowSize = 1 << 20;

    void WriteWindow() {
        mFile.seekp(mStart).write(mWindow);
        mStart += static_cast<std::uint32_t>(mWindow.size());
        mWindow.clear();
        if (!mFile) setstate(badbit);
    }

    bin::ofstream& mFile;
    std::vector<std::uint8_t> mWindow;
    std::uint32_t mStart = 0;  // Of the window in the file; what lies before it is written.
    std::uint32_t mPosition = 0;
};

}  // namespace

void FileWriter_t::Write(std::wstring const& path) const {
    bin::ofstream file(path);
    if (file.isopen()) {
        WindowedOut_t out(file);
        WriteFileHeader(out);
        WriteVpiFileHeader(out);
        for (PoiDb_t const& group : mGroups) out << group;
        WriteEndOfFile(out);
        out.Finish();
        file.close();
    }
    if (!file) throw FileWriterError_t(Text(gcCannotWrite), file.SystemError());
}

}  // namespace poi
