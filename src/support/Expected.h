#pragma once
// A value or the reason there is none: a small stand-in for C++23's std::expected, for
// operations whose failure the user may read.

#include <utility>
#include <variant>

namespace velmo {

template<class E> struct Unexpected {
    explicit Unexpected(E e) : error(std::move(e)) {}
    E error;
};
template<class E> Unexpected(E) -> Unexpected<E>;

template<class T, class E> class Expected {
public:
    Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Expected(Unexpected<E> failure) : state_(std::in_place_index<1>, std::move(failure.error)) {}

    explicit operator bool() const { return state_.index() == 0; }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const E& error() const { return std::get<1>(state_); }

private:
    std::variant<T, E> state_;
};

} // namespace velmo
