// What can ask the user to bring a storage medium that is not there. The operations that take one answer as they
// would without it: a missing medium fails at once.
#pragma once

namespace dsk {

class MediaPrompterIntf_t {
public:
    MediaPrompterIntf_t() = default;
    MediaPrompterIntf_t(MediaPrompterIntf_t const&) = delete;
    MediaPrompterIntf_t& operator=(MediaPrompterIntf_t const&) = delete;
    virtual ~MediaPrompterIntf_t() = default;
};

}  // namespace dsk
