/*
 * Builds the bytes of a DEM subfile from a model of elevation and shading layers, with tiles coded
 * in the manner of JPEG-LS. WriteDem lays out the header and layer records first, then for each
 * layer a tile table followed by its streams, and patches offsets once they are known. EncodeJls
 * feeds one tile line by line to Encoder_t, whose contexts, run index and bit writer persist
 * across lines. Prediction works on reconstructed samples, so the same pass also yields the
 * decoded picture, which WriteDem stores in the model it is given.
 */
#include "Test_Dem.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>

#include "Test_MapBytes.h"

namespace test {

namespace {

// Run-length orders of JPEG-LS: at run index i a single 1 bit stands for 1 << cJ[i] samples, so
// index 4 covers 2 and index 31 covers 32768.
constexpr int cJ[32] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,  2,  3,  3,  3,  3,
                        4, 4, 5, 5, 6, 6, 7, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Gives the smallest b, at least 1, with 2^b >= values: 256 gives 8, 257 gives 9, and 1 still
// gives 1.
int SmallestBits(long values) {
    int b = 1;
    while ((1L << b) < values) ++b;
    return b;
}

class Encoder_t {
public:
    Encoder_t(int maxval, int near, JlsStream_t& out) : mMax(maxval), mNear(near), mOut(out) {
        // The number of distinct quantised errors. For maxval 255 and near 2 it is (255 + 4) / 5 +
        // 1 = 52, which takes 6 bits; near 0 leaves 256.
        mRange = near > 0 ? (maxval + 2 * near) / (2 * near + 1) + 1 : maxval + 1;
        int const bpp = SmallestBits(maxval + 1L);
        mQbpp = SmallestBits(mRange);
        int const limit = bpp < 8 ? 2 * (bpp + 8) : 4 * bpp;
        // The number of zeros at which a code escapes. With 8-bit samples and near 0 this is 32 -
        // 8 - 1 = 23, so the zeros, the 1 bit and the mQbpp bits of an escape total exactly the
        // limit of 32.
        mThreshold = limit - mQbpp - 1;
        for (auto& c : mContexts) c = {std::max(2, (mRange + 32) / 64), 0, 1};
    }

    // Codes one line and fills q with its reconstruction. Samples lie at indices 1 to w, and the
    // padding around them keeps p[i + 1] in bounds at i = w. p must be the q of the previous line,
    // or zeros for the first.
    void Line(std::vector<int> const& x, std::vector<int> const& p, std::vector<int>& q) {
        int const w = static_cast<int>(x.size()) - 3;
        q.assign(x.size(), 0);
        // Becomes p[0], and so the starting rc, when the next line is coded.
        q[0] = p[1];
        // ra and rb start equal, so each line opens in run mode, possibly with a run of length 0.
        int ra = p[1], rb = p[1], rc = p[0];
        int i = 1;
        while (i <= w) {
            if (std::abs(rb - ra) <= mNear) {
                int run = 0;
                while (i + run <= w && std::abs(x[i + run] - ra) <= mNear) ++run;
                ++mOut.runs;
                bool const toEnd = i + run > w;
                PutRun(run, w - i + 1, toEnd);
                for (int j = 0; j < run; ++j) q[i + j] = ra;
                i += run;
                if (toEnd) break;
                // The run has moved i, so rb must be fetched again from above the sample that
                // broke it.
                rb = p[i];
                q[i] = Interruption(x[i], ra, rb);
            } else {
                q[i] = Regular(x[i], ra, rb, rc);
            }
            ra = q[i];
            rc = rb;
            rb = p[i + 1];
            ++i;
        }
    }

    Bytes_t Bytes() {
        mBits.PadToByte();
        return mBits.Bytes();
    }

private:
    struct Context_t {
        int a, b, n;
    };

    // Divides the error into steps of 2 * mNear + 1 with rounding, then wraps it modulo mRange
    // around zero. With near 0 and range 256 an error of 200 becomes -56; with near 2 an error of
    // 7 becomes 1, which rebuilds as 5, within the tolerance.
    int Quantize(int e) const {
        int q = e > 0 ? (mNear + e) / (2 * mNear + 1) : -((mNear - e) / (2 * mNear + 1));
        if (q < 0) q += mRange;
        if (q >= (mRange + 1) / 2) q -= mRange;
        return q;
    }

    // Undoes the wrap of Quantize: with near 0 and mMax 255, a value of 300 lies past the top and
    // becomes 300 - 256 = 44.
    int Rebuild(int value) const {
        int const wrap = mRange * (2 * mNear + 1);
        int rx = static_cast<std::int16_t>(value);
        if (rx < -mNear) {
            rx = static_cast<std::int16_t>(rx + wrap);
        } else if (rx > mMax + mNear) {
            rx = static_cast<std::int16_t>(rx - wrap);
        }
        return std::clamp(rx, 0, mMax);
    }

    // Finds the smallest k with n << k at least a, so larger mean errors get more low bits: n = 1
    // and a = 4 give 2.
    static int K(int n, int a) {
        int k = 0;
        while ((n << k) < a) ++k;
        return k;
    }

    // Limited-length Golomb code: value >> k in zeros, a 1, then the k low bits. 13 with k = 2 is
    // 000, 1, 01. From the threshold on, that many zeros mark an escape and value - 1 follows in
    // mQbpp bits.
    void PutCode(int value, int k, int threshold) {
        if ((value >> k) < threshold) {
            PutZeros(value >> k);
            mBits.Put(1, 1);
            mBits.Put(static_cast<std::uint32_t>(value) & ((1u << k) - 1), k);
        } else {
            ++mOut.escapes;
            PutZeros(threshold);
            mBits.Put(1, 1);
            mBits.Put(static_cast<std::uint32_t>(value - 1), mQbpp);
        }
    }

    void PutZeros(int count) {
        for (int i = 0; i < count; ++i) mBits.Put(0, 1);
    }

    // Codes a run with the adaptive mRunIndex, which rises after a full segment and falls when a
    // run breaks. From index 0 a broken run of 5 is four 1 bits, a 0 and the remainder 1 in one
    // bit, leaving index 3.
    void PutRun(int run, int left, bool toEnd) {
        int done = 0;
        for (;;) {
            int const rm = 1 << cJ[mRunIndex];
            if (toEnd) {
                mBits.Put(1, 1);
                done += rm;
                if (done >= left) {
                    // The last segment may overshoot the line, which keeps the index. From index
                    // 0, 10 samples end exactly after seven bits and reach index 7; 9 samples take
                    // the same seven bits but stay at 6.
                    if (done == left && mRunIndex < 31) ++mRunIndex;
                    return;
                }
                if (mRunIndex < 31) ++mRunIndex;
                continue;
            }
            if (run - done >= rm) {
                mBits.Put(1, 1);
                done += rm;
                if (mRunIndex < 31) ++mRunIndex;
                continue;
            }
            mBits.Put(0, 1);
            mBits.Put(static_cast<std::uint32_t>(run - done), cJ[mRunIndex]);
            // Taken before the index drops, because it counts the bits just written for the break.
            // Interruption lowers its escape threshold by it.
            mRunEndJ = cJ[mRunIndex] + 1;
            if (mRunIndex > 0) --mRunIndex;
            return;
        }
    }

    // Predicts ra + rb - rc, clamped to the sample range. Regular samples share context 1, and the
    // sign folds mirrored neighbourhoods onto the same statistics before it is undone on
    // rebuilding.
    int Regular(int x, int ra, int rb, int rc) {
        ++mOut.regularSamples;
        Context_t& c = mContexts[1];
        int const px = std::clamp<int>(static_cast<std::int16_t>(ra + rb - rc), 0, mMax);
        int const sign = ra < rb ? 1 : -1;
        int const q = Quantize(sign * (x - px));
        int const k = K(c.n, c.a);
        int coded = q;
        // When errors lean negative the mapping swaps, so q = -1 is sent as 0, the shortest code,
        // instead of 1.
        if (mNear == 0 && k == 0 && 2 * c.b <= -c.n) coded = -q - 1;
        PutCode(coded >= 0 ? 2 * coded : -2 * coded - 1, k, mThreshold);
        int const scaled = q * (2 * mNear + 1);
        c.b += scaled;
        c.a = static_cast<std::uint16_t>(c.a + std::abs(q));
        // Halving at 64 samples bounds the totals and gives recent errors more weight.
        if (c.n == 64) {
            c.a >>= 1;
            c.b >>= 1;
            c.n = 32;
        }
        ++c.n;
        if (c.b <= -c.n) {
            c.b += c.n;
            if (c.b <= -c.n) c.b = -c.n + 1;
        } else if (c.b > 0) {
            c.b -= c.n;
            if (c.b > 0) c.b = 0;
        }
        c.b = static_cast<std::int16_t>(c.b);
        return Rebuild(px + sign * scaled);
    }

    // Codes the sample that broke a run. Type 1, with ra and rb within mNear, predicts from ra;
    // its error cannot quantise to 0, since the run would have taken the sample. Type 0 predicts
    // from rb. Each type has its own context.
    int Interruption(int x, int ra, int rb) {
        int const type = std::abs(rb - ra) <= mNear ? 1 : 0;
        Context_t& c = mContexts[2 + type];
        int const k = K(c.n, c.a + (type == 1 ? c.n / 2 : 0));
        int e = type == 1 ? x - ra : (ra > rb ? rb - x : x - rb);
        int const q = Quantize(e);
        // The code whose reading gives q: search the mapping the reader applies.
        for (int em = 0; em < 4 * mRange + 4; ++em) {
            int const map = (k == 0 && (em != 0 || type == 1) && 2 * c.b < c.n) ? 1 : 0;
            int const total = em + type + map;
            int const err = (total & 1) ? map - (total + 1) / 2 : total / 2;
            if (err != q) continue;
            PutCode(em, k, mThreshold - mRunEndJ);
            // a gathers the size of the error less the type, while b counts negative errors, which
            // are the odd totals.
            c.a = static_cast<std::uint16_t>(c.a + ((total & 1) ? (total + 1) / 2 - map - type : total / 2 - type));
            if (total & 1) ++c.b;
            if (c.n == 64) {
                c.b >>= 1;
                c.a >>= 1;
                c.n = 32;
            }
            ++c.n;
            int const scaled = q * (2 * mNear + 1);
            return Rebuild(type == 1 ? ra + scaled : (ra < rb ? rb + scaled : rb - scaled));
        }
        throw std::logic_error("no code for an interruption sample");
    }

    int mMax, mNear, mRange, mQbpp, mThreshold;
    int mRunIndex = 0;
    int mRunEndJ = 0;
    std::array<Context_t, 4> mContexts{};
    MsbBitWriter_t mBits;
    JlsStream_t& mOut;
};

}  // namespace

JlsStream_t EncodeJls(Raster_t const& raster, std::uint16_t maxval, std::uint16_t near) {
    JlsStream_t out;
    out.decoded = raster;
    Encoder_t encoder(maxval, near, out);
    std::vector<int> above(static_cast<std::size_t>(raster.width) + 3, 0);
    for (int y = 0; y < raster.height; ++y) {
        std::vector<int> x(static_cast<std::size_t>(raster.width) + 3, 0);
        for (int i = 0; i < raster.width; ++i) x[i + 1] = raster.At(i, y);
        std::vector<int> line;
        encoder.Line(x, above, line);
        for (int i = 0; i < raster.width; ++i) {
            out.decoded.samples[static_cast<std::size_t>(y) * raster.width + i] =
                static_cast<std::uint16_t>(line[i + 1]);
        }
        // The next line predicts from the reconstruction, not the source, so errors within the
        // tolerance do not add up from line to line.
        above = line;
    }
    out.bytes = encoder.Bytes();
    return out;
}

}  // namespace test

#include "Test_MapFiles.h"

namespace test {

namespace {

constexpr int cHeaderLength = 28;
// Stream offset and size in 4 bytes each, then the lowest value and the range in 2 bytes each.
constexpr int cTileEntry = 12;

void PutLayer(ByteWriter_t& out, DemLayerModel_t const& l, std::uint32_t tiles) {
    out.U8(static_cast<std::uint32_t>(l.level))
        .U32(static_cast<std::uint32_t>(l.north))
        .U32(static_cast<std::uint32_t>(l.east))
        .U32(static_cast<std::uint32_t>(l.south))
        .U32(static_cast<std::uint32_t>(l.west));
    out.U16(static_cast<std::uint32_t>(l.tileWidth)).U16(static_cast<std::uint32_t>(l.tileHeight));
    out.U16(static_cast<std::uint32_t>(l.LastWidth())).U16(static_cast<std::uint32_t>(l.LastHeight()));
    out.U16(static_cast<std::uint32_t>(l.columns)).U16(static_cast<std::uint32_t>(l.rows));
    out.U16(static_cast<std::uint16_t>(l.tolerance))
        .U16(static_cast<std::uint16_t>(l.maximum))
        .U16(static_cast<std::uint16_t>(l.minimum));
    out.U32(tiles);
}

}  // namespace

Bytes_t WriteDem(DemModel_t& model) {
    std::vector<DemLayerModel_t*> layers;
    for (auto& l : model.elevation) layers.push_back(&l);
    for (auto& l : model.shading) layers.push_back(&l);
    ByteWriter_t out;
    SubfileHeader_t header("DEM", cHeaderLength);
    header.Put(21, model.metres ? 1 : 0, 1)
        .Put(22, static_cast<std::uint32_t>(model.elevation.size()), 1)
        .Put(23, static_cast<std::uint32_t>(model.shading.size()), 1)
        .Put(24, cHeaderLength, 4);
    out.Append(header.Bytes());
    std::vector<std::size_t> tileSlots;
    for (DemLayerModel_t* l : layers) {
        PutLayer(out, *l, 0);
        // PutLayer ends with the tile table offset, so its slot is the last 4 bytes. A layer with
        // noTiles keeps the 0 there.
        tileSlots.push_back(out.Size() - 4);
    }
    for (std::size_t i = 0; i < layers.size(); ++i) {
        DemLayerModel_t& l = *layers[i];
        l.decoded = l.values;
        if (l.noTiles) continue;
        out.Patch(tileSlots[i], static_cast<std::uint32_t>(out.Size()), 4);
        std::size_t const table = out.Size();
        out.Zeros(static_cast<std::size_t>(l.columns * l.rows * cTileEntry));
        for (int tr = 0; tr < l.rows; ++tr) {
            for (int tc = 0; tc < l.columns; ++tc) {
                int const w = tc + 1 == l.columns ? l.LastWidth() : l.tileWidth;
                int const h = tr + 1 == l.rows ? l.LastHeight() : l.tileHeight;
                // Both start outside the signed 16-bit range, so the first sample replaces them.
                int low = 65535, high = -65536;
                for (int y = 0; y < h; ++y) {
                    for (int x = 0; x < w; ++x) {
                        int const v =
                            static_cast<std::int16_t>(l.values.At(tc * l.tileWidth + x, tr * l.tileHeight + y));
                        low = std::min(low, v);
                        high = std::max(high, v);
                    }
                }
                std::size_t const entry = table + static_cast<std::size_t>((tr * l.columns + tc) * cTileEntry);
                out.Patch(entry + 8, static_cast<std::uint16_t>(low), 2);
                out.Patch(entry + 10, static_cast<std::uint32_t>(high - low), 2);
                auto put = [&](int x, int y, int value) {
                    int const clamped = std::clamp(value, int{l.minimum}, int{l.maximum});
                    l.decoded.samples[static_cast<std::size_t>((tr * l.tileHeight + y) * l.values.width +
                                                               tc * l.tileWidth + x)] =
                        static_cast<std::uint16_t>(clamped);
                };
                // A flat tile has no stream: its entry keeps offset, size and range 0, and the low
                // value alone restores it.
                if (high == low) {
                    ++l.flatTiles;
                    for (int y = 0; y < h; ++y) {
                        for (int x = 0; x < w; ++x) put(x, y, low);
                    }
                    continue;
                }
                Raster_t tile{w, h, {}};
                for (int y = 0; y < h; ++y) {
                    for (int x = 0; x < w; ++x) {
                        int const v =
                            static_cast<std::int16_t>(l.values.At(tc * l.tileWidth + x, tr * l.tileHeight + y));
                        // Samples are coded relative to low, so heights from -20 to 100 become 0
                        // to 120 with a maxval of 120.
                        tile.samples.push_back(static_cast<std::uint16_t>(v - low));
                    }
                }
                JlsStream_t const coded =
                    EncodeJls(tile, static_cast<std::uint16_t>(high - low), static_cast<std::uint16_t>(l.tolerance));
                for (int y = 0; y < h; ++y) {
                    for (int x = 0; x < w; ++x) put(x, y, coded.decoded.At(x, y) + low);
                }
                out.Patch(entry, static_cast<std::uint32_t>(out.Size()), 4);
                out.Patch(entry + 4, static_cast<std::uint32_t>(coded.bytes.size()), 4);
                l.longestStream = std::max(l.longestStream, coded.bytes.size());
                out.Append(coded.bytes);
            }
        }
    }
    return out.Bytes();
}

}  // namespace test
