// The wire ends a module panel keeps: records, lamps, the two stored texts
// and their readers, and the list-box lines.
#include "platform/DebugOutput.h"
#include "wiring/DevePanel.h"

#include <QListWidget>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {
// Each identifier is 15 characters long, the only length addLineWithID accepts (see
// addLineRefusals).
const QString kId1 = "130105143022125";
const QString kId2 = "130105143022126";
const QString kId3 = "991231235959999";

// The tests use appID 153 for a head panel, which also keeps head records, and 16 for the six-port
// panel in listLines.
std::unique_ptr<CDeveModule> panel(int appID) {
    auto m = std::make_unique<CDeveModule>();
    m->resize(117, 230);
    m->appID = appID;
    m->layoutSmallLedDev();
    return m;
}

// Port indexes whose lamp is lit, in child order.
QList<int> litPorts(const CDeveModule& m) {
    QList<int> out;
    // Each lamp's tag is its port index, so the result lists ports in lamp child order.
    for (XLed* led : m.portLamps())
        if (led->dp_active()) out << led->tag();
    return out;
}

// A wire as the canvas records it at one end.
void wire(CDeveModule& m, int port, const QString& id, bool origin, int originTag, int endTag) {
    // The origin flag is set before addLineWithID and the tags after it; the quint8 casts keep
    // only the low 8 bits of each tag.
    m.portLinks[size_t(port)].isOrigin = origin;
    m.addLineWithID(port, id);
    m.portLinks[size_t(port)].originTag = quint8(originTag);
    m.portLinks[size_t(port)].endTag = quint8(endTag);
}
} // namespace

class TestPortLinks : public QObject {
    Q_OBJECT
private slots:
    void portTextIsWrittenAsStored() {
        auto m = panel(5);
        QCOMPARE(m->getStrModinfo(), QString());
        wire(*m, 1, kId1, true, 3, 7);
        // Fields in order: identifier, origin tag 3, end tag 7, port 1, port type 11, joined 1,
        // origin 1.
        QCOMPARE(m->getStrModinfo(), QString("130105143022125-3-7-1-11-1-1@"));
        wire(*m, 12, kId2, false, 260, 2); // tags keep their low 8 bits
        wire(*m, 2, kId3, false, 9, 0);
        // Records come out in port order (1, 2, 12), not in the order the wires were added; port
        // 12's origin tag 260 is written as 4.
        QCOMPARE(m->getStrModinfo(), QString("130105143022125-3-7-1-11-1-1@"
                                             "991231235959999-9-0-2-21-1-0@"
                                             "130105143022126-4-2-12-0-1-0@"));
        QCOMPARE(litPorts(*m), (QList<int>{1, 2, 12}));
    }

    // What one panel writes, a fresh panel of the same application reads back.
    void roundTrip() {
        auto a = panel(5);
        wire(*a, 0, kId1, false, 1, 2);
        wire(*a, 3, kId2, true, 2, 5);
        wire(*a, 19, kId3, true, 2, 6);
        // The parser writes debug text, so a silent sink is installed for the parse and the
        // previous one restored right after.
        platform::DebugSink previous = platform::setDebugSink([](const QByteArray&) {});
        auto b = panel(5);
        QVERIFY(b->parseModInfo(a->getStrModinfo()));
        platform::setDebugSink(previous);
        // Whole tables are compared, so every field must survive the write and read cycle.
        QCOMPARE(b->portLinks, a->portLinks);
        QCOMPARE(litPorts(*b), litPorts(*a));
        QCOMPARE(b->getStrModinfo(), a->getStrModinfo());
    }

    void parserWritesItsDebugLine() {
        QByteArrayList lines;
        platform::DebugSink previous =
            platform::setDebugSink([&](const QByteArray& t) { lines << t; });
        auto m = panel(5);
        const QString text = "130105143022125-3-7-1-11-1-1@130105143022126-3-7-4-0-1-0@";
        QVERIFY(m->parseModInfo(text));
        platform::setDebugSink(previous);
        // The parser writes two lines for this two-item text; only the first is checked, and it
        // repeats the whole input after a fixed prefix.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], "1 parseModInfo :   " + text.toUtf8());
    }

    // The reader does not clear the table first and leaves identifiers untrimmed.
    void parserKeepsOtherRecords() {
        auto m = panel(5);
        wire(*m, 4, kId1, true, 1, 2);
        // Blanks around the numbers are accepted and the leading blank stays part of the
        // identifier; the record lands at port 5 while port 4 keeps its wire.
        QVERIFY(m->parseModInfo(" 30105143022126- 9 -8- 5 -0-1-1@"));
        QCOMPARE(m->portLinks[4].LineID, kId1);
        QCOMPARE(m->portLinks[5].LineID, QString(" 30105143022126"));
        QCOMPARE(m->portLinks[5].originTag, quint8(9));
        QCOMPARE(m->portLinks[5].endTag, quint8(8));
        QVERIFY(m->portLinks[5].isOrigin);
        // Numbers as the class library reads them: "$" hex, sign.
        QVERIFY(m->parseModInfo(kId2 + "-$1F-+3-6-$15-1-0@"));
        QCOMPARE(m->portLinks[6].originTag, quint8(31));
        QCOMPARE(m->portLinks[6].endTag, quint8(3));
        QCOMPARE(m->portLinks[6].portType, quint8(21));
        QCOMPARE(litPorts(*m), (QList<int>{4, 5, 6}));
    }

    void shortTextsChangeNothing_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "                              ";
        QTest::newRow("22 after trimming") << "   1234567890-1-2-3-4-  ";
    }
    void shortTextsChangeNothing() {
        QFETCH(QString, text);
        // A head panel is used so both readers have a table to leave untouched.
        auto m = panel(153);
        // Both readers report success on these texts although they store nothing.
        QVERIFY(m->parseModInfo(text));
        QVERIFY(m->parseHeadInfo(text));
        for (const auto& r : m->portLinks)
            QCOMPARE(r, DevModInfo{});
        for (const auto& h : m->headTable)
            QCOMPARE(h, HAccesHeadInfo{});
        QVERIFY(litPorts(*m).isEmpty());
    }

    // A bad item stops the reader; the items before it stay applied, none
    // after it is read, and nothing is thrown.
    void malformedItems_data() {
        QTest::addColumn<QString>("bad");
        // Five failures: a letter as a tag, a word as port, a missing seventh field, an item with
        // no fields and a value one past the 32-bit range.
        QTest::newRow("letters") << "130105143022126-3-x-4-0-1-0@";
        QTest::newRow("port not a number") << "130105143022126-3-7-four-0-1-0@";
        QTest::newRow("six fields") << "130105143022126-3-7-4-0-1@";
        QTest::newRow("empty item") << "@";
        QTest::newRow("beyond 32 bits") << "130105143022126-3-7-4-0-1-4294967296@";
    }
    void malformedItems() {
        QFETCH(QString, bad);
        platform::DebugSink previous = platform::setDebugSink([](const QByteArray&) {});
        auto m = panel(5);
        const QString good = "130105143022125-3-7-1-11-1-1@";
        const QString after = "130105143022127-3-7-6-0-1-1@";
        // The reader reports failure; the good item at port 1 is applied, while the bad item's
        // port 4 and the following item's port 6 stay untouched.
        QVERIFY(!m->parseModInfo(good + bad + after));
        platform::setDebugSink(previous);
        QCOMPARE(m->portLinks[1].LineID, kId1);
        QVERIFY(m->portLinks[1].joined);
        QCOMPARE(m->portLinks[4], DevModInfo{});
        QCOMPARE(m->portLinks[6], DevModInfo{});
        QCOMPARE(litPorts(*m), QList<int>{1});
    }

    // Items naming a port or line outside the tables are skipped.
    void outOfRangeItemsAreSkipped() {
        platform::DebugSink previous = platform::setDebugSink([](const QByteArray&) {});
        auto m = panel(5);
        // Ports 24 and 99 lie outside the port table and are skipped without failing the reader;
        // port 2's item is still applied.
        QVERIFY(m->parseModInfo("130105143022125-3-7-24-0-1-1@130105143022125-3-7-99-0-1-1@"
                                "130105143022126-3-7-2-21-1-1@"));
        platform::setDebugSink(previous);
        QCOMPARE(m->portLinks[2].LineID, kId2);
        QCOMPARE(litPorts(*m), QList<int>{2});

        auto h = panel(153);
        QVERIFY(h->parseHeadInfo("130105143022125-4-11-1-1@130105143022126-3-11-1-0@"));
        QCOMPARE(h->headTable[3].LineID, kId2);
        for (int k = 0; k < 3; ++k)
            QCOMPARE(h->headTable[size_t(k)], HAccesHeadInfo{});
        // A selector line outside the table leaves the head records alone.
        h->headTable = {};
        h->addItems();
        h->setLineNum(7);
        h->addLineWithID(1, kId1);
        for (const auto& r : h->headTable)
            QCOMPARE(r, HAccesHeadInfo{});
    }

    void addLineRefusals_data() {
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("id");
        // Ports outside 0 to 23 and identifiers not exactly 15 characters long are refused before
        // any record or lamp changes.
        QTest::newRow("port 24") << 24 << kId1;
        QTest::newRow("port -1") << -1 << kId1;
        QTest::newRow("14 characters") << 3 << kId1.left(14);
        QTest::newRow("16 characters") << 3 << kId1 + "0";
    }
    void addLineRefusals() {
        QFETCH(int, port);
        QFETCH(QString, id);
        auto m = panel(5);
        m->addLineWithID(port, id);
        for (const auto& r : m->portLinks)
            QCOMPARE(r, DevModInfo{});
        QVERIFY(litPorts(*m).isEmpty());
    }

    void addLineStoresOnce() {
        auto m = panel(5);
        m->addLineWithID(3, kId1);
        // A wire added directly gets port type 21, joined and the identifier, with no tags and no
        // origin flag.
        DevModInfo expected;
        expected.portNo = 3;
        expected.portType = 21;
        expected.joined = true;
        expected.LineID = kId1;
        QCOMPARE(m->portLinks[3], expected);
        QCOMPARE(litPorts(*m), QList<int>{3});
        // A joined port of a plain panel keeps its wire.
        m->addLineWithID(3, kId2);
        QCOMPARE(m->portLinks[3], expected);
        // 15 characters with blanks are stored, but do not make a complete link.
        m->addLineWithID(5, " 1234567890123 ");
        QVERIFY(m->portLinks[5].joined);
        // A port counts as joined only with a complete identifier; port 5 is flagged joined but
        // its text holds blanks, and ports outside the table report false.
        QVERIFY(!m->isPortHasJoined(5));
        QVERIFY(m->isPortHasJoined(3));
        QVERIFY(!m->isPortHasJoined(24));
        QVERIFY(!m->isPortHasJoined(-1));
    }

    // A head panel replaces its port 1 wire and copies it to the selected line.
    void headPanel() {
        auto h = panel(153);
        h->addItems();
        h->setLineNum(2);
        h->portLinks[1].isOrigin = true;
        h->addLineWithID(1, kId1);
        QCOMPARE(h->headTable[2].LineID, kId1);
        QCOMPARE(h->headTable[2].lineNo, 2);
        QCOMPARE(h->headTable[2].portType, quint8(11));
        QVERIFY(h->headTable[2].joined);
        QVERIFY(h->headTable[2].isOrigin);
        h->addLineWithID(1, kId2);
        QCOMPARE(h->portLinks[1].LineID, kId2);
        QCOMPARE(h->headTable[2].LineID, kId2);
        // A refused identifier still unjoins the port and copies that to the line.
        h->setLineNum(0);
        h->addLineWithID(1, "short");
        QVERIFY(!h->portLinks[1].joined);
        QVERIFY(!h->headTable[0].joined);
        QCOMPARE(h->headTable[0].LineID, kId2);
        QCOMPARE(h->getStrHeadinfo(), QString("130105143022126-2-11-1-1@"));

        // Head records alone decide whether a head panel has a link.
        QVERIFY(h->isModhasLined());
        h->headTable[2].joined = false;
        h->portLinks[4].joined = true;
        // A joined port record does not count for a head panel once no head record is joined.
        QVERIFY(!h->isModhasLined());

        auto fresh = panel(153);
        h->headTable[2].joined = true;
        h->headTable[3] = {false, true, 3, 11, kId3};
        QVERIFY(fresh->parseHeadInfo(h->getStrHeadinfo()));
        QCOMPARE(fresh->headTable[2], h->headTable[2]);
        QCOMPARE(fresh->headTable[3], h->headTable[3]);
        QCOMPARE(litPorts(*fresh), QList<int>{1});
        // A head item with four fields instead of five makes the reader fail.
        QVERIFY(!fresh->parseHeadInfo(kId1 + "-1-11-1@"));
    }

    void deleteLineExactMatch() {
        auto m = panel(5);
        const QString mixed = "AbCdEf143022125";
        wire(*m, 1, mixed, true, 3, 7);
        wire(*m, 4, kId2, false, 3, 7);
        // Removal needs an exact match of the whole identifier; a trailing blank or another letter
        // case leaves the record in place.
        m->deleteLine(mixed + " ");
        m->deleteLine(mixed.toUpper());
        m->deleteLine(mixed.toLower());
        QCOMPARE(m->portLinks[1].LineID, mixed);
        m->deleteLine(mixed);
        // Only the matching record is cleared, back to its default state, and its lamp goes out.
        QCOMPARE(m->portLinks[1], DevModInfo{});
        QCOMPARE(m->portLinks[4].LineID, kId2);
        QCOMPARE(litPorts(*m), QList<int>{4});
    }

    void unlightKeepsIdentifiers() {
        auto m = panel(5);
        wire(*m, 1, kId1, true, 3, 7);
        wire(*m, 4, kId2, false, 3, 7);
        // The index is the tag at the far end: port 1 is the origin, so its end tag 7; port 4 is
        // an end, so its origin tag 3; port 24 gives −1.
        QCOMPARE(m->contrlCenterindex(1), 7);
        QCOMPARE(m->contrlCenterindex(4), 3);
        QCOMPARE(m->contrlCenterindex(24), -1);
        m->unLightedModDev();
        // Unlighting unjoins every port, so the written text is empty although the identifiers
        // stay.
        QCOMPARE(m->getStrModinfo(), QString());
        QVERIFY(litPorts(*m).isEmpty());
        QCOMPARE(m->portLinks[1].LineID, kId1);
        QVERIFY(!m->isModhasLined());
    }

    void listLines() {
        auto m = panel(16); // six ports
        wire(*m, 0, kId1, true, 3, 7);
        m->portLinks[2].joined = true; // joined, but no identifier
        m->portLinks[2].LineID = "123";
        const QString b4(4, ' '), b6(6, ' '), b8(8, ' '), b9(9, ' ');
        // A line shows the port as two hex digits, the join state, the role and "ID:" with the
        // identifier, or a padded NULL when no complete identifier is stored, as for "123".
        QCOMPARE(m->getsigLineInfo(0),
                 "00" + b4 + b6 + "Joined" + b9 + "OrignDev" + b8 + "ID:130105143022125");
        QCOMPARE(m->getsigLineInfo(2),
                 "02" + b4 + b6 + "unJoined" + b9 + "EndDev" + b8 + "   NULL      ");
        m->portLinks[10].isOrigin = true;
        QCOMPARE(m->getsigLineInfo(10),
                 "0A" + b4 + b6 + "unJoined" + b9 + "OrignDev" + b8 + "   NULL      ");
        QVERIFY(!m->isPortHasJoined(2));
        // The panel counts as linked through port 0 alone, even though port 2's record lacks a
        // complete identifier.
        QVERIFY(m->isModhasLined());

        QListWidget list;
        m->showDevInfo_toListbox(&list);
        // A null list is accepted and adds nothing, so the count stays at one line per port.
        m->showDevInfo_toListbox(nullptr);
        QCOMPARE(list.count(), 6);
        QCOMPARE(list.item(5)->text(), m->getsigLineInfo(5));
        // No selection: nothing changes.
        list.setCurrentRow(-1);
        list.item(1)->setText("kept");
        m->deleteDevInfo_fromListbox(&list);
        QCOMPARE(list.item(1)->text(), QString("kept"));
        QVERIFY(m->portLinks[0].joined);
        // The selected record is cleared and its lamp goes out; the panel
        // asks for the wire to go at its other end too.
        QSignalSpy asked(m.get(), &CDeveModule::onLineDeleteRequest);
        list.setCurrentRow(0);
        m->deleteDevInfo_fromListbox(&list);
        QCOMPARE(m->portLinks[0], DevModInfo{});
        // The selected line and its neighbour are rewritten from the records, so the text set to
        // "kept" earlier is replaced.
        QCOMPARE(list.item(0)->text(), m->getsigLineInfo(0));
        QCOMPARE(list.item(1)->text(), m->getsigLineInfo(1));
        QVERIFY(litPorts(*m).isEmpty());
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).at(1).toString(), kId1);
        // A record that is joined without a wire's identifier is cleared here alone.
        list.setCurrentRow(2);
        m->deleteDevInfo_fromListbox(&list);
        QCOMPARE(m->portLinks[2], DevModInfo{});
        // No request is sent for a record without a complete identifier, so the count stays at
        // one.
        QCOMPARE(asked.size(), 1);
    }
};

QTEST_MAIN(TestPortLinks)
#include "tst_portlinks.moc"
