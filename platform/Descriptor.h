#pragma once

#include <cstddef>

namespace platform {

// Writes all `size` bytes to `fd`. A file may take part of a write and fail only on the
// rest (a full disk), and only that failing call tells why: false, with errno set (ENOSPC
// for a write that takes nothing).
bool WriteAll(int fd, const void* data, size_t size);

// Reads exactly `size` bytes from `fd`; false at an error or an end before them.
bool ReadAll(int fd, void* data, size_t size);

} // namespace platform
