// The labels and map infos that the records of a traffic file carry, as the trimmer holds them.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace trf {

class InfoRecordBase_t {
public:
    // One label of a label list: a language code and the label's offset in the label section.
    class LabelLang_t {
    public:
        LabelLang_t(std::uint8_t language, std::uint32_t offset) : mLanguage(language), mOffset(offset) {}
        virtual ~LabelLang_t() = default;

        std::uint8_t Language() const { return mLanguage; }
        std::uint32_t Offset() const { return mOffset; }
        std::uint32_t NewOffset() const { return mNewOffset; }  // 0xFFFFFFFF until copied.
        void SetNewOffset(std::uint32_t offset) { mNewOffset = offset; }

    private:
        std::uint8_t mLanguage;
        std::uint32_t mOffset;
        std::uint32_t mNewOffset = 0xFFFFFFFF;
    };

    // One map a point location lies on, with the road link there.
    class MapInfo_t {
    public:
        virtual ~MapInfo_t() = default;

        std::uint32_t mapIndex = 0;  // In the source's map table.
        std::uint8_t direction = 0;
        std::uint32_t linkId = 0;
        std::uint32_t startSegment = 0;
        std::uint32_t endSegment = 0;
        std::uint32_t bounds[4] = {};   // In the order read.
        std::uint32_t newMapIndex = 0;  // Among the kept maps.
    };

    virtual ~InfoRecordBase_t() = default;
    virtual std::int64_t GetRecordLoc() const { return recordLoc; }

    std::int64_t recordLoc = -1;  // Where the record was written; -1 until then.
};

// A road's main label, which may be followed by a second part in the label section.
class RoadMainLabelLang_t : public InfoRecordBase_t::LabelLang_t {
public:
    using LabelLang_t::LabelLang_t;

    bool HasSecondPart() const { return mHasSecondPart; }
    void SetHasSecondPart() { mHasSecondPart = true; }

private:
    bool mHasSecondPart = false;
};

// The labels of a trim, one object for each label offset and language, owned by the set.
class LabelSet_t {
public:
    struct LabelLangLessThan_t {
        bool operator()(std::unique_ptr<InfoRecordBase_t::LabelLang_t> const& a,
                        std::unique_ptr<InfoRecordBase_t::LabelLang_t> const& b) const {
            return a->Offset() != b->Offset() ? a->Offset() < b->Offset() : a->Language() < b->Language();
        }
    };
    using Set_t = std::set<std::unique_ptr<InfoRecordBase_t::LabelLang_t>, LabelLangLessThan_t>;
    using iterator = Set_t::const_iterator;

    virtual ~LabelSet_t() = default;

    // The label's place, and whether it went in; an equal label already present keeps its place and the offered
    // one is dropped.
    std::pair<iterator, bool> insert(std::unique_ptr<InfoRecordBase_t::LabelLang_t> label) {
        return mLabels.insert(std::move(label));
    }
    iterator begin() const { return mLabels.begin(); }
    iterator end() const { return mLabels.end(); }
    std::size_t size() const { return mLabels.size(); }

private:
    Set_t mLabels;
};

using LabelList_t = std::vector<LabelSet_t::iterator>;
using MapInfoList_t = std::vector<InfoRecordBase_t::MapInfo_t>;

}  // namespace trf
