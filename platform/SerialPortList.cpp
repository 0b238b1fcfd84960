/*
 * Collects the system's serial device paths, then appends the paths listed in the
 * TOVARK_EXTRA_SERIAL_PORTS environment variable.
 */
#include "platform/SerialPortList.h"

#include <QSerialPortInfo>

namespace platform {

QStringList serialPortList()
{
    QStringList ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports << info.systemLocation();
    const QByteArray extra = qgetenv("TOVARK_EXTRA_SERIAL_PORTS");
    for (const QByteArray& p : extra.split(':')) {
        // Empty pieces are skipped, so a value of "a::b:" adds just a and b.
        if (!p.isEmpty())
            ports << QString::fromLocal8Bit(p);
    }
    return ports;
}

} // namespace platform
