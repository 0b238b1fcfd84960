// The wiring canvas's store members: a diagram drawn on one canvas, saved,
// read into a fresh canvas and applied to fresh panels looks and links the
// same; the rows, lists and diagnostics of single saves and reads; the
// texts and values a store file can hold that this canvas never writes.
#include "controls/XShapeLed.h"
#include "platform/StrConvert.h"
#include "support/FakeDebugSink.h"
#include "support/HangGuard.h"
#include "support/WiringCanvasDriver.h"
#include "wiring/DevePanel.h"
#include "wiring/LineDrawer.h"
#include "wiring/WiringStore.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <memory>

namespace {

// A pointer position with no wire under it, so the grabbed page shows each wire without the
// pointer resting on any of them.
constexpr QPoint kFar{790, 590}; // a pointer position away from every wire

// Each Diagram gets its own clock, which starts at the same fixed moment. The same run of steps
// therefore yields the same identifiers in every instance and on every test run.
struct Diagram : WiringCanvasDriver {
    // A millisecond later for every wire, so identifiers differ.
    Diagram()
        : WiringCanvasDriver([n = 0]() mutable {
              // n is captured by value and starts at 0 for each Diagram. The first call returns
              // 14:30:22.125, the second 14:30:22.126, and so on.
              return QDateTime(QDate(2013, 1, 5), QTime(14, 30, 22, 125)).addMSecs(n++);
          }) {}

    // A clean page with every wire drawn and the pointer away from them.
    QImage settledImage() {
        // The page is cleared to the canvas's background colour before the pointer moves, so the
        // grab holds only what the canvas repaints afterwards.
        canvas->clearPaintPage(canvas->dp_backGroudColor);
        canvas->OnLineMouseMove(kFar);
        canvas->OnLineMouseMove(kFar);
        // The grab renders the parent widget with its panels. The result is compared pixel for
        // pixel against a read-back diagram, so both pages must be settled the same way.
        return parent->grab().toImage();
    }

    // Tests index these panels by position, so the stored order is what pairs a saved panel with
    // its read-back counterpart.
    QList<CDeveModule*> panels() const { return canvas->storedPanels(); }
};

// Field-by-field forms, so a difference names the field.
QStringList fieldsOf(const DevsmodInfo& m) {
    // Every stored module column becomes one list entry, so a failing QCOMPARE points at the index
    // of the first field that differs.
    return {QString::number(m.ModID),
            QString::number(m.modLx),
            QString::number(m.modLy),
            QString::number(m.modWidth),
            QString::number(m.modHeight),
            QString::number(m.appID),
            QString::number(m.deviceID),
            QString::number(m.lineNumOfNol6),
            QString::number(m.txtFlag),
            m.deviceName,
            m.labelTxt,
            m.DeviceInfo,
            m.headInfo};
}

// All points collapse into one entry as "(x,y)" pairs joined by spaces. A lost, added or moved
// point therefore shows up as a single differing field.
QStringList fieldsOf(const Liner& w) {
    QStringList points;
    for (QPoint p : w.points)
        points << QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
    return {QString::number(w.LineNumOfNol6),
            points.join(u' '),
            w.LineID,
            QString::number(w.Linewidth),
            QString::number(w.reservedFlag),
            QString::number(w.LineColor),
            QString::number(w.isDotPre),
            QString::number(w.isDotTail),
            QString::number(w.fromAppID),
            QString::number(w.fModID),
            QString::number(w.fportindex),
            QString::number(w.toAppID),
            QString::number(w.tModID),
            QString::number(w.jportindex),
            QString::number(w.jportType),
            QString::number(w.isShow)};
}

// Gathers a panel's port links, head entries and lamp states into one list. The comparison is
// order-sensitive, so link order, head order and child order must all survive a round trip.
QStringList linksOf(const CDeveModule* m) {
    QStringList out;
    for (const DevModInfo& r : m->portLinks)
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                   .arg(r.LineID)
                   .arg(r.originTag)
                   .arg(r.endTag)
                   .arg(r.portNo)
                   .arg(r.portType)
                   .arg(r.joined)
                   .arg(r.isOrigin);
    for (const HAccesHeadInfo& h : m->headTable)
        out << QStringLiteral("head %1 %2 %3 %4 %5")
                   .arg(h.LineID)
                   .arg(h.lineNo)
                   .arg(h.portType)
                   .arg(h.joined)
                   .arg(h.isOrigin);
    for (XLed* l : m->findChildren<XLed*>())
        out << QStringLiteral("lamp %1 %2").arg(l->tag()).arg(l->dp_active());
    return out;
}

// Runs SQL on the store file through a keyed store connection.
void storeExec(const char* sql) {
    // The connection is opened on the store file in the current directory, which init has pointed
    // at the test's temporary directory.
    wiringstore::StoreConnection connection;
    QVERIFY(connection.isOpen());
    // With no callback, sqlite3_exec runs every statement in the text. Each insert or update must
    // succeed for the test's setup to hold.
    QCOMPARE(sqlite3_exec(connection.handle(), sql, nullptr, nullptr, nullptr), SQLITE_OK);
}

// The exact debug line the canvas prints when a module insert fails, e.g. on a ModID that is
// already stored.
const QString kModuleInsertError =
    "insert to modDevtable error: insert into DeviceModTable ( ModID,modLx,modLy,modWidth,"
    "modHeight,appID,deviceID,lineNumOfNol6,txtFlag,deviceName,labelTxt,DeviceInfo,headInfo ) "
    "values(?,?,?,?,?,?,?,?,?,?,?,?,?)";
// These strings are compared byte for byte with the canvas's debug output, spelling included.
const QByteArray kCreatedLine = "process to created line table sucessfull";
const QByteArray kCreatedModule = "process to created devicemode table sucessfull";
const QByteArray kModuleInserted = "insert to modDevtable sucessfully--------------";
const QByteArray kLineInserted = "insert to table sucessfully--------------";

} // namespace

// The store file "iomLib" is created in the current directory. Each test therefore runs inside its
// own fresh temporary directory and starts with no store.
class TestLineDrawerStore : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Holds the directory to return to, because QDir::setCurrent changes the whole process's
    // working directory.
    QString oldCwd_;

private slots:
    void init() {
        oldCwd_ = QDir::currentPath();
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        QVERIFY(QDir::setCurrent(dir_->path()));
    }

    void cleanup() {
        // The old directory is restored before the temporary one is removed, so the process never
        // sits in a deleted directory.
        QDir::setCurrent(oldCwd_);
        dir_.reset();
    }

    // Round trip: three panels and two wires are saved, read into a second canvas, and applied to
    // new panels. Rows, panel state, links and the painted page must all match the original.
    void savedDiagramComesBackTheSame() {
        Diagram before;
        CDeveModule* head = before.addPanel(CDeveModule::kHeadAppID, 1, {40, 60, 117, 230});
        CDeveModule* alvera = before.addPanel(5, 2, {300, 60, 117, 230});
        CDeveModule* pirot = before.addPanel(16, 3, {560, 300, 120, 230});
        head->deviceName = "Head unit";
        head->labelTxt = "FOH";
        head->setDevID(0x1A2B);
        head->txtFlag = 1;
        // Exactly 25 characters; the whole name must survive the store unchanged.
        alvera->deviceName = "A name of 25 characters!!";
        alvera->setDevID(0x1001);
        pirot->setDevID(0x00FF);
        before.wire(head, 1, {{20, 100}, {20, 560}, {640, 560}}, pirot, 0);
        before.wire(pirot, 1, {{700, 250}, {250, 250}}, alvera, 0);
        QCOMPARE(before.canvas->lineList.size(), size_t(2));
        // Drawing the wire from the head panel must already mark its first head entry as joined.
        // The round trip later checks that this flag comes back.
        QVERIFY(head->headTable[0].joined);
        const QImage look = before.settledImage();

        FakeDebugSink sink;
        before.canvas->saveModLineInfo();
        // The order shows that saveModLineInfo creates both tables first, then writes all three
        // module rows, then both wire rows.
        QCOMPARE(sink.lines(),
                 (QList<QByteArray>{kCreatedLine, kCreatedModule, kModuleInserted, kModuleInserted,
                                    kModuleInserted, kLineInserted, kLineInserted}));
        // Saving also appends one row per panel to moduleList, so the saved rows are available for
        // comparison below.
        QCOMPARE(before.canvas->moduleList.size(), size_t(3));

        // The editor is open, and painted, before the diagram is read into it.
        Diagram after;
        after.parent->show();
        QVERIFY(QTest::qWaitForWindowExposed(after.parent.get(), kHangGuardMs));
        after.canvas->readModLineInfo();
        QCOMPARE(after.canvas->moduleList.size(), size_t(3));
        // Rows are compared by index, so reading must return modules and wires in the order they
        // were saved.
        for (size_t i = 0; i < 3; ++i)
            QCOMPARE(fieldsOf(after.canvas->moduleList[i]), fieldsOf(before.canvas->moduleList[i]));
        QCOMPARE(after.canvas->lineList.size(), size_t(2));
        for (size_t i = 0; i < 2; ++i)
            QCOMPARE(fieldsOf(after.canvas->lineList[i]), fieldsOf(before.canvas->lineList[i]));

        // Each row is applied to a new panel under after's parent. That is how after.panels()
        // comes to hold exactly three panels.
        for (const DevsmodInfo& row : after.canvas->moduleList) {
            auto* panel = new CDeveModule(after.parent.get());
            after.canvas->setModuleInfoAbout(panel, row);
            panel->show();
        }
        const QList<CDeveModule*> was = before.panels();
        const QList<CDeveModule*> now = after.panels();
        QCOMPARE(now.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(now[i]->geometry(), was[i]->geometry());
            QCOMPARE(now[i]->ModID, was[i]->ModID);
            QCOMPARE(now[i]->appID, was[i]->appID);
            QCOMPARE(now[i]->dp_devID(), was[i]->dp_devID());
            QCOMPARE(now[i]->deviceName, was[i]->deviceName);
            QCOMPARE(now[i]->labelTxt, was[i]->labelTxt);
            QCOMPARE(now[i]->txtFlag, was[i]->txtFlag);
            QCOMPARE(now[i]->dp_lineIndex(), was[i]->dp_lineIndex());
            QCOMPARE(linksOf(now[i]), linksOf(was[i]));
        }
        // The head's joined flag is rebuilt from the stored head text, not from any wire drawn on
        // this canvas.
        QVERIFY(now[0]->headTable[0].joined);
        // The wires read show at the next paint: no pointer has moved.
        const QImage shown = after.shownImage();
        // Point (20,300) lies on the first wire's vertical run from (20,100) to (20,560), so it
        // must be painted pure green.
        QCOMPARE(QColor(shown.pixel(20, 300)), QColor(0, 255, 0));
        QCOMPARE(shown, look);
    }

    // A module row whose link text is damaged: the row is named in the debug
    // output, its good items and every other row still load.
    void damagedRowIsReported() {
        Diagram d;
        // Only the tables are made; the rows are then written straight into the store, bypassing
        // the canvas's own save.
        d.canvas->creatDB();
        const QByteArray damaged =
            "130105143022125-3-7-1-11-1-1@130105143022126-3-x-4-0-1-0@130105143022127-3-7-6-0-1-1@";
        // Module 4's second link item has "x" where a number belongs. The columns not named here
        // take their defaults.
        storeExec(
            ("insert into DeviceModTable (ModID, appID, DeviceInfo, headInfo) values (4, 5, '" +
             damaged + "', '')")
                .constData());
        // Module 5's link text is intact, but its head text carries an "x", so only the head part
        // is damaged.
        storeExec("insert into DeviceModTable (ModID, appID, DeviceInfo, headInfo) values (5, 153, "
                  "'130105143022128-7-5-1-11-1-0@', '130105143022128-0-11-1-x@')");
        // Module 6 is fully intact and serves as the control row.
        storeExec("insert into DeviceModTable (ModID, appID, DeviceInfo, headInfo) values (6, 5, "
                  "'130105143022129-6-7-0-10-1-1@', '')");
        d.canvas->readModuleInfoFromDB();
        QCOMPARE(d.canvas->moduleList.size(), size_t(3));

        // The sink starts after reading, so it captures only what applying the rows to panels
        // prints.
        FakeDebugSink sink;
        QList<CDeveModule*> panels;
        for (const DevsmodInfo& row : d.canvas->moduleList) {
            panels << new CDeveModule(d.parent.get());
            d.canvas->setModuleInfoAbout(panels.back(), row);
        }
        QList<QByteArray> reports;
        // Other debug lines are ignored; only reports that begin with "damaged" are checked, one
        // per damaged column.
        for (const QByteArray& line : sink.lines())
            if (line.startsWith("damaged")) reports << line;
        QCOMPARE(reports, (QList<QByteArray>{"damaged DeviceInfo of module 4: " + damaged,
                                             "damaged headInfo of module 5: "
                                             "130105143022128-0-11-1-x@"}));
        // Items that parse still take effect. A panel with a damaged item keeps its other links,
        // while the damaged item leaves its port unjoined.
        QVERIFY(panels[0]->isPortHasJoined(1));
        QVERIFY(!panels[0]->portLinks[6].joined);
        QVERIFY(panels[1]->isPortHasJoined(1));
        QVERIFY(panels[2]->isPortHasJoined(0));
    }

    void saveTwiceWithoutMakingTables() {
        Diagram d;
        CDeveModule* a = d.addPanel(5, 1, {100, 100, 117, 230});
        CDeveModule* b = d.addPanel(16, 2, {500, 100, 120, 230});
        d.wire(a, 0, {{300, 50}}, b, 1);
        d.canvas->saveModLineInfo();
        QCOMPARE(d.canvas->moduleList.size(), size_t(2));

        // The rows are there already: every insert fails on its ModID, and
        // the rows still join the list.
        FakeDebugSink sink;
        // saveModuleInfo does not create tables. With the rows from the first save still present,
        // both inserts fail.
        d.canvas->saveModuleInfo();
        QCOMPARE(sink.lines(),
                 (QList<QByteArray>{kModuleInsertError.toUtf8(), kModuleInsertError.toUtf8()}));
        // The failed rows are still appended, so the list grows from 2 to 4.
        QCOMPARE(d.canvas->moduleList.size(), size_t(4));

        Diagram fresh;
        // A canvas reading the store sees only the first save: 2 modules and 1 wire.
        fresh.canvas->readModLineInfo();
        QCOMPARE(fresh.canvas->moduleList.size(), size_t(2));
        QCOMPARE(fresh.canvas->lineList.size(), size_t(1));
    }

    void sameModIdKeepsTheFirstRow() {
        Diagram d;
        // Both panels share ModID 7, so only one of them can be stored.
        d.addPanel(5, 7, {100, 100, 117, 230})->deviceName = "first";
        d.addPanel(16, 7, {500, 100, 120, 230})->deviceName = "second";
        d.canvas->creatDB();
        FakeDebugSink sink;
        d.canvas->saveModuleInfo();
        QCOMPARE(sink.lines(), (QList<QByteArray>{kModuleInserted, kModuleInsertError.toUtf8()}));
        Diagram fresh;
        fresh.canvas->readModuleInfoFromDB();
        QCOMPARE(fresh.canvas->moduleList.size(), size_t(1));
        // The first insert wins; the second fails and leaves the stored row untouched.
        QCOMPARE(fresh.canvas->moduleList[0].deviceName, QStringLiteral("first"));
    }

    void storedValuesThisCanvasNeverWrites() {
        Diagram d;
        d.canvas->creatDB();
        Liner bare;
        bare.LineID = "130105143022125";
        // A Liner with only an identifier set is stored with an empty point list.
        d.canvas->saveLineInfoToFile(bare);
        // Out-of-range numbers, flags other than 1, and NULL texts.
        storeExec("insert into LineTable values ('130105143022126', 1, 0, 5, -1, 258, 0, 0, 0, 0, "
                  "0, 0, 513, 2, '1:2')");
        storeExec("insert into DeviceModTable (ModID, lineNumOfNol6) values (9, 258)");
        d.canvas->readModLineInfo();
        QCOMPARE(d.canvas->lineList.size(), size_t(2));
        const Liner& stored = d.canvas->lineList[0];
        QVERIFY(stored.points.isEmpty());
        QCOMPARE(stored.LineID, QStringLiteral("130105143022125"));
        const Liner& odd = d.canvas->lineList[1];
        // 258 is read back as its low byte: 258 = 256 + 2 gives 2. Likewise 513 = 2·256 + 1 gives
        // 1.
        QCOMPARE(odd.LineNumOfNol6, quint8(2));
        QCOMPARE(odd.jportType, quint8(1));
        // Any nonzero flag, even 5 or -1, reads back as true.
        QVERIFY(odd.isDotPre && odd.isDotTail && odd.isShow);
        QCOMPARE(odd.points, QList<QPoint>{QPoint(1, 2)});
        QCOMPARE(d.canvas->moduleList.size(), size_t(1));
        const DevsmodInfo& row = d.canvas->moduleList[0];
        // Columns omitted from the insert take their defaults; text columns left NULL read back as
        // the text "(null)".
        QCOMPARE(row.txtFlag, 1); // the column's default
        QCOMPARE((QStringList{row.deviceName, row.labelTxt, row.DeviceInfo, row.headInfo}),
                 QStringList(4, "(null)"));

        // Applied to a panel: 258 is line 2, and the "(null)" link texts
        // change nothing.
        auto* panel = new CDeveModule(d.parent.get());
        d.canvas->setModuleInfoAbout(panel, row);
        // Applying the row truncates again: 258 gives line index 2.
        QCOMPARE(panel->dp_lineIndex(), quint8(2));
        // "(null)" parses to no links, so both getters return empty text.
        QCOMPARE(panel->getStrModinfo(), QString());
        QCOMPARE(panel->getStrHeadinfo(), QString());
    }

    void malformedPointListStopsTheRead() {
        Diagram d;
        d.canvas->creatDB();
        for (const char* points : {"1:1-2:2", "a:1", "3:3"}) {
            // The static counter is set to 0 only once and grows each pass. The three rows
            // therefore get identifiers ending 125, 126 and 127.
            static int n = 0;
            Liner w;
            w.LineID = QString::number(130105143022125ll + n++);
            d.canvas->saveLineInfoToFile(w);
            storeExec(QByteArray("update LineTable set linePters = '" + QByteArray(points) +
                                 "' where LineID = '" + w.LineID.toUtf8() + "'")
                          .constData());
        }
        // "a:1" is not a number pair, so reading throws at the second row and never reaches "3:3".
        QVERIFY_THROWS_EXCEPTION(EConvertError, d.canvas->readLineInfo());
        // Rows read before the throw stay in the list; the first row's "1:1-2:2" yields two
        // points.
        QCOMPARE(d.canvas->lineList.size(), size_t(1));
        QCOMPARE(d.canvas->lineList[0].points, (QList<QPoint>{{1, 1}, {2, 2}}));
        // The store was closed: the next operation works as usual.
        FakeDebugSink sink;
        // creatDB printing both messages shows the store was closed when the throw happened and
        // can be opened again.
        d.canvas->creatDB();
        QCOMPARE(sink.lines(), (QList<QByteArray>{kCreatedLine, kCreatedModule}));
    }

    void freshDirectoryAndNoParent() {
        CLineDrawer alone;
        FakeDebugSink sink;
        // Reading with no store file creates "iomLib" and leaves both lists empty.
        alone.readModLineInfo();
        QVERIFY(QFile::exists("iomLib"));
        QVERIFY(alone.moduleList.empty() && alone.lineList.empty());
        // No parent, no panels: the diagram is the wires alone.
        Liner w;
        w.LineID = "130105143022125";
        w.points = {{-3, 5}, {40, 5}};
        alone.lineList.push_back(w);
        // With no panels, saveModuleInfo writes and prints nothing. The sink then holds only
        // saveModLineInfo's messages.
        alone.saveModuleInfo();
        alone.saveModLineInfo();
        QCOMPARE(sink.lines(), (QList<QByteArray>{kCreatedLine, kCreatedModule, kLineInserted}));
        alone.readLineInfo();
        // readLineInfo appends to the list: the wire pushed by hand plus the one read back make 2.
        QCOMPARE(alone.lineList.size(), size_t(2));
        // A point left of the border is written at the border, so it reads back.
        QCOMPARE(alone.lineList[1].points, (QList<QPoint>{{0, 5}, {40, 5}}));
    }

    void tableNameMustBeAnIdentifier() {
        Diagram d;
        d.canvas->creatDB();
        // This name is not a plain identifier, so readLineInfo must refuse it rather than put it
        // into SQL.
        d.canvas->dp_lineTable = "LineTable where 1; drop table DeviceModTable";
        FakeDebugSink sink;
        d.canvas->readLineInfo();
        // The refusal is reported once, and nothing else is printed.
        QCOMPARE(sink.lines(), QList<QByteArray>{"table name is not a plain identifier: " +
                                                 d.canvas->dp_lineTable.toUtf8()});
        d.canvas->dp_lineTable = "LineTable";
        sink.clear();
        // With the name restored, the store works as usual: both tables are reported created.
        d.canvas->creatDB();
        QCOMPARE(sink.lines(), (QList<QByteArray>{kCreatedLine, kCreatedModule}));
    }
};

// Builds the application and runs each private slot in turn, calling init before each one and
// cleanup after.
QTEST_MAIN(TestLineDrawerStore)
#include "tst_linedrawerstore.moc"
