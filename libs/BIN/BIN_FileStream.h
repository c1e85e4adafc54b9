// Streams over files. An error of the file, also one in opening, sets bad.
#pragma once

#include <cstdint>
#include <ios>
#include <string>

#include "BIN_Stream.h"
#include "FIL_File.h"

namespace bin {

// The file under a stream, with a position for each direction. It reports to the stream's state.
class filebuf {
public:
    explicit filebuf(ios& state) : mState(state) {}

    void Open(std::wstring const& path, fil::FileIntf_t::OpenFor_t mode);
    void Close();
    bool IsOpen() const { return mFile.IsOpen(); }
    bool IsUsable() const { return IsOpen() && !mState.fail(); }
    std::uint32_t Size() const { return mFile.Size(); }  // Raises fil::FileError_t when closed.

    void Read(void* destination, std::uint32_t count);
    std::string_view Lookahead();
    int Peek();
    void Ignore(std::uint32_t count);
    void SeekRead(std::int64_t position);
    std::int64_t ReadPosition() const { return IsUsable() ? std::int64_t{mReadPosition} : -1; }
    std::uint32_t Remaining() const { return Size() - mReadPosition; }
    int SystemError() const { return mSystemError; }

    void Write(void const* source, std::uint32_t count);
    void Expand(std::uint32_t count, std::uint8_t byte);
    void Flush();
    void SeekWrite(std::int64_t position);
    std::int64_t WritePosition() const { return IsUsable() ? std::int64_t{mWritePosition} : -1; }

private:
    bool CanSeekTo(std::int64_t position);
    void MoveReadPosition(std::uint32_t position);
    void NoteLostData();

    ios& mState;
    fil::File_t mFile;
    std::uint32_t mReadPosition = 0;
    std::uint32_t mWritePosition = 0;
    bool mHasLostData = false;
    int mSystemError = 0;
};

// An empty file is at eof from the start, and reading 0 bytes fails.
class ifstream final : public istream {
public:
    ifstream() = default;
    explicit ifstream(std::wstring const& path) { open(path); }

    void open(std::wstring const& path);
    void close() { mFile.Close(); }
    bool isopen() const { return mFile.IsOpen(); }
    int SystemError() const { return mFile.SystemError(); }  // See ofstream.

    istream& ignore(std::uint32_t count) override;
    int peek() override { return mFile.Peek(); }
    istream& seekg(std::uint32_t position) override;
    std::int64_t tellg() override { return mFile.ReadPosition(); }
    void BinInput(void* destination, std::uint32_t count) override;
    std::uint32_t RemainingSize() override { return mFile.Remaining(); }

private:
    std::string_view Lookahead() override { return mFile.Lookahead(); }

    filebuf mFile{*this};
};

// Seeking back to patch a size is cheap. A writer ends with close() and then tests bad(): the state is cleared
// unless something that was written did not reach the file.
class ofstream final : public ostream {
public:
    ofstream() = default;
    explicit ofstream(std::wstring const& path) { open(path); }

    void open(std::wstring const& path) { mFile.Open(path, fil::FileIntf_t::OpenFor_t::Write); }
    void flush() { mFile.Flush(); }
    void close() { mFile.Close(); }
    bool isopen() const { return mFile.IsOpen(); }
    // The system's reason, an errno, for the first failure of the file since it was opened; 0 when it gave none.
    int SystemError() const { return mFile.SystemError(); }

    ostream& seekp(std::uint32_t position) override;
    std::int64_t tellp() override { return mFile.WritePosition(); }
    void BinOutput(void const* source, std::uint32_t count) override { mFile.Write(source, count); }

    // Appends copies of a byte to the file; the position stays.
    void expand(std::uint32_t count, std::uint8_t byte) { mFile.Expand(count, byte); }

private:
    filebuf mFile{*this};
};

class fstream final : public iostream {
public:
    fstream() = default;
    fstream(std::wstring const& path, std::ios_base::openmode mode) { open(path, mode); }

    void open(std::wstring const& path, std::ios_base::openmode mode);
    void flush() { mFile.Flush(); }
    void close() { mFile.Close(); }
    bool isopen() const { return mFile.IsOpen(); }
    std::uint32_t size() const { return mFile.Size(); }

    istream& ignore(std::uint32_t count) override;
    int peek() override { return mFile.Peek(); }
    istream& seekg(std::uint32_t position) override;
    std::int64_t tellg() override { return mFile.ReadPosition(); }
    void BinInput(void* destination, std::uint32_t count) override { mFile.Read(destination, count); }
    std::uint32_t RemainingSize() override { return mFile.Remaining(); }

    ostream& seekp(std::uint32_t position) override;
    std::int64_t tellp() override { return mFile.WritePosition(); }
    void BinOutput(void const* source, std::uint32_t count) override { mFile.Write(source, count); }
    void expand(std::uint32_t count, std::uint8_t byte) { mFile.Expand(count, byte); }

    // Any direction but `cur` counts from the start.
    istream& seekg(std::int32_t offset, std::ios_base::seekdir direction);
    ostream& seekp(std::int32_t offset, std::ios_base::seekdir direction);

private:
    std::string_view Lookahead() override { return mFile.Lookahead(); }

    filebuf mFile{*this};
};

}  // namespace bin
