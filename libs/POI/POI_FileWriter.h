#pragma once

#include <string>
#include <utility>
#include <vector>

#include "GLO_Exception.h"
#include "POI_PoiDb.h"

namespace poi {

// The explanation for the user is in Text(); the message is empty.
class FileWriterError_t : public glo::Exception_t {
public:
    explicit FileWriterError_t(std::wstring text, int systemError = 0, glo::Origin_t origin = {})
        : Exception_t({}, origin), mText(std::move(text)), mSystemError(systemError) {}

    std::wstring const& Text() const { return mText; }
    int SystemError() const { return mSystemError; }  // Why the file could not be written, an errno; 0 if unknown.

private:
    std::wstring mText;
    int mSystemError;
};

// Writes groups as a VPI file: two header records, a record for each group, and the end record.
class FileWriter_t {
public:
    explicit FileWriter_t(std::vector<PoiDb_t> const& groups) : mGroups(groups) {}

    // FileWriterError_t unless all of it reached the file.
    void Write(std::wstring const& path) const;

private:
    std::vector<PoiDb_t> const& mGroups;
};

}  // namespace poi
