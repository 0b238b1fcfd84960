// The store members of the wiring canvas: its module panels and wires to and
// from the keyed database, and a stored module row applied to a panel. The
// statements, the open-key-close cycle and the texts are in WiringStore.
#include "platform/DebugOutput.h"
#include "wiring/DevePanel.h"
#include "wiring/LineDrawer.h"
#include "wiring/WiringStore.h"

namespace {

wiringstore::SqlRow moduleValues(const DevsmodInfo& m) {
    return {m.ModID,    m.modLx,      m.modLy,         m.modWidth, m.modHeight,
            m.appID,    m.deviceID,   m.lineNumOfNol6, m.txtFlag,  m.deviceName,
            m.labelTxt, m.DeviceInfo, m.headInfo};
}

wiringstore::SqlRow lineValues(const Liner& w) {
    return {w.LineID,
            w.Linewidth,
            int(w.LineColor),
            w.isDotPre ? 1 : 0,
            w.isDotTail ? 1 : 0,
            int(w.LineNumOfNol6),
            w.fromAppID,
            w.fModID,
            w.fportindex,
            w.toAppID,
            w.tModID,
            w.jportindex,
            int(w.jportType),
            w.isShow ? 1 : 0,
            wiringstore::pointListText(w.points)};
}

DevsmodInfo moduleRowOf(const CDeveModule& panel) {
    DevsmodInfo m;
    m.ModID = panel.ModID;
    m.modLx = panel.x();
    m.modLy = panel.y();
    m.modWidth = panel.width();
    m.modHeight = panel.height();
    m.appID = panel.appID;
    m.deviceID = panel.dp_devID();
    m.lineNumOfNol6 = panel.dp_lineIndex();
    m.txtFlag = panel.txtFlag;
    m.deviceName = panel.deviceName;
    m.labelTxt = panel.labelTxt;
    m.DeviceInfo = panel.getStrModinfo();
    m.headInfo = panel.getStrHeadinfo();
    return m;
}

} // namespace

QList<CDeveModule*> CLineDrawer::storedPanels() const {
    // Without a parent there are no panels to save.
    QList<CDeveModule*> panels;
    if (const QWidget* parent = parentWidget()) {
        for (QObject* child : parent->children()) {
            if (auto* panel = qobject_cast<CDeveModule*>(child)) panels << panel;
        }
    }
    return panels;
}

void CLineDrawer::creatDB() {
    wiringstore::createTables(dp_lineTable, dp_moduleTable);
}

void CLineDrawer::saveModuleInfoToFile(CDeveModule* panel) {
    if (!panel) return;
    // Kept in the list whether or not the insert succeeds.
    moduleList.push_back(moduleRowOf(*panel));
    wiringstore::insertModule(dp_moduleTable, moduleValues(moduleList.back()));
}

void CLineDrawer::saveModuleInfo() {
    for (CDeveModule* panel : storedPanels())
        saveModuleInfoToFile(panel);
}

void CLineDrawer::saveLineInfoToFile(const Liner& wire) {
    wiringstore::insertLine(dp_lineTable, lineValues(wire));
}

void CLineDrawer::saveLineInfo() {
    // A copy: nothing the insert does may touch the list being walked.
    const LineList wires = lineList;
    for (const Liner& wire : wires)
        saveLineInfoToFile(wire);
}

void CLineDrawer::saveModLineInfo() {
    std::vector<wiringstore::SqlRow> modules;
    for (CDeveModule* panel : storedPanels()) {
        moduleList.push_back(moduleRowOf(*panel));
        modules.push_back(moduleValues(moduleList.back()));
    }
    std::vector<wiringstore::SqlRow> wires;
    wires.reserve(lineList.size());
    for (const Liner& wire : lineList)
        wires.push_back(lineValues(wire));
    wiringstore::saveDiagram(dp_lineTable, dp_moduleTable, modules, wires);
}

void CLineDrawer::readModuleInfoFromDB() {
    wiringstore::readTable(dp_moduleTable, [this](const wiringstore::RowView& row) {
        DevsmodInfo m;
        m.ModID = row.integer(0);
        m.modLx = row.integer(1);
        m.modLy = row.integer(2);
        m.modWidth = row.integer(3);
        m.modHeight = row.integer(4);
        m.appID = row.integer(5);
        m.deviceID = row.integer(6);
        m.lineNumOfNol6 = row.integer(7);
        m.txtFlag = row.integer(8);
        m.deviceName = row.text(9);
        m.labelTxt = row.text(10);
        m.DeviceInfo = row.text(11);
        m.headInfo = row.text(12);
        moduleList.push_back(std::move(m));
    });
}

void CLineDrawer::readLineInfo() {
    wiringstore::readTable(dp_lineTable, [this](const wiringstore::RowView& row) {
        Liner w;
        w.LineID = row.text(0);
        w.Linewidth = row.integer(1);
        w.LineColor = TColor(row.integer(2));
        w.isDotPre = row.integer(3) != 0;
        w.isDotTail = row.integer(4) != 0;
        w.LineNumOfNol6 = quint8(row.integer(5));
        w.fromAppID = row.integer(6);
        w.fModID = row.integer(7);
        w.fportindex = row.integer(8);
        w.toAppID = row.integer(9);
        w.tModID = row.integer(10);
        w.jportindex = row.integer(11);
        w.jportType = quint8(row.integer(12));
        w.isShow = row.integer(13) != 0;
        // May throw EConvertError: this row is not appended, earlier ones stay.
        w.points = fetchPoints(row.text(14));
        w.reservedFlag = 0;
        lineList.push_back(std::move(w));
    });
    markPageStale();
}

void CLineDrawer::readModLineInfo() {
    readModuleInfoFromDB();
    readLineInfo();
}

QList<QPoint> CLineDrawer::fetchPoints(const QString& text) {
    return wiringstore::fetchPoints(text);
}

void CLineDrawer::setModuleInfoAbout(CDeveModule* panel, const DevsmodInfo& row) {
    if (!panel) return;
    panel->ModID = row.ModID;
    panel->appID = row.appID;
    panel->setDevID(row.deviceID);
    panel->deviceName = row.deviceName;
    panel->move(row.modLx, panel->y());
    panel->move(panel->x(), row.modLy);
    panel->resize(row.modWidth, panel->height());
    panel->resize(panel->width(), row.modHeight);
    // Stored as it is: the line selector's setter would refuse it on most
    // panels, and the labels keep the texts they have.
    panel->m_lineIndex = quint8(row.lineNumOfNol6);
    panel->labelTxt = row.labelTxt;
    panel->txtFlag = row.txtFlag;
    AddDevModule(panel);
    // A damaged text is read up to its bad item; the row is named so the loss
    // can be traced, and the rest of the diagram loads as usual.
    if (!panel->parseModInfo(row.DeviceInfo))
        platform::debugOutput(QByteArray("damaged DeviceInfo of module ") +
                              QByteArray::number(row.ModID) + ": " + row.DeviceInfo.toUtf8());
    // A head panel's links to its lines are in the head-info text; without it
    // the panel would come back with no line joined.
    if (!row.headInfo.isEmpty() && !panel->parseHeadInfo(row.headInfo))
        platform::debugOutput(QByteArray("damaged headInfo of module ") +
                              QByteArray::number(row.ModID) + ": " + row.headInfo.toUtf8());
}
