// The IP search's framer of probe replies, fed arbitrary bytes. A confirmed
// reply closes the search socket, which is not connected here.
#include "FuzzSupport.h"

#include "protocol/Discovery.h"

namespace {
DeviceDiscovery* discovery = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::init(argc, argv);
    // No thread is started: only the framer and the find run.
    discovery = new DeviceDiscovery;
    // Refresh reads the port list: no ports, and no time spent asking.
    discovery->setPortLister([] { return QStringList(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    discovery->refresh();
    discovery->setIpSearchEnabled(false);
    for (std::size_t i = 0; i < size; ++i) {
        discovery->probeReplyByte(bytes[i]);
        // A partial reply is never longer than the reply itself.
        if (discovery->probeFrame().size() >= 11)
            fuzzsupport::fail("the probe buffer holds a whole reply");
    }
    if (discovery->deviceList().size() > 1) fuzzsupport::fail("more than one device recorded");
    return 0;
}
