// Direct in/out instructions on ports 0x42, 0x43 and 0x61, for a process that
// already holds the right to them (CAP_SYS_RAWIO, no kernel lockdown). The
// right is never asked for beyond trying ioperm.
#pragma once

#include <memory>

#include "platform/Ports.h"

namespace platform {

// nullptr when ioperm refuses (no right, no such call, not an x86).
std::unique_ptr<PortIO> OpenRawPorts();

}  // namespace platform
