#pragma once

#include <cstddef>
#include <utility>

namespace platform {

// A descriptor owned here, closed on every way out.
class Fd {
public:
    explicit Fd(int fd = -1) : Value(fd) {}
    Fd(Fd&& other) noexcept : Value(other.release()) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return Value; }
    // Closes the descriptor held, and holds `fd` instead.
    void reset(int fd = -1);
    // Hands the descriptor over without closing it.
    int release() { return std::exchange(Value, -1); }

private:
    int Value;
};

// Writes all `size` bytes to `fd`. A file may take part of a write and fail only on the
// rest (a full disk), and only that failing call tells why: false, with errno set (ENOSPC
// for a write that takes nothing).
bool WriteAll(int fd, const void* data, size_t size);

// Reads exactly `size` bytes from `fd`; false at an error or an end before them.
bool ReadAll(int fd, void* data, size_t size);

} // namespace platform
