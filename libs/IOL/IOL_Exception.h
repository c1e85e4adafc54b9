#pragma once

#include "GLO_Exception.h"

namespace iol {

class Frame_t;

class Exception_t : public glo::CommunicationsError_t {
public:
    explicit Exception_t(std::wstring const& message = {}, glo::Origin_t origin = {})
        : CommunicationsError_t(message, origin) {}
};

// A payload that is too short, or a field outside its range. The message is a dump of the frame.
class BadFrame_t : public Exception_t {
public:
    explicit BadFrame_t(Frame_t const& frame, glo::Origin_t origin = {});
};

// A transfer that was given up while the link still worked.
class Abort_t : public Exception_t {
public:
    enum class Cause_t {
        ReadFailed,        // The stream to be sent failed or ended early.
        UnexpectedStatus,  // The receiver objected while data were on their way.
        RegionRefused,
    };

    explicit Abort_t(Cause_t cause, glo::Origin_t origin = {}) : Exception_t({}, origin), mCause(cause) {}

    Cause_t Cause() const { return mCause; }

private:
    Cause_t mCause;
};

}  // namespace iol
