// The texts a wiring store hands back, as the canvas applies them: a module
// row's port-link and head-link texts parsed into a plain panel and a head
// panel, and a wire's point-list text. Any bytes; a malformed point list is
// the one exception allowed out, and a point list read without one survives
// being written and read again.
#include "FuzzSupport.h"

#include "platform/DebugOutput.h"
#include "platform/StrConvert.h"
#include "wiring/DevePanel.h"
#include "wiring/WiringStore.h"

#include <QApplication>
#include <memory>

namespace {
CDeveModule* plainPanel = nullptr;
CDeveModule* headPanel = nullptr;

CDeveModule* makePanel(int appID) {
    auto* panel = new CDeveModule;
    panel->appID = appID;
    panel->resize(120, 80);
    panel->layoutSmallLedDev();
    return panel;
}
} // namespace

// The font library keeps allocations of its own past exit; they are not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The panels are widgets: this target needs a whole application object.
    // It is never destroyed, nor are the panels: tearing Qt's font caches
    // down at exit reports leaks of its own.
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
    platform::setDebugSink([](const QByteArray&) {});
    plainPanel = makePanel(5);
    headPanel = makePanel(CDeveModule::kHeadAppID);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    // Three texts, separated by zero bytes: port links, head links, points.
    const QByteArray raw(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
    const QList<QByteArray> parts = raw.split('\0');
    const QString links = QString::fromUtf8(parts.value(0));
    const QString head = QString::fromUtf8(parts.value(1));
    const QString points = QString::fromUtf8(parts.value(2));

    for (CDeveModule* panel : {plainPanel, headPanel}) {
        panel->portLinks = {};
        panel->headTable = {};
        panel->parseModInfo(links);
        panel->parseHeadInfo(head);
        (void)panel->getStrModinfo();
        (void)panel->getStrHeadinfo();
    }

    QList<QPoint> read;
    try {
        read = wiringstore::fetchPoints(points);
    } catch (const EConvertError&) {
        return 0;
    }
    // Points that can be written (none below 0) read back as they were.
    bool writable = true;
    for (const QPoint& p : read)
        writable = writable && p.x() >= 0 && p.y() >= 0;
    if (writable && wiringstore::fetchPoints(wiringstore::pointListText(read)) != read)
        fuzzsupport::fail("a point list does not survive writing and reading");
    return 0;
}
