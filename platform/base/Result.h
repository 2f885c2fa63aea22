#pragma once

#include <string>
#include <utility>
#include <variant>

namespace plat {

// Why an operation failed: the OS error number where there is one (0 otherwise) and a text
// for logs and message boxes.
struct Error {
    int code = 0;
    std::string message;
};

// A value or the reason there is none. Callers must look at it.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_v(std::move(value)) {}
    Result(Error error) : m_v(std::move(error)) {}

    bool ok() const { return m_v.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(m_v); }
    const T& value() const { return std::get<0>(m_v); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const Error& error() const { return std::get<1>(m_v); }

private:
    std::variant<T, Error> m_v;
};

// Success or the reason for failure, for operations that give nothing back.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Error error) : m_failed(true), m_error(std::move(error)) {}
    static Status Ok() { return {}; }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return m_error; }

private:
    bool m_failed = false;
    Error m_error;
};

// An Error from errno with the operation and subject named, e.g. "rename a -> b: No such file".
Error ErrnoError(int err, const std::string& what);

}  // namespace plat
