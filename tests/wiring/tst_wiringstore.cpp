// The wiring store on plain rows: statement and schema texts, the point-list
// text, the insert and read cycles with their diagnostics, the one-transaction
// save of a whole diagram (also across a crash) and the table-name check.
#include "platform/DebugOutput.h"
#include "platform/StrConvert.h"
#include "wiring/PageCipher.h"
#include "wiring/WiringStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace wiringstore;

namespace {

// The column parts of the two tables' statements, as the store writes them
// and as the engine keeps them.
constexpr char kLineColumns[] = "[LineID] VARCHAR(16) DEFAULT NULL UNIQUE NOT NULL PRIMARY KEY,"
                                "[Linewidth] INTEGER DEFAULT 1 NULL,"
                                "[LineColor] INTEGER DEFAULT 0 NULL,"
                                "[isDotPre] BOOLEAN DEFAULT false NULL,"
                                "[isDotTail] bOOLEAN DEFAULT false NULL,"
                                "[LineNumOfNol6] INTEGER DEFAULT 1 NULL,"
                                "[fromAppID] INTEGER DEFAULT 80  NULL,"
                                "[fModID] INTEGER  NULL,"
                                "[fportindex] INTEGER DEFAULT 0 NULL,"
                                "[toAppID] INTEGER DEFAULT 0 NULL,"
                                "[tModID] INTEGER DEFAULT 0 NULL,"
                                "[jportindex] INTEGER DEFAULT 1 NULL,"
                                "[jportType] INTEGER DEFAULT 2 NULL,"
                                "[isShow] BOOLEAN DEFAULT true NULL,"
                                "[linePters] TEXT DEFAULT NULL NULL )";
// Blanks inside these texts, such as the two before NULL in fromAppID, are part of the expected
// statements, which are compared byte for byte.
constexpr char kModuleColumns[] = "[ModID] INTEGER DEFAULT 0 UNIQUE NOT NULL PRIMARY KEY,"
                                  "[modLx] INTEGER DEFAULT 0 NULL,"
                                  "[modLy] INTEGER DEFAULT 0 NULL,"
                                  "[modWidth] INTEGER DEFAULT 0 NULL,"
                                  "[modHeight] INTEGER DEFAULT 0 NULL,"
                                  "[appID] INTEGER DEFAULT 0 NULL,"
                                  "[deviceID] INTEGER DEFAULT 0 NULL,"
                                  "[lineNumOfNol6] INTEGER DEFAULT 0 NULL,"
                                  "[txtFlag] INTEGER DEFAULT 1 NULL,"
                                  "[deviceName] VARCHAR(20) DEFAULT NULL NULL,"
                                  "[labelTxt] nvARCHAR(20) DEFAULT NULL NULL,"
                                  "[DeviceInfo] TEXT DEFAULT NULL NULL,"
                                  "[headInfo] TEXT DEFAULT NULL NULL )";

// Thirteen values in the module table's column order: position and size, appID 153, device, line
// count and text flag, then name, label, a one-item port text and an empty head text.
SqlRow moduleRow(int modId, const QString& name = QStringLiteral("Mod")) {
    return {modId,
            10,
            20,
            120,
            80,
            153,
            0x1234,
            2,
            1,
            name,
            QStringLiteral("label"),
            QStringLiteral("130105143022125-3-7-1-11-1-1@"),
            QString()};
}

// Fifteen values in the line table's column order, ending with the point-list text of a two-point
// wire by default.
SqlRow lineRow(const QString& id, const QString& points = QStringLiteral("12:40-80:40")) {
    return {id, 1, 0x00FF00, 0, 1, 2, 153, 1, 3, 5, 2, 4, 11, 1, points};
}

// One read-back module row: its first nine columns as integers and the last four as texts.
struct ReadModule {
    QList<int> ints;
    QStringList texts;
};

// Rows come back in the order the store returns them, each split into integer columns 0 to 8 and
// text columns 9 to 12.
QList<ReadModule> readModules(const QString& table = QStringLiteral("DeviceModTable")) {
    QList<ReadModule> rows;
    readTable(table, [&](const RowView& row) {
        ReadModule m;
        for (int c = 0; c < 9; ++c)
            m.ints << row.integer(c);
        for (int c = 9; c < 13; ++c)
            m.texts << row.text(c);
        rows << m;
    });
    return rows;
}

// Column 0 of the line table is LineID, so this lists the identifiers of all stored wires.
QStringList readLineIds(const QString& table = QStringLiteral("LineTable")) {
    QStringList ids;
    readTable(table, [&](const RowView& row) { ids << row.text(0); });
    return ids;
}

} // namespace

class TestWiringStore : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Each test runs in its own temporary directory made current, so the relative store path lands
    // there and no test sees another's file.
    QString oldCwd_;
    // Every text the store writes to the debug sink is collected here, so tests can compare its
    // diagnostics exactly.
    QStringList texts_;
    // The sink in place before the test, restored in cleanup.
    platform::DebugSink oldSink_;

    // The texts written since the last call.
    QStringList takeTexts() { return std::exchange(texts_, {}); }

private slots:
    void init() {
        // Both settings variables are unset here, so every test starts from the default passphrase
        // and path.
        oldCwd_ = QDir::currentPath();
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        QVERIFY(QDir::setCurrent(dir_->path()));
        qunsetenv(kPassphraseVariable);
        qunsetenv(kPathVariable);
        oldSink_ = platform::setDebugSink([this](const QByteArray& t) { texts_ << QString(t); });
    }

    // Runs after each test and undoes init in reverse order: sink, collected texts, working
    // directory, then the directory itself.
    void cleanup() {
        platform::setDebugSink(oldSink_);
        texts_.clear();
        QDir::setCurrent(oldCwd_);
        dir_.reset();
    }

    void statementTexts() {
        // The doubled blank after "exists" and the trailing blank are part of the expected text.
        QCOMPARE(dropTableSql("LineTable"), QByteArray("drop table if exists  LineTable "));
        QCOMPARE(dropTableSql("DeviceModTable"),
                 QByteArray("drop table if exists  DeviceModTable "));
        QCOMPARE(createLineTableSql("LineTable"),
                 QByteArray("CREATE TABLE  LineTable ( ") + kLineColumns);
        QCOMPARE(createModuleTableSql("DeviceModTable"),
                 QByteArray("CREATE TABLE  DeviceModTable  ( ") + kModuleColumns);
        QCOMPARE(insertModuleSql("DeviceModTable"),
                 QByteArray("insert into DeviceModTable ( ModID,modLx,modLy,modWidth,modHeight,"
                            "appID,deviceID,lineNumOfNol6,txtFlag,deviceName,labelTxt,DeviceInfo,"
                            "headInfo ) values(?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        QCOMPARE(insertLineSql("LineTable"),
                 QByteArray("insert into LineTable ( LineID,Linewidth,LineColor,isDotPre,"
                            "isDotTail,LineNumOfNol6,fromAppID,fModID,fportindex,toAppID,tModID,"
                            "jportindex,jportType,isShow,linePters) "
                            "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        QCOMPARE(selectAllSql("LineTable"), QByteArray("select * from LineTable"));
    }

    void settings() {
        // With the variables unset the built-in defaults apply; once set, their values are
        // returned as given.
        QCOMPARE(storePassphrase(), QByteArray("quarterpin527"));
        QCOMPARE(storePath(), QStringLiteral("iomLib"));
        qputenv(kPassphraseVariable, "other secret");
        qputenv(kPathVariable, "sub/store.db");
        QCOMPARE(storePassphrase(), QByteArray("other secret"));
        QCOMPARE(storePath(), QStringLiteral("sub/store.db"));
    }

    void plainIdentifiers_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        // Only ASCII letters, digits and underscores pass, and the first character must not be a
        // digit.
        QTest::newRow("default wires") << "LineTable" << true;
        QTest::newRow("default modules") << "DeviceModTable" << true;
        QTest::newRow("underscore and digits") << "_t2_x9" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("leading digit") << "2tab" << false;
        QTest::newRow("blank") << "Line Table" << false;
        QTest::newRow("statement") << "t; drop table LineTable" << false;
        QTest::newRow("quote") << "t\"" << false;
        QTest::newRow("bracket") << "[t]" << false;
        QTest::newRow("non-ASCII letter") << QString::fromUtf8("Tab\u00e9") << false;
    }

    void plainIdentifiers() {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(isPlainIdentifier(name), plain);
    }

    void refusedTableNameRunsNothing() {
        createTables("LineTable", "DeviceModTable");
        QVERIFY(insertLine("LineTable", lineRow("130105143022125")));
        takeTexts();
        const QString evil = "LineTable; drop table LineTable";
        // The refused name runs no statement, and createTables writes no creation text for the
        // module table either.
        createTables(evil, "DeviceModTable");
        QVERIFY(!insertLine(evil, lineRow("130105143022126")));
        QCOMPARE(readLineIds(evil), QStringList());
        // The three calls write three identical refusal texts and nothing else.
        QCOMPARE(takeTexts(), QStringList(3, "table name is not a plain identifier: " + evil));
        // The statement hidden in the name never ran, so the earlier row is still there.
        QCOMPARE(readLineIds(), QStringList{"130105143022125"});
    }

    void pointListText_data() {
        QTest::addColumn<QList<QPoint>>("points");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QPoint>>("readBack");
        QTest::newRow("none") << QList<QPoint>{} << "" << QList<QPoint>{};
        QTest::newRow("one") << QList<QPoint>{{5, 7}} << "5:7" << QList<QPoint>{{5, 7}};
        QTest::newRow("three") << QList<QPoint>{{12, 40}, {80, 40}, {80, 95}} << "12:40-80:40-80:95"
                               << QList<QPoint>{{12, 40}, {80, 40}, {80, 95}};
        // Negative coordinates are written as 0, and that text reads back as 0.
        QTest::newRow("below zero clamps")
            << QList<QPoint>{{-2, 40}, {5, -3}} << "0:40-5:0" << QList<QPoint>{{0, 40}, {5, 0}};
    }

    void pointListText() {
        QFETCH(QList<QPoint>, points);
        QFETCH(QString, text);
        QFETCH(QList<QPoint>, readBack);
        // Each row checks both directions: the text written for the points and the points read
        // back from that text.
        QCOMPARE(wiringstore::pointListText(points), text);
        QCOMPARE(wiringstore::fetchPoints(text), readBack);
    }

    void fetchPoints_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QPoint>>("points");
        QTest::addColumn<bool>("raises");
        QTest::newRow("empty") << "" << QList<QPoint>{} << false;
        QTest::newRow("one") << "5:7" << QList<QPoint>{{5, 7}} << false;
        // Blanks and control characters around numbers are trimmed, empty or colon-less elements
        // are skipped, and '-' always separates elements.
        QTest::newRow("blanks") << " 5 : 7 " << QList<QPoint>{{5, 7}} << false;
        QTest::newRow("trailing separator") << "5:7-" << QList<QPoint>{{5, 7}} << false;
        QTest::newRow("empty element skipped")
            << "5:7--9:1" << QList<QPoint>{{5, 7}, {9, 1}} << false;
        QTest::newRow("no colon skipped")
            << "5:7-junk-9:1" << QList<QPoint>{{5, 7}, {9, 1}} << false;
        QTest::newRow("control characters trimmed") << "\t5\x01:\x02"
                                                       "7\r\n"
                                                    << QList<QPoint>{{5, 7}} << false;
        // The minus sign splits off an empty element, which is skipped, so 2:40 remains.
        QTest::newRow("leading minus reads as separator")
            << "-2:40" << QList<QPoint>{{2, 40}} << false;
        // "$10" reads as 16 and "0x1f" as 31.
        QTest::newRow("hex") << "$10:0x1f" << QList<QPoint>{{16, 31}} << false;
        QTest::newRow("letter") << "a:1" << QList<QPoint>{} << true;
        // The minus splits the text into "5:" and "3"; "3" has no colon, but "5:" has an empty y
        // and raises.
        QTest::newRow("negative y splits") << "5:-3" << QList<QPoint>{} << true;
        QTest::newRow("second colon") << "5:7:8" << QList<QPoint>{} << true;
        // 2147483648 is one past the largest int, so the conversion raises.
        QTest::newRow("too large") << "2147483648:1" << QList<QPoint>{} << true;
        QTest::newRow("empty x") << ":1" << QList<QPoint>{} << true;
    }

    void fetchPoints() {
        QFETCH(QString, text);
        QFETCH(QList<QPoint>, points);
        QFETCH(bool, raises);
        // Failing rows must throw EConvertError; the others must return exactly the listed points.
        if (raises)
            QVERIFY_THROWS_EXCEPTION(EConvertError, wiringstore::fetchPoints(text));
        else
            QCOMPARE(wiringstore::fetchPoints(text), points);
    }

    void schemaTextsAreKeptExactly() {
        createTables("LineTable", "DeviceModTable");
        // createTables writes one success text per table, the line table first.
        QCOMPARE(takeTexts(), (QStringList{"process to created line table sucessfull",
                                           "process to created devicemode table sucessfull"}));
        QStringList schema;
        // Column 0 of sqlite_schema holds the object type and column 4 its creating statement.
        readTable("sqlite_schema", [&](const RowView& row) {
            if (row.text(0) == "table") schema << row.text(4);
        });
        // The engine keeps the text as given, with the blanks after the first
        // two keywords folded into one.
        QCOMPARE(schema,
                 (QStringList{QString("CREATE TABLE LineTable ( ") + kLineColumns,
                              QString("CREATE TABLE DeviceModTable  ( ") + kModuleColumns}));
    }

    void fileIsKeyedWithThePassphraseSetting() {
        const std::vector<SqlRow> modules{moduleRow(1), moduleRow(2)};
        // Saving creates the file under the default passphrase, since init unset the variable.
        QVERIFY(saveDiagram("LineTable", "DeviceModTable", modules, {}));
        QFile file("iomLib");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("SQLite format 3"));
        file.close();
        // Neither the engine alone nor another passphrase reads it.
        sqlite3* plain = nullptr;
        QCOMPARE(sqlite3_open("iomLib", &plain), SQLITE_OK);
        // Without the key the first page is unreadable, so the engine reports the file as not a
        // database.
        QCOMPARE(sqlite3_exec(plain, "select * from sqlite_schema", nullptr, nullptr, nullptr),
                 SQLITE_NOTADB);
        sqlite3_close(plain);
        qputenv(kPassphraseVariable, "another passphrase");
        takeTexts();
        // Under another passphrase the read finds no rows and writes no diagnostic text.
        QCOMPARE(readModules().size(), 0);
        QCOMPARE(takeTexts(), QStringList());

        // Rekeyed to the passphrase now set, the same rows read back.
        qunsetenv(kPassphraseVariable);
        {
            // The connection opens with the default passphrase, since the variable is unset again,
            // and is closed at the end of the block.
            StoreConnection connection;
            QVERIFY(connection.isOpen());
            QCOMPARE(wiringdb::rekey(connection.handle(), "another passphrase", -1), SQLITE_OK);
        }
        // The default passphrase no longer reads the rekeyed file.
        QCOMPARE(readModules().size(), 0);
        qputenv(kPassphraseVariable, "another passphrase");
        QCOMPARE(readModules().size(), 2);
        // An empty passphrase is a plain file, which the engine reads alone.
        {
            StoreConnection connection;
            // Rekeying with an empty passphrase of length 0 stores the pages unenciphered.
            QCOMPARE(wiringdb::rekey(connection.handle(), "", 0), SQLITE_OK);
        }
        qputenv(kPassphraseVariable, "");
        QCOMPARE(readModules().size(), 2);
        QCOMPARE(sqlite3_open("iomLib", &plain), SQLITE_OK);
        QCOMPARE(sqlite3_exec(plain, "select * from DeviceModTable", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(plain);
    }

    void freshDirectoryReadsNothing() {
        // Reading from a fresh directory creates an empty store file and finds no rows, without
        // any diagnostic text.
        QVERIFY(!QFile::exists("iomLib"));
        QCOMPARE(readModules().size(), 0);
        QCOMPARE(readLineIds().size(), 0);
        QVERIFY(QFile::exists("iomLib"));
        QCOMPARE(takeTexts(), QStringList());
    }

    void pathFromTheSetting() {
        qputenv(kPathVariable, "elsewhere.db");
        createTables("LineTable", "DeviceModTable");
        QVERIFY(QFile::exists("elsewhere.db"));
        QVERIFY(!QFile::exists("iomLib"));
        // The directory does not exist, so the file cannot be created and only the open failure
        // text is written.
        qputenv(kPathVariable, "no/such/dir/store");
        takeTexts();
        createTables("LineTable", "DeviceModTable");
        QCOMPARE(takeTexts(), QStringList{"Can't open or create database:"});
    }

    void insertsAndReadsRows() {
        createTables("LineTable", "DeviceModTable");
        takeTexts();
        QVERIFY(insertModule("DeviceModTable", moduleRow(1)));
        // A name longer than its declared 20 characters is kept whole.
        QVERIFY(insertModule("DeviceModTable", moduleRow(2, "A name of 25 characters!!")));
        QVERIFY(insertLine("LineTable", lineRow("130105143022125")));
        QVERIFY(insertLine("LineTable", lineRow("130105143022126", "")));
        // Each successful insert writes one text, module inserts and line inserts with different
        // wording.
        QCOMPARE(takeTexts(), (QStringList{"insert to modDevtable sucessfully--------------",
                                           "insert to modDevtable sucessfully--------------",
                                           "insert to table sucessfully--------------",
                                           "insert to table sucessfully--------------"}));
        const QList<ReadModule> modules = readModules();
        QCOMPARE(modules.size(), 2);
        // The integers come back in column order, with 0x1234 as the device ID.
        QCOMPARE(modules[0].ints, (QList<int>{1, 10, 20, 120, 80, 153, 0x1234, 2, 1}));
        QCOMPARE(modules[0].texts,
                 (QStringList{"Mod", "label", "130105143022125-3-7-1-11-1-1@", ""}));
        QCOMPARE(modules[1].texts[0], QStringLiteral("A name of 25 characters!!"));
        QStringList points;
        readTable("LineTable", [&](const RowView& row) { points << row.text(14); });
        // A wire stored with an empty point list reads back as an empty text.
        QCOMPARE(points, (QStringList{"12:40-80:40", ""}));
        QCOMPARE(takeTexts(), QStringList());
    }

    void failedInsertsWriteTheirTexts() {
        createTables("LineTable", "DeviceModTable");
        QVERIFY(insertModule("DeviceModTable", moduleRow(1, "first")));
        takeTexts();
        // The same ModID again: the first row stays.
        QVERIFY(!insertModule("DeviceModTable", moduleRow(1, "second")));
        // The table does not exist, so the insert fails to prepare.
        QVERIFY(!insertLine("Missing", lineRow("130105143022125")));
        // Each error text ends with the statement that failed.
        QCOMPARE(takeTexts(),
                 (QStringList{"insert to modDevtable error: " + insertModuleSql("DeviceModTable"),
                              "insert to table error: " + insertLineSql("Missing")}));
        const QList<ReadModule> modules = readModules();
        QCOMPARE(modules.size(), 1);
        QCOMPARE(modules[0].texts[0], QStringLiteral("first"));
    }

    void nullTextReadsAsNullWord() {
        createTables("LineTable", "DeviceModTable");
        {
            StoreConnection connection;
            QVERIFY(connection.isOpen());
            // Only ModID is given, so every other column takes its declared default.
            QCOMPARE(sqlite3_exec(connection.handle(),
                                  "insert into DeviceModTable (ModID) values (7)", nullptr, nullptr,
                                  nullptr),
                     SQLITE_OK);
        }
        const QList<ReadModule> modules = readModules();
        QCOMPARE(modules.size(), 1);
        // The schema defaults come back: 0 for most integers, 1 for txtFlag.
        QCOMPARE(modules[0].ints, (QList<int>{7, 0, 0, 0, 0, 0, 0, 0, 1}));
        // NULL text columns read back as the word "(null)", not as empty texts.
        QCOMPARE(modules[0].texts, QStringList(4, "(null)"));
    }

    void exceptionFromARowClosesTheDatabase() {
        createTables("LineTable", "DeviceModTable");
        // The first row's point list "a:1" makes fetchPoints throw.
        QVERIFY(insertLine("LineTable", lineRow("130105143022125", "a:1")));
        QVERIFY(insertLine("LineTable", lineRow("130105143022126")));
        int seen = 0;
        QVERIFY_THROWS_EXCEPTION(EConvertError, readTable("LineTable", [&](const RowView& row) {
                                     ++seen;
                                     wiringstore::fetchPoints(row.text(14));
                                 }));
        // The exception leaves readTable after the first row, so the second row is never passed
        // on.
        QCOMPARE(seen, 1);
        // Nothing is left open or locked: a new writer gets through at once.
        StoreConnection other;
        QVERIFY(other.isOpen());
        // BEGIN EXCLUSIVE succeeds only if no other connection still holds a lock on the file.
        QCOMPARE(sqlite3_exec(other.handle(), "BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr, nullptr),
                 SQLITE_OK);
    }

    void saveDiagramReplacesTheTables() {
        createTables("LineTable", "DeviceModTable");
        // Module 9 exists before the save and is gone afterwards.
        QVERIFY(insertModule("DeviceModTable", moduleRow(9)));
        takeTexts();
        const std::vector<SqlRow> modules{moduleRow(1), moduleRow(2)};
        const std::vector<SqlRow> lines{lineRow("130105143022125")};
        QVERIFY(saveDiagram("LineTable", "DeviceModTable", modules, lines));
        // The save drops and recreates both tables, then inserts the modules and the lines, in
        // that order.
        QCOMPARE(takeTexts(), (QStringList{"process to created line table sucessfull",
                                           "process to created devicemode table sucessfull",
                                           "insert to modDevtable sucessfully--------------",
                                           "insert to modDevtable sucessfully--------------",
                                           "insert to table sucessfully--------------"}));
        QCOMPARE(readModules().size(), 2);
        // Only the saved diagram remains: two modules and one wire.
        QCOMPARE(readLineIds(), QStringList{"130105143022125"});
    }

    void failedInsertKeepsTheEarlierDiagram() {
        const std::vector<SqlRow> before{moduleRow(1, "old")};
        QVERIFY(saveDiagram("LineTable", "DeviceModTable", before,
                            std::vector<SqlRow>{lineRow("130105143022125")}));
        takeTexts();
        // The second module repeats a ModID: every row still reports, then
        // the whole save is undone.
        const std::vector<SqlRow> modules{moduleRow(2), moduleRow(2), moduleRow(3)};
        const std::vector<SqlRow> lines{lineRow("130105143022999")};
        // The save reports failure because one insert failed.
        QVERIFY(!saveDiagram("LineTable", "DeviceModTable", modules, lines));
        QCOMPARE(takeTexts(),
                 (QStringList{"process to created line table sucessfull",
                              "process to created devicemode table sucessfull",
                              "insert to modDevtable sucessfully--------------",
                              "insert to modDevtable error: " + insertModuleSql("DeviceModTable"),
                              "insert to modDevtable sucessfully--------------",
                              "insert to table sucessfully--------------",
                              "save of the diagram rolled back, the stored one is kept"}));
        const QList<ReadModule> kept = readModules();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept[0].texts[0], QStringLiteral("old"));
        // The rollback restores the whole earlier diagram, including its wire.
        QCOMPARE(readLineIds(), QStringList{"130105143022125"});
    }

    void saveUnderAnotherKeyChangesNothing() {
        QVERIFY(saveDiagram("LineTable", "DeviceModTable", std::vector<SqlRow>{moduleRow(1)},
                            std::vector<SqlRow>{lineRow("130105143022125")}));
        QFile file("iomLib");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytesBefore = file.readAll();
        file.close();
        // Under another passphrase the existing file cannot be read, so the drop fails and every
        // insert after it fails too.
        qputenv(kPassphraseVariable, "another passphrase");
        takeTexts();
        QVERIFY(!saveDiagram("LineTable", "DeviceModTable", std::vector<SqlRow>{moduleRow(2)},
                             std::vector<SqlRow>{lineRow("130105143022126")}));
        QCOMPARE(takeTexts(),
                 (QStringList{"process to drop table line eror",
                              "insert to modDevtable error: " + insertModuleSql("DeviceModTable"),
                              "insert to table error: " + insertLineSql("LineTable"),
                              "save of the diagram rolled back, the stored one is kept"}));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The failed save leaves the file unchanged byte for byte.
        QCOMPARE(file.readAll(), bytesBefore);
    }

    void crashDuringSaveKeepsTheEarlierDiagram() {
        // Rows big enough that the engine writes changed pages to the file
        // before the end of the transaction, so the crash leaves a hot journal.
        const QString big(100000, u'x');
        // The earlier diagram holds five modules named old1 to old5 and one wire.
        std::vector<SqlRow> before;
        for (int i = 1; i <= 5; ++i)
            before.push_back(moduleRow(i, QStringLiteral("old%1").arg(i)));
        QVERIFY(saveDiagram("LineTable", "DeviceModTable", before,
                            std::vector<SqlRow>{lineRow("130105143022125")}));
        QFile file("iomLib");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytesBefore = file.readAll();
        file.close();

        std::vector<SqlRow> modules;
        // Sixty modules with IDs 101 to 160, each carrying a 100000-character name.
        for (int i = 1; i <= 60; ++i)
            modules.push_back(moduleRow(100 + i, big));
        // The save runs in a child process so it can end mid-transaction without disturbing the
        // test process.
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            int inserted = 0;
            // The sink ends the child with status 3 at the fiftieth successful module insert,
            // before the save can commit or roll back; _exit runs no destructors, so nothing is
            // closed.
            platform::setDebugSink([&](const QByteArray& text) {
                if (text.startsWith("insert to modDevtable sucessfully") && ++inserted == 50)
                    _exit(3);
            });
            saveDiagram("LineTable", "DeviceModTable", modules, {});
            _exit(0);
        }
        int status = 0;
        // Status 3 shows the child stopped at that insert and not at the end of the save.
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 3);
        // The journal is left behind and the file has already grown, so uncommitted pages reached
        // it.
        QVERIFY(QFile::exists("iomLib-journal"));
        QVERIFY(QFileInfo("iomLib").size() > bytesBefore.size());

        // The next reader rolls the hot journal back: the five old modules and the single wire
        // come back.
        const QList<ReadModule> kept = readModules();
        QCOMPARE(kept.size(), 5);
        QCOMPARE(kept[4].texts[0], QStringLiteral("old5"));
        QCOMPARE(readLineIds(), QStringList{"130105143022125"});
        QVERIFY(file.open(QIODevice::ReadOnly));
        // After the rollback the file matches its earlier bytes exactly.
        QCOMPARE(file.readAll(), bytesBefore);
    }
};

QTEST_GUILESS_MAIN(TestWiringStore)
#include "tst_wiringstore.moc"
