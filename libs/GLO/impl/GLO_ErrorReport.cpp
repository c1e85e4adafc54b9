#include "GLO_ErrorReport.h"

#include "Platform_FileSystem.h"
#include "Platform_Folders.h"
#include "Platform_Process.h"

namespace glo {

void sendErrorReport(std::wstring const& productName, std::wstring const& version, std::wstring const& partNumber,
                     std::wstring const& sourceFile, std::int32_t line) noexcept {
    std::wstring const script = platform::ResourceFolder() + L"/Scripts/ErrorReport";
    if (!platform::Exists(script)) return;
    if (!platform::Run({script, productName, version, partNumber, sourceFile, std::to_wstring(line)})) {
        platform::WriteSystemLog(L"Cannot start " + script);
    }
}

ErrorHooks_t& ErrorHooks() {
    static constinit ErrorHooks_t hooks;
    return hooks;
}

}  // namespace glo
