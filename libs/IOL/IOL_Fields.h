// One description of a packet's layout that serves both reading and writing:
//
//     struct Status_t : iol::FieldPacket_t<Status_t, 74> {
//         static void Fields(auto& self, auto& io) { io(self.code).Reserved(2)(self.text); }
//
//         std::uint16_t code = 0;
//         std::wstring text;
//     };
//
// A field is a number, an enumerator, a zero-terminated string, or an array of those.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "IOL_Exception.h"
#include "IOL_Packet.h"

namespace iol {

// After the first failure it changes no more fields.
class FieldReader_t {
public:
    explicit FieldReader_t(Frame_t const& frame) : mIn(frame) {}

    FieldReader_t& operator()(auto&... fields) {
        (Read(fields), ...);
        return *this;
    }

    // A value that is not allowed fails the reading and is not stored.
    template <class T>
    FieldReader_t& Checked(T& field, auto const& isAllowed) {
        T value{};
        Read(value);
        if (!isAllowed(value)) mIn.setstate(bin::ios::failbit);
        if (mIn) field = value;
        return *this;
    }

    template <class T>
    FieldReader_t& AtMost(T& field, std::type_identity_t<T> last) {
        return Checked(field, [last](T value) { return value <= last; });
    }

    FieldReader_t& Reserved(std::uint32_t count);           // Zeros when written, ignored when read.
    FieldReader_t& Rest(std::vector<std::uint8_t>& bytes);  // To the end of the frame.

    // Appends items for as long as `describe` can read a whole one. What is left over is no failure.
    template <class Item>
    FieldReader_t& List(std::vector<Item>& items, auto const& describe) {
        if (!mIn) return *this;
        for (Item item{}; describe(item), mIn; item = {}) items.push_back(item);
        mIn.clear(bin::ios::eofbit);
        return *this;
    }

    FrameStream_t& Stream() { return mIn; }

private:
    template <class T>
    void Read(T& field) {
        if constexpr (std::is_enum_v<T>) {
            if (std::underlying_type_t<T> number{}; mIn >> number) field = T{number};
        } else {
            if (mIn) mIn >> field;
        }
    }

    template <class T, std::size_t Count>
    void Read(std::array<T, Count>& fields) {
        for (T& field : fields) Read(field);
    }

    FrameStream_t mIn;
};

class FieldWriter_t {
public:
    FieldWriter_t& operator()(auto const&... fields) {
        (Write(fields), ...);
        return *this;
    }

    FieldWriter_t& Checked(auto const& field, auto const& /*isAllowed*/) { return (*this)(field); }
    FieldWriter_t& AtMost(auto const& field, auto const& /*last*/) { return (*this)(field); }
    FieldWriter_t& Reserved(std::uint32_t count);
    FieldWriter_t& Rest(std::span<std::uint8_t const> bytes);

    FieldWriter_t& List(auto const& items, auto const& describe) {
        for (auto const& item : items) describe(item);
        return *this;
    }

    FrameStream_t& Stream() { return mOut; }

private:
    template <class T>
    void Write(T const& field) {
        if constexpr (std::is_enum_v<T>) {
            mOut << static_cast<std::underlying_type_t<T>>(field);
        } else {
            mOut << field;
        }
    }

    template <class T, std::size_t Count>
    void Write(std::array<T, Count> const& fields) {
        for (T const& field : fields) Write(field);
    }

    FrameStream_t mOut;
};

// For the few steps that differ: if constexpr (iol::Reads<decltype(io)>).
template <class Io>
concept Reads = std::is_same_v<Io, FieldReader_t&>;

template <class Derived, std::uint16_t PacketId>
class FieldPacket_t : public Packet_t {
public:
    static constexpr std::uint16_t mcId = PacketId;

    FieldPacket_t() : Packet_t(mcId) {}

    void AcceptFrame(Frame_t const& frame) override {
        Packet_t::AcceptFrame(frame);
        FieldReader_t reader(frame);
        Derived::Fields(static_cast<Derived&>(*this), reader);
        if (reader.Stream().fail()) throw BadFrame_t(frame);
    }

    Frame_t ProduceFrame() const override {
        FieldWriter_t writer;
        Derived::Fields(static_cast<Derived const&>(*this), writer);
        glo::Assert(!writer.Stream().fail());
        return Frame_t(mcId, writer.Stream());
    }
};

}  // namespace iol
