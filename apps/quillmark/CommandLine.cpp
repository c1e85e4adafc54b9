/*
 * Turns the arguments into a Request_t, or into an exit code when the run should end at once. The
 * helpers describe the options to a CLI11 parser, and each option stores its value straight into
 * the one request through a reference, so that request has to live until parsing is over. Load and
 * remove share the code for their target, and only load may name a folder. Help, the version and
 * mistakes all leave the parser as an exception, which ParseCommandLine turns into an exit code.
 */
#include "CommandLine.h"

#include <algorithm>
#include <iostream>
#include <sstream>
#include <vector>

#include <CLI/CLI.hpp>

#include "Platform_Encoding.h"
#include "Terminal.h"
#include "WIN_AppMetaData.h"

namespace app {
namespace {

// In the order of mat::DistUnitsTypes_t.
std::vector<std::string> const cUnitNames{"statute", "metric", "nautical-feet", "nautical-metres"};

constexpr char cExamples[] = R"(Examples:
  quillmark load my-points --to out               write out/POI.VPI
  quillmark load my-points --volume /media/CARD   copy it to a card or a mounted receiver
  quillmark load my-points --usb --units metric   upload it; "Speed 50.csv" means 50 km/h
  quillmark remove --usb                          remove all custom points of interest)";

CLI::Option* AddPath(CLI::App& app, std::string const& name, std::wstring& path, std::string const& help) {
    auto const store = [&path](std::string const& text) { path = platform::FromNative(text); };
    // CLI11 takes an empty text from a check as approval. An empty path has to be refused here,
    // because OpenDevice takes an empty volume to mean a folder.
    auto const refuseEmpty = [](std::string const& text) { return text.empty() ? "the path is empty" : ""; };
    return app.add_option_function<std::string>(name, store, help)->type_name("DIR")->check(refuseEmpty);
}

void AddTarget(CLI::App& command, Target_t& target, bool offersFolder) {
    CLI::App& group = *command.add_option_group("Target")->require_option(1);
    if (offersFolder) AddPath(group, "--to", target.folder, "A folder, which is created if need be");
    AddPath(group, "--volume", target.volume, "A mounted card or mass-storage receiver");
    // Without disable_flag_override, --usb=false would count as the one target while isUsb stayed
    // false, and no target would be left.
    CLI::Option* const usb = group.add_flag("--usb", target.isUsb, "The receiver on USB")->disable_flag_override();
    // This belongs to the command and not to the group, where it would count as a second target
    // beside --usb.
    command.add_option("--receiver", target.receiver, "Which of several, such as usb:1-2")
        ->type_name("PATH")
        ->needs(usb);
}

CLI::App& AddLoad(CLI::App& app, Request_t& request) {
    CLI::App& load = *app.add_subcommand("load", "Turn a folder of GPX and CSV files into a VPI file and deliver it");
    AddPath(load, "FOLDER", request.folder, "The folder of point files")->required();
    AddTarget(load, request.target, true);

    auto const storeUnits = [&request](std::string const& name) {
        // The position of the name is the enum value, so nautical-feet gives 2. CLI11 runs the
        // IsMember check before this callback, so the name is found.
        request.units = static_cast<mat::DistUnitsTypes_t>(std::ranges::find(cUnitNames, name) - cUnitNames.begin());
    };
    load.add_option_function<std::string>("--units", storeUnits, "The units of speeds in names; they are remembered")
        ->type_name("NAME")
        ->check(CLI::IsMember(cUnitNames));
    load.add_flag("--manual", request.isManual, "Show each file's alert, to keep or change");
    load.add_flag("--yes", request.answersYes, "Answer Yes to every question, such as to go on after an invalid file");
    return load;
}

}  // namespace

std::variant<Request_t, ExitCode_t> ParseCommandLine(int argc, char const* const* argv) {
    Request_t request;
    CLI::App app("Puts your points of interest on a Taldex GPS receiver.", "quillmark");
    app.footer(cExamples);
    app.require_subcommand(1);
    app.set_version_flag("--version", "quillmark " + platform::ToNative(win::AppMetaData().FormattedVersion()));
    CLI::App& load = AddLoad(app, request);
    CLI::App& remove = *app.add_subcommand("remove", "Remove all custom points of interest from a receiver or a card");
    AddTarget(remove, request.target, false);

    try {
        app.parse(argc, argv);
    } catch (CLI::ParseError const& error) {
        // For "quillmark lod x" neither subcommand was parsed and the first word is no option, so
        // the word itself is reported as unknown.
        if (!load.parsed() && !remove.parsed() && argc > 1 && argv[1][0] != '-') {
            Say(L"There is no command " + platform::FromNative(argv[1]) +
                L". The commands are load and remove.\nRun with --help for more information.");
            return WrongCommandLine;
        }
        std::ostringstream complaint;  // It may quote an argument, which must not reach the terminal raw.
        int const exitCode = app.exit(error, std::cout, complaint);
        if (std::string text = complaint.str(); !text.empty()) {
            // Say adds a line end of its own.
            if (text.ends_with('\n')) text.pop_back();
            Say(platform::FromNative(text));
        }
        // CLI11 has a separate code for each kind of mistake; they all become 2 here, while --help
        // and --version give 0.
        return exitCode == 0 ? Success : WrongCommandLine;
    }
    request.isRemoval = remove.parsed();
    return request;
}

std::string NameOf(mat::DistUnitsTypes_t units) {
    return cUnitNames.at(static_cast<std::size_t>(units));
}

}  // namespace app
