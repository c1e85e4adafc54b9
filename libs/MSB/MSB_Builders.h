// What a map set needs besides its maps: each chosen family's search index and traffic file, cut down to the chosen
// maps, and its TYP file. The builders do their work in their constructors and hand out the paths of what they made.
//
// The index and traffic builders write into the application's temporary folder, under the family id in 8 digits
// and ".MDR", ".SRT" or ".TRF", and own those files from the moment they start writing: the destructor deletes them,
// and so does a constructor that fails or is cancelled. Builders of one family must not live at the same time.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "GLO_NonCopyable.h"
#include "THR_Event.h"
#include "THR_Progress.h"
#include "VDB_Database.h"

namespace vdx {

// The families of the chosen maps, without family 0. A set cancel event raises glo::ExitThread_t.
class FamilyIdList_t : public std::set<std::uint16_t> {
public:
    FamilyIdList_t(vdb::Database_t const& database, thr::Event_t const& cancel);
};

// The ids that each family's map index gives the maps inside the chosen tiles, in index order, each once. A family
// without a map index file has no key: nothing tells which ids of its search index and traffic file are the chosen
// maps', so neither is trimmed into the set. A chosen map that a family's index file does not place raises
// mpl::MapException_t naming the map and the file. A set cancel event raises glo::ExitThread_t.
class FamilyMaps_t : public std::map<std::uint16_t, std::vector<std::uint32_t>> {
public:
    FamilyMaps_t(vdb::Database_t const& database, thr::Event_t const& cancel);
};

// Temporary files that are deleted with their owner, whatever its end.
class OwnedFiles_t : glo::NonCopyable_t {
public:
    OwnedFiles_t() = default;
    ~OwnedFiles_t();

    // Takes the path over before anything is written there, removing what a former run may have left.
    std::wstring Own(std::wstring path);
    void Drop(std::wstring const& path);  // Deletes it now.
    std::vector<std::wstring> const& Paths() const { return mPaths; }

private:
    std::vector<std::wstring> mPaths;
};

// The path of a family's temporary file with that extension.
std::wstring TemporaryPath(std::uint16_t family, wchar_t const* extension);

// Per family with a search index: the index trimmed to the chosen maps, and its sort file when it has one. Progress
// runs from 0 to 100 for each family; a set cancel event raises glo::Terminate_t.
class IndexBuilder_t : glo::NonCopyable_t {
public:
    IndexBuilder_t(thr::Progress_t& progress, thr::Event_t const& cancel, vdb::Database_t const& database);

    std::vector<std::wstring> const& Files() const { return mFiles.Paths(); }

    static bool TrimProgressCallback(unsigned char percentage, void* context);

private:
    OwnedFiles_t mFiles;
};

// Per family with a traffic file: the file trimmed to the chosen maps, unless that keeps nothing.
class TrafficBuilder_t : glo::NonCopyable_t {
public:
    TrafficBuilder_t(thr::Progress_t& progress, thr::Event_t const& cancel, vdb::Database_t const& database);

    std::vector<std::wstring> const& Files() const { return mFiles.Paths(); }

    static bool TrimProgressCallback(unsigned char percentage, void* context);

private:
    OwnedFiles_t mFiles;
};

// The installed TYP files of the chosen families, as they are: the image stores each under its name in capitals.
class TypeBuilder_t {
public:
    TypeBuilder_t(thr::Event_t const& cancel, vdb::Database_t const& database);

    std::vector<std::wstring> const& Files() const { return mFiles; }

private:
    std::vector<std::wstring> mFiles;
};

}  // namespace vdx
