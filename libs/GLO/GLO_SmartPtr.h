#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace glo {

// The base of objects that SmartPtr_t shares. The count belongs to the object: a copy starts without holders.
// It is not atomic.
class RefCounter_t {
public:
    virtual ~RefCounter_t() = default;

protected:
    RefCounter_t() = default;
    RefCounter_t(RefCounter_t const&) noexcept {}
    RefCounter_t& operator=(RefCounter_t const&) noexcept { return *this; }

private:
    template <class T>
    friend class SmartPtr_t;

    void Retain() const { ++mCount; }
    void Release() const;

    mutable std::int32_t mCount = 0;
};

// Shared ownership of a RefCounter_t. As the count is in the object, a raw pointer to it may become a handle again.
template <class T>
class SmartPtr_t {
public:
    SmartPtr_t() = default;
    SmartPtr_t(std::nullptr_t) {}
    explicit SmartPtr_t(T* object) : mObject(object) {
        if (mObject) Counter().Retain();
    }
    SmartPtr_t(SmartPtr_t const& other) : SmartPtr_t(other.mObject) {}
    SmartPtr_t(SmartPtr_t&& other) noexcept : mObject(std::exchange(other.mObject, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    SmartPtr_t(SmartPtr_t<U> const& other) : SmartPtr_t(other.Get()) {}
    ~SmartPtr_t() {
        if (mObject) Counter().Release();
    }

    SmartPtr_t& operator=(SmartPtr_t other) noexcept {
        std::swap(mObject, other.mObject);
        return *this;
    }
    void Set(T* object) { *this = SmartPtr_t(object); }

    T* Get() const { return mObject; }
    T* operator->() const { return mObject; }
    T& operator*() const { return *mObject; }
    explicit operator bool() const { return mObject != nullptr; }
    bool operator==(SmartPtr_t const&) const = default;

private:
    RefCounter_t const& Counter() const { return *mObject; }

    T* mObject = nullptr;
};

template <class T, class... Arguments>
SmartPtr_t<T> MakeSmart(Arguments&&... arguments) {
    return SmartPtr_t<T>(new T(std::forward<Arguments>(arguments)...));
}

}  // namespace glo
