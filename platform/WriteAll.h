// Writes a whole buffer to a file descriptor. A write that stores fewer bytes
// than asked is continued with the rest and one cut short by a signal is
// retried, so a false return always means the file did not take the bytes
// (errno tells why when the failing write set it).
#pragma once

#include <cstddef>

namespace platform {

bool WriteAll(int fd, const void* data, std::size_t size);

}  // namespace platform
