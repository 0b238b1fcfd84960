// The page cipher used from several threads at once: each thread its own
// connection, sharing one derived key, on files of their own and on one file.
#include "wiring/PageCipher.h"

#include <QTemporaryDir>
#include <QtTest>

#include <string>
#include <thread>
#include <vector>

namespace {

// Runs one or more statements with no callback or error text and returns the engine's result code,
// so callers only compare it against SQLITE_OK.
int exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Returns the first column of the first row as text; when the statement fails to prepare or yields
// no row it returns the connection's error message instead, so a failed comparison shows the
// engine's reason in the test output.
QByteArray scalar(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return sqlite3_errmsg(db);
    QByteArray out;
    if (sqlite3_step(st) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    else
        out = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    return out;
}

// Inserts rows in small transactions through a tiny page cache, so pages
// spill and the journal is written and read back (one rollback per round).
// Returns the first failing step, or an empty text.
std::string work(const std::string& path, int thread) {
    sqlite3* db = nullptr;
    // Both threads open with the same passphrase, so in the one-file case each connection must
    // read pages the other enciphered.
    if (wiringdb::openKeyed(path.c_str(), &db, "quarterpin527") != SQLITE_OK) return "open";
    // In the one-file case the two connections contend for the write lock, and BEGIN IMMEDIATE
    // then waits up to ten seconds instead of failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(db, 10000);
    std::string failed;
    // IF NOT EXISTS lets the one-file case reuse the table created beforehand; synchronous=OFF
    // only skips disk syncs and keeps the run short.
    if (exec(db, "PRAGMA cache_size=10; PRAGMA synchronous=OFF; CREATE TABLE IF NOT EXISTS t(thread, n, data)") !=
        SQLITE_OK)
        failed = "create";
    // The loop stops after the first failing step, so the returned text names that step and not a
    // later one.
    for (int round = 0; failed.empty() && round < 20; ++round) {
        // Each round adds 20 rows whose data is 500 characters long, so 20 rounds give 400 rows
        // and 200000 characters per thread, the totals twoThreads checks.
        const std::string insert = "BEGIN IMMEDIATE; WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL "
                                   "SELECT i+1 FROM c WHERE i<20)"
                                   " INSERT INTO t SELECT " +
                                   std::to_string(thread) +
                                   ", i, printf('%.500c', char(65+i)) FROM c; COMMIT;";
        if (exec(db, insert.c_str()) != SQLITE_OK) failed = "insert";
        // The update touches every row, so the journal must hold the original pages and the
        // rollback reads them back through the cipher.
        if (failed.empty() &&
            (exec(db, "BEGIN IMMEDIATE; UPDATE t SET data = 'gone'; ROLLBACK;") != SQLITE_OK))
            failed = "rollback";
    }
    // The connection is closed on every path, also after a failed step.
    sqlite3_close(db);
    return failed;
}

} // namespace

class TestPageCipherThreads : public QObject {
    Q_OBJECT

private slots:
    // The cipher file layer is registered once, before any keyed open in the tests below.
    void initTestCase() { QCOMPARE(wiringdb::registerVfs(), SQLITE_OK); }

    void twoThreads_data() {
        QTest::addColumn<bool>("sameFile");
        QTest::newRow("a file each") << false;
        QTest::newRow("one file") << true;
    }
    void twoThreads() {
        QFETCH(bool, sameFile);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::string a = dir.filePath("a.db").toStdString();
        // With sameFile both threads get the same path and write into one shared table.
        const std::string b = sameFile ? a : dir.filePath("b.db").toStdString();
        if (sameFile) { // created once, so both threads only insert
            sqlite3* db = nullptr;
            QCOMPARE(wiringdb::openKeyed(a.c_str(), &db, "quarterpin527"), SQLITE_OK);
            QCOMPARE(exec(db, "CREATE TABLE t(thread, n, data)"), SQLITE_OK);
            sqlite3_close(db);
        }
        std::string resultA, resultB;
        // Each lambda writes only its own result string, and the strings are read only after both
        // joins.
        std::thread ta([&] { resultA = work(a, 1); });
        std::thread tb([&] { resultB = work(b, 2); });
        ta.join();
        tb.join();
        // An empty text means every step in that thread succeeded.
        QCOMPARE(QString::fromStdString(resultA), QString());
        QCOMPARE(QString::fromStdString(resultB), QString());

        // With one file it holds both threads' rows: 2 × 400 = 800 rows and 2 × 200000 = 400000
        // characters.
        for (const std::string& file : sameFile ? std::vector{a} : std::vector{a, b}) {
            sqlite3* db = nullptr;
            QCOMPARE(wiringdb::openKeyed(file.c_str(), &db, "quarterpin527"), SQLITE_OK);
            QCOMPARE(scalar(db, "PRAGMA integrity_check"), QByteArray("ok"));
            QCOMPARE(scalar(db, "SELECT count(*) || ':' || sum(length(data)) FROM t"),
                     sameFile ? QByteArray("800:400000") : QByteArray("400:200000"));
            sqlite3_close(db);
            QFile f(QString::fromStdString(file));
            QVERIFY(f.open(QIODevice::ReadOnly));
            // A plain database file begins with the format header text, so its absence shows the
            // pages are stored enciphered.
            QVERIFY(!f.read(16).startsWith("SQLite format 3"));
        }
    }
};

QTEST_GUILESS_MAIN(TestPageCipherThreads)
#include "tst_pagecipher_threads.moc"
