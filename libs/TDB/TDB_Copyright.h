#pragma once

#include <set>
#include <string>

#include "BIN_Stream.h"

namespace tdb {

// A product's copyright notices, ordered by their texts. Of two with the same text the first stays.
class Copyright_t {
public:
    struct CopyrightInfo_t {
        // A plain notice. On printouts of the basemap only our own appear.
        explicit CopyrightInfo_t(std::wstring notice);
        CopyrightInfo_t(std::wstring notice, bool isLogo, bool inAboutBox, bool onDetailedPrintouts,
                        bool onBasemapPrintouts, bool onDetailedScreen, bool onBasemapScreen, float width);

        bool operator<(CopyrightInfo_t const& other) const { return text < other.text; }

        bool includeOnBasemapPrintouts = false;
        bool includeOnDetailedPrintouts = true;
        bool includeOnBasemapScreen = false;
        bool includeOnDetailedScreen = false;
        bool isLogoFile = false;  // Then the text is the file's name.
        bool showInAboutBox = true;
        std::wstring text;
        float logoWidth = 0;
    };

    // Replaces the notices by those of a 'C' or 'D' record; glo::Exception_t for any other.
    void Read(bin::istream& in);

    void AddCopyright(std::wstring const& text) { mNotices.emplace(text); }
    void AddShownCopyrights(Copyright_t const& other);  // The texts of its about box, as plain notices.

    std::set<CopyrightInfo_t> const& Notices() const { return mNotices; }

private:
    std::set<CopyrightInfo_t> mNotices;
};

}  // namespace tdb
