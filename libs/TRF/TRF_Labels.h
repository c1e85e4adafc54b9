// The labels and map infos that the records of a traffic file carry, as the trimmer holds them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "BIN_BitBuffer.h"
#include "traffic/MDB_TrfWorkArea.h"

struct trf_pckd_trf_hdr_type;

namespace trf {

class TRF_Writer_t;
using BitBuffer_t = UTL::bit_buffer<std::vector<std::uint8_t>>;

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

        // Copies the label from the source's label section to the output, which sets its new offset.
        virtual void CopyLabelTo(TRF_wa_type& wa, trf_pckd_trf_hdr_type const& header, TRF_Writer_t& writer);
        // The language code in `languageBits` bits (none when 0) and the new offset.
        void Write(BitBuffer_t& out, unsigned char languageBits, trf_pckd_trf_hdr_type const& header) const;
        // A road's main label is copied with its second part where the file has them, which a plain label at the
        // same offset must not take the place of.
        virtual bool IsRoadMain() const { return false; }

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

        void Write(BitBuffer_t& out, unsigned short flags, unsigned long mapCount, bool groupZero,
                   trf_pckd_trf_hdr_type const& header) const;
        // Bytes of one record, its last-bit included.
        std::uint32_t GetMapInfoSize(unsigned short flags, trf_pckd_trf_hdr_type const& header,
                                     unsigned long mapCount) const;
    };

    virtual ~InfoRecordBase_t() = default;
    virtual std::int64_t GetRecordLoc() const { return recordLoc; }

    std::int64_t recordLoc = -1;  // Where the record was written; -1 until then.
};

// A road's main label, which may be followed by a second part in the label section.
class RoadMainLabelLang_t : public InfoRecordBase_t::LabelLang_t {
public:
    using LabelLang_t::LabelLang_t;

    bool IsRoadMain() const override { return true; }
    bool HasSecondPart() const { return mHasSecondPart; }
    void SetHasSecondPart() { mHasSecondPart = true; }
    // With second parts in the source, the label and its second part (or an empty one).
    void CopyLabelTo(TRF_wa_type& wa, trf_pckd_trf_hdr_type const& header, TRF_Writer_t& writer) override;

private:
    bool mHasSecondPart = false;
};

// The labels of a trim, one object for each label offset, language and kind (a road's main label or another),
// owned by the set.
class LabelSet_t {
public:
    struct LabelLangLessThan_t {
        bool operator()(std::unique_ptr<InfoRecordBase_t::LabelLang_t> const& a,
                        std::unique_ptr<InfoRecordBase_t::LabelLang_t> const& b) const {
            return std::make_tuple(a->Offset(), a->Language(), a->IsRoadMain()) <
                   std::make_tuple(b->Offset(), b->Language(), b->IsRoadMain());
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
    // Moves the labels of `list` from `from` into this set, as insert does, and points `list` at their places here.
    void Adopt(LabelSet_t& from, std::vector<iterator>& list) {
        std::vector<InfoRecordBase_t::LabelLang_t const*> labels;  // A list may name one label twice.
        for (iterator place : list) labels.push_back(place->get());
        for (std::size_t i = 0; i < list.size(); ++i) {
            auto const first = std::find(labels.begin(), labels.begin() + static_cast<std::ptrdiff_t>(i), labels[i]);
            list[i] = first != labels.begin() + static_cast<std::ptrdiff_t>(i)
                          ? list[static_cast<std::size_t>(first - labels.begin())]
                          : mLabels.insert(from.mLabels.extract(list[i])).position;
        }
    }
    iterator begin() const { return mLabels.begin(); }
    iterator end() const { return mLabels.end(); }
    std::size_t size() const { return mLabels.size(); }

private:
    Set_t mLabels;
};

using LabelList_t = std::vector<LabelSet_t::iterator>;
using MapInfoList_t = std::vector<InfoRecordBase_t::MapInfo_t>;

// A label list: the width code, each label with its last bit, then an align when `align`.
void AppendLabelList(BitBuffer_t& out, unsigned char widthCode, LabelList_t const& list,
                     trf_pckd_trf_hdr_type const& header, bool align);

}  // namespace trf
