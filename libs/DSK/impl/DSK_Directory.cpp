/*
 * Keeps a directory's entries in a map by 8.3 name and mirrors them as sector-sized records in the
 * directory's own file. ReadEntries() turns those records into file buffers and recurses into
 * subdirectories. Creating or removing an entry ends in Flush(), where WriteRecords() brings the
 * records up to date; closing the directory's file then flushes the parent too if this file's size
 * or blocks changed. The root differs: it lists itself as an entry, its records begin at
 * DirectoryStart(), and it is padded with empty records instead of being shortened.
 */
#include "DSK_Directory.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "DSK_DirectoryRecord.h"
#include "DSK_FileBufStream.h"
#include "DSK_PrivPartition.h"
#include "GLO_Cast.h"

namespace dsk {
namespace {

// Those in use, sorted. Of two with the same name and number the first counts.
std::vector<DirectoryRecord_t> ReadRecords(FileBuffer_t& file, std::uint32_t start) {
    std::set<DirectoryRecord_t> records;
    file.Open(FileBuffer_t::AccessMode_t::Read);
    // The stream reports eof as soon as the position reaches the end of the file, so the loop
    // stops without trying a further record.
    for (IFileBufStream_t in(file, start); in.good();) {
        DirectoryRecord_t record;
        record.Read(in);
        if (record.IsInUse()) records.insert(std::move(record));
    }
    file.Close();
    return {records.begin(), records.end()};
}

// Any other name would be read back altered, and could then pass for another entry or for the root.
bool IsStorable(std::wstring const& name) {
    return std::ranges::all_of(name, [](wchar_t character) { return character > L' ' && character < 0x80; });
}

std::wstring StoredName(std::wstring const& name) {
    try {
        // The name comes from the medium here, so one that is too long means damaged data and not
        // a caller's mistake.
        return File_t::Make8Dot3(name);
    } catch (fil::BadFileName_t const&) {
        throw BadStream_t();
    }
}

}  // namespace

Directory_t::Directory_t(std::shared_ptr<FileBuffer_t> file) : mFile(std::move(file)) {
    if (!mFile->IsDirectory()) throw fil::BadFile_t(Name());
    // The root's own blocks need a record as well, so it becomes an entry of itself. That entry
    // has no subDirectory, so walks through subdirectories don't loop and RemoveDirectory() leaves
    // it alone.
    if (mFile->IsRoot()) mEntries[Name()].file = mFile;
}

Directory_t::~Directory_t() = default;

std::wstring const& Directory_t::Name() const {
    return mFile->Name();
}

DirectoryPtr_t Directory_t::ParentDirectory() const {
    return mFile->Directory();
}

bool Directory_t::FileExists(std::wstring const& name) const {
    FileBuffer_t const* const file = GetFileBuffer(name);
    return file && !file->IsDirectory();
}

bool Directory_t::SubDirectoryExists(std::wstring const& name) const {
    FileBuffer_t const* const file = GetFileBuffer(name);
    return file && file->IsDirectory();
}

FileBuffer_t* Directory_t::GetFileBuffer(std::wstring const& name) const {
    // Lookups shorten the name as insertion does, so "A." finds "A". A name too long for 8.3
    // throws instead of giving null.
    auto const found = mEntries.find(File_t::Make8Dot3(name));
    return found == mEntries.end() ? nullptr : found->second.file.get();
}

DirectoryPtr_t Directory_t::SubDirectory(std::wstring const& name) const {
    auto const found = mEntries.find(File_t::Make8Dot3(name));
    if (found == mEntries.end() || !found->second.subDirectory) throw fil::FileNotFound_t(name);
    return found->second.subDirectory.get();
}

FileBuffer_t* Directory_t::CreateFileBuffer(std::wstring const& name, bool isDirectory) {
    RequireWritable();
    // An existing entry is returned whatever its kind, so a caller who cares has to check first,
    // as CreateDirectory() does.
    if (FileBuffer_t* const existing = GetFileBuffer(name)) return existing;
    if (!IsStorable(name)) throw fil::BadFileName_t(name);
    // The new directory would lie one level deeper than this one, and ReadEntries() rejects
    // anything beyond mcMaxDepth.
    if (isDirectory && Depth() == mcMaxDepth) throw fil::BadFile_t(name);

    std::wstring const key = File_t::Make8Dot3(name);
    FileBuffer_t* const file = Insert({.name = key, .isDirectory = isDirectory}).file.get();
    file->mIsChanged = true;
    try {
        Flush();
    } catch (...) {
        // An entry that has no room would fail every later flush.
        mEntries.erase(key);
        // Flush() may have written our records and failed only in the parent, with the flag
        // already cleared. The records then still name the erased entry, so they must be written
        // again.
        mIsStale = true;
        throw;
    }
    return file;
}

DirectoryPtr_t Directory_t::CreateDirectory(std::wstring const& name) {
    if (GetFileBuffer(name)) throw fil::BadFile_t(name);
    // Insert() gives an entry of this name no Directory_t, so SubDirectory() could not find it
    // afterwards.
    if (File_t::Make8Dot3(name) == gcRootDirName) throw fil::BadFileName_t(name);
    CreateFileBuffer(name, true);
    return SubDirectory(name);
}

void Directory_t::RemoveFile(std::wstring const& name) {
    auto const found = mEntries.find(File_t::Make8Dot3(name));
    if (found == mEntries.end()) return;
    if (found->second.file->IsDirectory()) throw fil::BadFile_t(name);
    Remove(found);
}

void Directory_t::RemoveDirectory(std::wstring const& name) {
    auto const found = mEntries.find(File_t::Make8Dot3(name));
    if (found == mEntries.end() || !found->second.subDirectory) return;
    // Size 0 stands for empty: WriteRecords() truncates a subdirectory to nothing once its last
    // entry is gone.
    if (!found->second.subDirectory->empty()) throw fil::BadFile_t(name);
    Remove(found);
}

void Directory_t::SetReadOnly(std::wstring const& name) {
    Existing(name).SetReadOnly();
}

void Directory_t::ClearReadOnly(std::wstring const& name) {
    Existing(name).ClearReadOnly();
}

// Files of the same name are overwritten, but a subdirectory that already exists here is skipped
// whole, not merged.
void Directory_t::CopyFrom(Directory_t& source) {
    for (File_t& entry : source) {
        std::wstring const& name = entry.Name();
        if (!entry.IsDirectory()) {
            File_t copy(name, this, File_t::OpenMode_t::Write);
            copy.CopyFrom(entry);
            // Closing here lets a failed flush reach the caller; the destructor would swallow it.
            copy.Close();
        } else if (name != gcRootDirName && !SubDirectoryExists(name)) {
            CreateDirectory(name)->CopyFrom(*source.SubDirectory(name));
        }
    }
}

void Directory_t::Flush() {
    RequireWritable();
    // Set before anything can fail, so that FlushChanges() tries again after an error.
    mIsStale = true;
    // Enter() skips the read-only check of Open(), which would refuse the root. It still throws if
    // the directory's file is open.
    mFile->Enter(FileBuffer_t::AccessMode_t::Write);
    try {
        WriteRecords();
    } catch (...) {
        // Leave() only, because Close() would go on to flush the parent although our records are
        // incomplete.
        mFile->Leave();
        throw;
    }
    // Our records are complete by now; Close() may still throw, but then it is the parent's flush
    // that failed.
    mIsStale = false;
    mFile->Close();
}

DirIterator_t Directory_t::begin() const {
    return DirIterator_t(mEntries.begin());
}

DirIterator_t Directory_t::end() const {
    return DirIterator_t(mEntries.end());
}

bool Directory_t::empty() const {
    return mFile->Size() == 0;
}

FileBuffer_t& Directory_t::Existing(std::wstring const& name) const {
    FileBuffer_t* const file = GetFileBuffer(name);
    if (!file) throw fil::FileNotFound_t(name);
    return *file;
}

// Constructing the buffer also claims the blocks listed in info. An entry that already has this
// name is kept and returned, so callers check for duplicates first.
Directory_t::Entry_t& Directory_t::Insert(FileInfo_t info) {
    auto const file = std::make_shared<FileBuffer_t>(std::move(info), mFile->mPartition, this);
    Entry_t entry{file};
    if (file->IsDirectory() && file->Name() != gcRootDirName) entry.subDirectory = std::make_unique<Directory_t>(file);
    return mEntries.emplace(file->Name(), std::move(entry)).first->second;
}

void Directory_t::Remove(Entries_t::iterator entry) {
    FileBuffer_t& file = *entry->second.file;
    // Both checks come before Cut(), since a refusal after it would leave the entry listed without
    // its content.
    file.RequireClosed();
    RequireWritable();  // Before the content is gone.
    file.Cut(0);
    mEntries.erase(entry);
    Flush();
}

// The root is marked read-only on the medium, and takes changes all the same.
void Directory_t::RequireWritable() const {
    if (mFile->IsReadOnly() && !mFile->IsRoot()) throw fil::BadFile_t(Name());
    mFile->mPartition.Cache().RequireWritable();
}

int Directory_t::Depth() const {
    return mFile->IsRoot() ? 0 : ParentDirectory()->Depth() + 1;
}

std::uint32_t Directory_t::RecordsStart() const {
    return mFile->IsRoot() ? mFile->mPartition.BootRecord().DirectoryStart() : 0;
}

std::uint32_t Directory_t::RecordsEnd() const {
    std::uint64_t records = 0;
    for (auto const& [name, entry] : mEntries) records += DirRecordsNeeded(*entry.file);
    return glo::small_cast<std::uint32_t>(RecordsStart() + records * gcSectorSize);
}

void Directory_t::ReadEntries() {
    // The depth limit also ends the recursion if damaged directories are nested without end.
    Require(mFile->Size() % gcSectorSize == 0 && Depth() <= mcMaxDepth);
    // Or a small image could have us search gigabytes of fill.
    std::uint32_t const storedBlocks = mFile->mPartition.Cache().StoredBlocks();
    for (std::uint32_t index = 0; index < DivideUp(mFile->Size(), mFile->BlockSize()); ++index) {
        Require(mFile->Blocks()[index] <= storedBlocks);
    }

    for (FileInfo_t& info : JoinRecords(ReadRecords(*mFile, RecordsStart()))) {
        // The constructor has already entered the root itself.
        if (mFile->IsRoot() && info.name == gcRootDirName) continue;
        info.name = StoredName(info.name);
        // Shortening can make two different stored names equal, such as "A." and "A", and Insert()
        // would silently keep the first.
        Require(!mEntries.contains(info.name));
        if (auto const& subDirectory = Insert(std::move(info)).subDirectory) subDirectory->ReadEntries();
    }
}

// Only what changed or moved is written, or filling a directory would take quadratic time.
void Directory_t::WriteRecords() {
    // Room first, so that a lack of it leaves the old records whole. A longer root may need another record itself.
    std::uint32_t end = 0;
    while ((end = RecordsEnd()) > mFile->Size()) mFile->Extend(end);

    // Unknown while writing is under way, so that after a failure the next call rewrites all the
    // records instead of relying on their recorded positions.
    auto const formerEnd = std::exchange(mWrittenEnd, {});
    std::uint32_t position = RecordsStart();
    for (auto& [name, entry] : mEntries) {
        FileBuffer_t& file = *entry.file;
        std::uint8_t const count = DirRecordsNeeded(file);
        // An unchanged entry still has to be written if it moved: when an earlier file grows from
        // one record to two, those after it shift by one sector.
        if (!formerEnd.IsKnown() || file.mIsChanged || entry.recordsStart != position) {
            OFileBufStream_t out(*mFile, position);
            for (std::uint8_t extension = 0; extension < count; ++extension)
                DirectoryRecord_t(file, extension).Write(out);
            entry.recordsStart = position;
            file.mIsChanged = false;
        }
        position += count * gcSectorSize;
    }

    if (mFile->IsRoot()) {
        // ReadRecords() reads up to the end of the file, so records left over behind the new end
        // would come back as files. If the former end is known, only the sectors vacated since
        // then are blanked, otherwise all up to the file's size.
        OFileBufStream_t out(*mFile, end);
        while (out.tellp() < formerEnd.ValueOr(mFile->Size())) DirectoryRecord_t().Write(out);
    } else {
        mFile->Truncate(end);
    }
    mWrittenEnd = end;
}

// For files that are still open, and for flushes that failed where nobody could be told.
void Directory_t::FlushChanges() {
    // Subdirectories go first, as flushing one can change its size and blocks, which our record of
    // it must show.
    for (auto const& [name, entry] : mEntries) {
        if (entry.subDirectory) entry.subDirectory->FlushChanges();
    }
    auto const isChanged = [](auto const& named) { return named.second.file->mIsChanged; };
    if (mIsStale || std::ranges::any_of(mEntries, isChanged)) Flush();
}

DirIterator_t& DirIterator_t::operator=(DirIterator_t const& other) {
    mPlace = other.mPlace;
    return *this;
}

File_t& DirIterator_t::operator*() const {
    // The iterator reuses a single File_t, so a reference from an earlier dereference now shows
    // the new entry, and a file opened through it is closed.
    mFile.Close();
    mFile.mEntry = mPlace->second.file.get();
    return mFile;
}

DirIterator_t& DirIterator_t::operator++() {
    ++mPlace;
    return *this;
}

}  // namespace dsk
