#include "Test_Faults.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Test_Files.h"

namespace test {

FaultPlan_t::FaultPlan_t(std::wstring const& under, std::optional<Fault_t> const& fault)
    : mCounts(Home() / L"fault-counts") {
    std::filesystem::remove(std::filesystem::path(mCounts));
    // The sanitizers' runtime wants to be loaded first, which a preloaded library is.
    char const* const sanitizing = std::getenv("ASAN_OPTIONS");
    std::string const sanitizerOptions = std::string(sanitizing ? sanitizing : "") + ":verify_asan_link_order=0";
    // Before a library that is preloaded already, such as the USB rig's, to which the shim passes its calls on.
    char const* const preloaded = std::getenv("LD_PRELOAD");
    std::string const preload = preloaded && *preloaded ? std::string(FAULT_SHIM) + ':' + preloaded : FAULT_SHIM;
    mVariables.push_back(std::make_unique<ScopedEnv_t>("LD_PRELOAD", preload.c_str()));
    mVariables.push_back(std::make_unique<ScopedEnv_t>("ASAN_OPTIONS", sanitizerOptions.c_str()));
    // The XML library loses a few bytes of its own when a read fails under it.
    std::wstring const suppressions = Home() / L"fault-leaks";
    WriteFile(suppressions, "leak:xercesc_3_2::MemoryManagerImpl::allocate\n");
    mVariables.push_back(std::make_unique<ScopedEnv_t>("LSAN_OPTIONS", L"suppressions=" + suppressions));
    mVariables.push_back(std::make_unique<ScopedEnv_t>("QM_FAULT_UNDER", under));
    mVariables.push_back(std::make_unique<ScopedEnv_t>("QM_FAULT_COUNTS", mCounts));
    std::string const plan = fault
                                 ? fault->kind + ' ' + std::to_string(fault->at) + ' ' + std::to_string(fault->error) +
                                       (fault->kills      ? " kill"
                                        : fault->isShort  ? " short"
                                        : fault->persists ? " on"
                                                          : "")
                                 : std::string();
    mVariables.push_back(std::make_unique<ScopedEnv_t>("QM_FAULT", fault ? plan.c_str() : nullptr));
}

std::map<std::string, long> FaultPlan_t::Counts() const {
    std::map<std::string, long> counts;
    std::ifstream file{std::filesystem::path(mCounts)};
    std::string kind;
    long count = 0;
    while (file >> kind >> count) counts[kind] = count;
    return counts;
}

}  // namespace test
