/*
 * Runs the request that the command line gives and turns what is thrown into a message and an exit
 * code. Parsing may instead yield an exit code, which ends the program before anything runs.
 * Unforeseen errors are also sent as a report.
 */
#include <exception>

#include "CommandLine.h"
#include "GLO_ErrorReport.h"
#include "GLO_Exception.h"
#include "Platform_Encoding.h"
#include "Platform_Folders.h"
#include "Run.h"
#include "Terminal.h"
#include "WIN_AppMetaData.h"
#include "WIN_Exception.h"
#include "WIN_Path.h"

namespace {

void ReportUnexpected(glo::Exception_t const& error) {
    std::wstring const file = win::WPath_t(platform::FromNative(error.File())).FileName();
    app::Say(L"Unexpected error at " + file + L':' + std::to_wstring(error.Line()) + L": " + error.Message() +
             L"\nThe file was not delivered. If it happens again, please report this message.");
    win::AppMetaData_t const& program = win::AppMetaData();
    // The report carries the bare file name and the line; the error's message goes to the user
    // alone.
    glo::sendErrorReport(program.ProductName(), program.Version().Str(), program.PartNumber(), file, error.Line());
}

}  // namespace

int main(int argc, char** argv) {
    try {
        auto const parsed = app::ParseCommandLine(argc, argv);
        if (auto const* const exitCode = std::get_if<app::ExitCode_t>(&parsed)) return *exitCode;
        app::Run(std::get<app::Request_t>(parsed));
        return app::Success;
    } catch (app::Failure_t const& failure) {
        app::Say(failure.message);
    } catch (win::FileNotFound_t const& missing) {
        // The added slash keeps a sibling folder out: with /a/res as the resource folder,
        // /a/res2/x does not match.
        if (!missing.Path().starts_with(platform::ResourceFolder() + L'/')) {
            ReportUnexpected(missing);
        } else {
            app::Say(L"The file " + missing.Path() +
                     L" is missing, so the installation is incomplete. Install Quillmark again.");
        }
    } catch (glo::Exception_t const& error) {
        ReportUnexpected(error);
    } catch (std::exception const& error) {
        ReportUnexpected(glo::Exception_t(platform::FromNative(error.what())));
    }
    // Each handler that finishes ends up here.
    return app::Failure;
}
