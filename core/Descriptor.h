#pragma once

#include <cstddef>
#include <utility>

namespace orv {

// A descriptor owned here, closed on every way out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_value(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : m_value(other.release()) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }
    int get() const { return m_value; }
    // Closes the descriptor held, and holds `fd` instead.
    void reset(int fd = -1);
    // Hands the descriptor over without closing it.
    int release() { return std::exchange(m_value, -1); }

private:
    int m_value;
};

// Writes all `size` bytes to `fd`. A file may take part of a write and fail only on the
// rest (a full disk), and only that failing call tells why: false, with errno set (ENOSPC
// for a write that takes nothing).
bool writeAll(int fd, const void* data, size_t size);

// Reads exactly `size` bytes from `fd`; false at an error or an end before them.
bool readAll(int fd, void* data, size_t size);

} // namespace orv
