#pragma once
// How routines of the models report failures: as values, never as exceptions. A window that
// calls a model routine looks at the answer and shows the message; nothing has to travel
// through Qt's event dispatch.
//
//   Status SaveSomething();          // ok, or a failure with the text to show the user
//   Result<int> CountSomething();    // a value, or a failure with the text to show the user
//
// Both are made from a value or from `Failure{text}`: `return Failure{tr("保存失败！")};`

#include <QString>

#include <optional>
#include <utility>

// A failed operation: the message (Chinese, complete) that tells the user what went wrong.
struct Failure {
    QString message;
};

class [[nodiscard]] Status {
public:
    Status() = default;  // success
    Status(Failure failure) : failed_(true), message_(std::move(failure.message)) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    // Empty on success.
    const QString& message() const { return message_; }

private:
    bool failed_ = false;
    QString message_;
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Failure failure) : message_(std::move(failure.message)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const QString& message() const { return message_; }
    // Only on success.
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    const T& operator*() const& { return *value_; }
    T& operator*() & { return *value_; }
    const T* operator->() const { return &*value_; }
    T* operator->() { return &*value_; }
    // The value, or `fallback` when the operation failed.
    T valueOr(T fallback) const { return value_ ? *value_ : std::move(fallback); }
    // The failure as a Status (ok when there is a value).
    Status status() const { return ok() ? Status() : Status(Failure{message_}); }

private:
    std::optional<T> value_;
    QString message_;
};
