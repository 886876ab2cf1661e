#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace qb {

// The answer of an asynchronous update step: its value, or the failure it raised, raised again by get().
template <class T>
class Outcome {
public:
    Outcome(T value) : _value(std::move(value)) {}
    Outcome(std::exception_ptr failure) : _failure(std::move(failure)) {}

    T get() const {
        if (_failure) std::rethrow_exception(_failure);
        return *_value;
    }
    // What the step raised, or null when it gave a value.
    const std::exception_ptr& failure() const { return _failure; }

private:
    std::optional<T> _value;
    std::exception_ptr _failure;
};

// Where an asynchronous step delivers its outcome, once.
template <class T>
using Done = std::function<void(Outcome<T>)>;

// The outcome of running body: its value, or what it raised.
template <class T, class Body>
Outcome<T> attempt(Body&& body) {
    try {
        return Outcome<T>(body());
    } catch (...) {
        return Outcome<T>(std::current_exception());
    }
}

// What running body raised, or null when it ran through.
template <class Body>
std::exception_ptr failureOf(Body&& body) {
    try {
        body();
        return nullptr;
    } catch (...) {
        return std::current_exception();
    }
}

}  // namespace qb
