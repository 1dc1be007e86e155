/*
 * Closes owned descriptors and loops over partial reads and writes until the whole size is moved.
 */
#include "core/Descriptor.h"

#include <cerrno>
#include <unistd.h>

namespace orv {

void FileDescriptor::reset(int fd) {
    if (m_value >= 0) ::close(m_value);
    m_value = fd;
}

bool writeAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        // A signal that interrupts the call before any byte moved is no failure, so the same range
        // is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool readAll(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        // An end of file returns 0 and leaves errno unset.
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace orv
