/*
 * Writes a debug log in UTF-8, line by line, when the ShowDebug setting is on. Printed text
 * gathers in mLine, which begins with the time and goes to the file once a piece with a newline
 * arrives or the object ends. The file is opened by the first print, not by the constructor, so a
 * run that logs nothing leaves no trace.
 */
#include "WIN_DebugServer.h"

#include <utility>

#include "GLO_ErrorReport.h"
#include "Platform_FileSystem.h"
#include "Platform_Folders.h"
#include "WIN_AppMetaData.h"
#include "WIN_RegKey.h"
#include "WIN_RegistryUtils.h"
#include "WIN_SystemTime.h"

namespace win {
namespace {

// Not through Registry(): that can raise an error, which would come straight back here to be logged.
bool IsDebugShown() {
    // Zero beforehand, so the log stays off if the call stores nothing.
    std::uint8_t flag = 0;
    RegistryUtils::GetRegistryValue(SettingsKey().Root(), SettingsKey().Path(), L"ShowDebug", &flag, sizeof flag);
    return flag != 0;
}

std::wstring LogFolder() {
    return platform::StateHome() + L"/Logs/Taldex/";
}

std::wstring LogPath(std::wstring const& suffix) {
    return LogFolder() + AppMetaData().ProductName() + suffix + L".log";
}

// The log is UTF-8, whatever the system encoding.
std::string Utf8(std::wstring_view text) {
    return glo::string(text, Utf8Encoding());
}

}  // namespace

DebugServer_t::DebugServer_t() : DebugServer_t(LogPath(L""), IsDebugShown()) {}

DebugServer_t::DebugServer_t(std::wstring path, bool isEnabled) : mIsEnabled(isEnabled), mPath(std::move(path)) {}

DebugServer_t::~DebugServer_t() {
    // Writes out a last line that got no newline.
    EndLine();
}

void DebugServer_t::PrintStr(std::string_view text) {
    if (!mIsEnabled) return;
    // The flag has to be cleared before the call, because PrintNewRun prints through this same
    // method and would otherwise call itself without end.
    if (std::exchange(mIsNewRunPending, false)) PrintNewRun();
    PrintTime();
    mLine += text;
    // A newline anywhere in the text ends the line, and what follows it in the same piece is
    // written along with it.
    if (text.find('\n') != std::string_view::npos) EndLine();
}

DebugServer_t& DebugServer_t::operator<<(std::string_view text) {
    PrintStr(text);
    return *this;
}

DebugServer_t& DebugServer_t::operator<<(std::wstring_view text) {
    return mIsEnabled ? *this << Utf8(text) : *this;
}

void DebugServer_t::PrintTime() {
    // Text in mLine means that this line already has its time.
    if (!mIsEnabled || !mLine.empty()) return;
    std::string const time = Utf8(BasicTimeStr_t<wchar_t>(glo::Time_t()).Time());
    mLine = (time.empty() ? "00:00:00  " : time) + ':';
}

void DebugServer_t::PrintNewRun() {
    // Folders are made for the standard log folder alone. For any other path the caller must see
    // to the folder.
    if (mPath.starts_with(LogFolder())) platform::MakeFolders(LogFolder());
    mFile.Open(mPath, {.write = true, .create = true, .append = true});
    *this << BasicTimeStr_t<wchar_t>(glo::Time_t()).Date()
          << "***************** New Run ****************************\n";
}

void DebugServer_t::EndLine() {
    if (mFile.IsOpen()) mFile.Write(0, std::as_bytes(std::span(mLine)));
    mLine.clear();
}

DebugServer_t& DebugServer() {
    // Errors that are built after it has gone, as the process ends, are not logged.
    static struct MainLog_t final : DebugServer_t {
        ~MainLog_t() override { glo::ErrorHooks().logError = nullptr; }
    } log;
    return log;
}

std::wstring DebugFilePath(std::wstring const& suffix) {
    platform::MakeFolders(LogFolder());
    return LogPath(suffix);
}

}  // namespace win
