#pragma once

#include <concepts>
#include <string_view>

#include "IOU_DebugServer.h"

namespace iou {

// Writes texts, and numbers and enumerators in decimal, to the USB log.
void Log(auto const&... items) {
    win::DebugServer_t& log = DebugServer();
    if (!log.IsEnabled()) return;
    auto const print = [&]<class T>(T const& item) {
        if constexpr (std::convertible_to<T, std::string_view>) {
            log.PrintStr(item);
        } else {
            log.PrintData(item);
        }
    };
    (print(items), ...);
}

}  // namespace iou
