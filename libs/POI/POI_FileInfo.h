#pragma once

#include <string>

#include "POI_AlertInfo.h"

namespace poi {

enum class AlertKind_t { Speed, Distance };

// A point file that the scan found, with the settings that its name suggests and the user may change.
struct FileInfo_t {
    // A speed alert takes its distance from the speed, not from `distance`. A tour has an alert even when it is off.
    glo::Optional_t<AlertInfo_t> Alert(Id_t soundId, AlertInfo_t::TriggerType_t triggerType) const;

    std::wstring path;  // Within the chosen folder: "file" or "sub-folder/file".
    bool isAlertOn = false;
    bool isIgnored = false;
    AlertKind_t alertKind = AlertKind_t::Speed;
    double speed = 0;     // Metres per second.
    double distance = 0;  // Metres.
};

// The settings for a path. The first rule that fits decides: a red light, a speed, a word for a speed camera.
FileInfo_t AlertFromFileName(std::wstring const& path);

}  // namespace poi
