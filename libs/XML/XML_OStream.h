#pragma once

#include <memory>
#include <string>

#include "GLO_NonCopyable.h"
#include "XML_Lib.h"

namespace xml {

// Where a document is written to.
class OStream_t : glo::NonCopyable_t {
public:
    virtual ~OStream_t();

    xerces::XMLFormatTarget& OutputTarget() const { return *mTarget; }

    // Exception_t unless all that was written has arrived.
    virtual void Flush() {}

protected:
    explicit OStream_t(std::unique_ptr<xerces::XMLFormatTarget> target);

private:
    std::unique_ptr<xerces::XMLFormatTarget> mTarget;
};

// Creates or empties the file at once, or raises Exception_t.
class OFileStream_t : public OStream_t {
public:
    explicit OFileStream_t(std::wstring const& path);

    void Flush() override;
};

class OStringStream_t : public OStream_t {
public:
    OStringStream_t();

    std::string Str() const;
};

}  // namespace xml
