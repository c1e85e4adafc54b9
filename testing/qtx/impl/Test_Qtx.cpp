#include "Test_Qtx.h"

#include <stdexcept>

namespace test {
namespace {

class Body_t {
public:
    Body_t(Bytes_t const& file, std::size_t start, std::size_t length) : mFile(file), mAt(start), mEnd(start + length) {
        if (mEnd > file.size()) throw std::runtime_error("record cut short");
    }

    std::uint32_t Number(int bytes) {
        Need(static_cast<std::size_t>(bytes));
        std::uint32_t value = 0;
        for (int k = 0; k < bytes; ++k) value |= std::uint32_t{mFile[mAt++]} << (8 * k);
        return value;
    }

    std::string Text() {
        std::string text;
        while (true) {
            Need(1);
            std::uint8_t const byte = mFile[mAt++];
            if (byte == 0) return text;
            text += static_cast<char>(byte);
        }
    }

    bool AtEnd() const { return mAt == mEnd; }

    void End() const {
        if (!AtEnd()) throw std::runtime_error("bytes left in a record");
    }

private:
    void Need(std::size_t count) const {
        if (mEnd - mAt < count) throw std::runtime_error("record body too short");
    }

    Bytes_t const& mFile;
    std::size_t mAt;
    std::size_t mEnd;
};

}  // namespace

QtxFile_t DecodeQtx(Bytes_t const& file) {
    QtxFile_t decoded;
    std::size_t at = 0;
    while (at < file.size()) {
        if (file.size() - at < 3) throw std::runtime_error("record frame cut short");
        char const type = static_cast<char>(file[at]);
        std::size_t const length = file[at + 1] | std::size_t{file[at + 2]} << 8;
        Body_t body(file, at + 3, length);
        at += 3 + length;
        decoded.order += type;
        switch (type) {
            case 'L': {
                QtxMap_t map;
                map.product = body.Number(4);
                map.map = body.Number(4);
                map.second = body.Text();
                map.first = body.Text();
                map.third = body.Text();
                for (std::uint32_t id = body.Number(4); id != 0 || !body.AtEnd(); id = body.Number(4)) {
                    map.subMaps.push_back(id);
                }
                decoded.maps.push_back(map);
                break;
            }
            case 'P': {
                QtxProduct_t product;
                product.id = body.Number(4);
                product.tdbValue = static_cast<std::uint16_t>(body.Number(2));
                product.isComplete = body.Number(4);
                decoded.products.push_back(product);
                break;
            }
            case 'V': {
                QtxVolume_t volume;
                volume.label = body.Text();
                volume.autoLabel = static_cast<std::uint8_t>(body.Number(1));
                decoded.volumes.push_back(volume);
                break;
            }
            case 'F': {
                QtxFamily_t family;
                family.id = body.Number(4);
                family.name = body.Text();
                decoded.families.push_back(family);
                break;
            }
            default: throw std::runtime_error("unknown record type");
        }
        body.End();
    }
    return decoded;
}

}  // namespace test
