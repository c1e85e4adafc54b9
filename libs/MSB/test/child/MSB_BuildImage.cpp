// Builds an image of two of Coast's three maps (0x100 and 0x200) into the file that it is given, from the products
// that the test which starts it installed, and tells by its exit status how the build ended, and the error's message
// in the second file, when it is given. It runs in the test's
// environment, so that a preloaded library can make the calls of one build fail.
#include <fstream>
#include <iostream>

#include "AFX_MessageBox.h"
#include "GLO_Exception.h"
#include "MSB_Child.h"
#include "MSB_Installed.h"
#include "MSB_MapImage.h"
#include "Platform_Encoding.h"
#include "THR_Progress.h"
#include "VDX_MapImage.h"

namespace {

class Messages_t final : public tui::MessageBoxIntf_t {
public:
    unsigned Show(std::wstring const& text, unsigned, unsigned) override {
        std::cerr << platform::ToNative(text) << '\n';
        return 0;
    }
};

class Phases_t final : public vdx::MapImagePhaseChangeIntf_t {
public:
    void BuildingMdr() override {}
    void BuildingTrf() override {}
    void BuildingImg() override {}
};

}  // namespace

int main(int argc, char** argv) {
    using enum msbtest::Ending_t;
    if (argc != 2 && argc != 3) return static_cast<int>(Other);
    auto const tell = [&](std::string const& message) {
        std::cerr << message << '\n';
        if (argc == 3) std::ofstream(argv[2]) << message;
    };
    Messages_t messages;
    Phases_t phases;
    thr::Progress_t progress;
    thr::Event_t const cancel;
    try {
        vdx::CreateMapImage(messages, progress, cancel, phases, platform::FromNative(argv[1]),
                            msbtest::ChosenMaps({0x100, 0x200}), L"Receiver", {}, false, false);
    } catch (glo::ExitThread_t const&) {
        return static_cast<int>(Exit);
    } catch (glo::Terminate_t const&) {
        return static_cast<int>(Terminate);
    } catch (glo::Exception_t const& error) {
        tell(platform::ToNative(error.Message()));
        return static_cast<int>(Error);
    } catch (std::exception const& error) {
        tell(error.what());
        return static_cast<int>(Other);
    }
    return static_cast<int>(Built);
}
