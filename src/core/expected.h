#pragma once
// A value or a typed error, for the operations that can fail across a boundary.
// (std::expected arrives with C++23; this is the small subset the code uses.)

#include <utility>
#include <variant>

namespace tessaro {

template <class E> struct Unexpected { E error; };

template <class E> Unexpected<E> unexpected(E error) {
    return {std::move(error)};
}

template <class T, class E> class Expected {
public:
    Expected(T value)
        : v_(std::in_place_index<0>, std::move(value)) {}
    Expected(Unexpected<E> e)
        : v_(std::in_place_index<1>, std::move(e.error)) {}

    bool hasValue() const { return v_.index() == 0; }
    explicit operator bool() const { return hasValue(); }

    T &value() & { return std::get<0>(v_); }
    const T &value() const & { return std::get<0>(v_); }
    T &&value() && { return std::get<0>(std::move(v_)); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }
    T &operator*() & { return value(); }
    const T &operator*() const & { return value(); }

    const E &error() const { return std::get<1>(v_); }

private:
    std::variant<T, E> v_;
};

} // namespace tessaro
