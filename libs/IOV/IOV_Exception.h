#pragma once

#include <string>
#include <utility>

#include "GLO_Exception.h"

namespace iov {

// The receiver will not give a waypoint away. It ends the transfer.
class WaypointLocked_t : public glo::Exception_t {
public:
    explicit WaypointLocked_t(glo::Origin_t origin = {}) : Exception_t({}, origin) {}
};

// A track point that was recorded without a fix.
class TrackPositionUnknown_t : public glo::Exception_t {
public:
    explicit TrackPositionUnknown_t(bool isNewSegment, glo::Origin_t origin = {})
        : Exception_t({}, origin), mIsNewSegment(isNewSegment) {}

    bool IsNewSegment() const { return mIsNewSegment; }

private:
    bool mIsNewSegment;
};

// More records of one kind than can be announced. What to tell the user is in Text(); the message is empty.
class SendLimitExceeded_t : public glo::Exception_t {
public:
    explicit SendLimitExceeded_t(std::wstring text, glo::Origin_t origin = {})
        : Exception_t({}, origin), mText(std::move(text)) {}

    std::wstring const& Text() const { return mText; }

private:
    std::wstring mText;
};

// A received position that is not on the earth.
class InvalidUserData_t : public glo::Exception_t {
public:
    enum class DataType_t { Waypoint, Route, Track, TrackLog };

    explicit InvalidUserData_t(DataType_t type, std::string name = {}, glo::Origin_t origin = {})
        : Exception_t({}, origin), mType(type), mName(std::move(name)) {}

    DataType_t Type() const { return mType; }
    std::string const& Name() const { return mName; }  // Of the route or track, as the receiver sent it.

private:
    DataType_t mType;
    std::string mName;
};

}  // namespace iov
