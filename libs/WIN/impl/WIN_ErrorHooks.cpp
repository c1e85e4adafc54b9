// Connects the error family to the debug log and to the error report, in every program that links this library.
#include <mutex>

#include "GLO_ErrorReport.h"
#include "GLO_Saver.h"
#include "Platform_Encoding.h"
#include "WIN_AppMetaData.h"
#include "WIN_DebugServer.h"

namespace win {
namespace {

void LogError(glo::Origin_t origin, std::string_view message) noexcept {
    static std::recursive_mutex mutex;
    static bool isLogging = false;
    std::scoped_lock const lock(mutex);
    if (isLogging) return;
    utl::Saver_t const saver(isLogging);
    isLogging = true;

    if (!DebugServer().IsEnabled()) return;
    DebugServer() << "Error: " << origin.file << " " << std::to_string(origin.line) << " "
                  << std::string(message) + '\n';
}

void ReportAssertion(glo::Origin_t origin) noexcept {
    AppMetaData_t const& app = AppMetaData();
    glo::sendErrorReport(app.ProductName(), app.Version().Str(), app.PartNumber(), platform::FromNative(origin.file),
                         origin.line);
}

bool SetErrorHooks() {
    glo::ErrorHooks() = {LogError, ReportAssertion};
    return true;
}

}  // namespace
}  // namespace win

extern "C" bool const gcWinErrorHooksAreSet = win::SetErrorHooks();
