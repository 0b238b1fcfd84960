#pragma once
#include <QStringList>

namespace platform {

// The serial ports of the system (device paths such as "/dev/ttyUSB0"),
// followed by the colon-separated paths in TOVARK_EXTRA_SERIAL_PORTS, which
// lets tests add pseudo-terminals.
QStringList serialPortList();

} // namespace platform
