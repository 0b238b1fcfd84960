// The wiring store's page cipher: the file bytes checked with the openssl and
// sqlite3 command lines, key movement on a live connection, crashes of forked
// children in the middle of a transaction and of a rekey, and the pending-byte
// page.
#include "wiring/PageCipher.h"

#include "support/FakeDebugSink.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// PBKDF2-HMAC-SHA256, salt "tovark-wiring-store-v1", 100000 iterations,
// computed with `openssl kdf ... PBKDF2`.
const QByteArray kKeyAlpha = "914A95DF07CBCA8038F8B690DAD1386984BA4F52F518DD112EEB533ECF11F8A6";
const QByteArray kKeyBeta = "066915ABD36592F2A95CA707D8D9526DD5D67D089C61A9BA116FADF15260407C";
// kKeyStore is the expected key for the passphrase in the "store default" row of
// derivedKeysMatchPbkdf2.
const QByteArray kKeyStore = "9529D096990D1EF10BE90C685693076C9078E1576C94217532D3BC72BD188DCF";
// "SQLite format 3\0" encrypted under kKeyAlpha (openssl enc -aes-256-ecb).
const QByteArray kHeaderAlpha = QByteArray::fromHex("8dcb3ded2acd2403f0097eeb9aac948d");
// Sixteen bytes including the trailing nul: the two-argument constructor keeps the nul where a
// C-string constructor would stop before it.
const QByteArray kPlainHeader("SQLite format 3\0", 16);

// Builds 300 rows whose data is 200 copies of char(65+i%26), so row 1 holds 200 'B's; these long
// runs of one letter are what the block search in fileFormatMatchesIndependentDecryption finds.
const char* const kFill =
    "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, data BLOB);"
    "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<300)"
    " INSERT INTO t SELECT i, 'row'||i, printf('%.200c', char(65+i%26)) FROM c;";
// Touches every row and adds 200 more. The crash test expects this work to reach its sixth write
// to the database file before the transaction ends.
const char* const kChange =
    "UPDATE t SET data = printf('%.300c', 'z');"
    "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<200)"
    " INSERT INTO t SELECT 1000+i, 'new'||i, zeroblob(300) FROM c;";
// Count, total data length and sum of ids in one string, so a single comparison checks the whole
// table.
const char* const kSum = "SELECT count(*) || ':' || sum(length(data)) || ':' || sum(id) FROM t";
// 300 rows of 200-byte data give 60000, and ids 1..300 sum to 300*301/2 = 45150.
const QByteArray kFilledSum = "300:60000:45150";

// Owns one connection handle. Copying is deleted so two objects never close the same handle, and
// close() nulls it so a Db can be closed early and opened again, as several tests do.
struct Db {
    sqlite3* h = nullptr;
    Db() = default;
    Db(const Db&) = delete;
    ~Db() { close(); }
    void close() {
        // sqlite3_close_v2 on a null handle does nothing, so closing twice or never opening is
        // harmless.
        sqlite3_close_v2(h);
        h = nullptr;
    }
};

// Runs each statement in turn and stops at the first error, returning its code; the error text is
// dropped, and the tests read it through sqlite3_errmsg where they need it.
int exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// The first column of the first row, or the error text.
QByteArray scalar(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        return QByteArray("error: ") + sqlite3_errmsg(db);
    QByteArray out;
    // SQLITE_DONE with no row leaves out empty, and so does a NULL first column.
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW)
        out = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    else if (rc != SQLITE_DONE)
        out = QByteArray("error: ") + sqlite3_errmsg(db);
    sqlite3_finalize(st);
    return out;
}

// A missing or unreadable file gives an empty array, which the later size or content comparisons
// then fail on.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// AES-256-ECB decryption of whole blocks by the openssl command line.
QByteArray opensslDecrypt(const QByteArray& data, const QByteArray& hexKey) {
    QProcess p;
    // -nopad is needed because the file is a whole number of 16-byte blocks with no padding; the
    // key is passed as hex.
    p.start("openssl", {"enc", "-d", "-aes-256-ecb", "-nopad", "-K", QString::fromLatin1(hexKey)});
    // A tool that cannot start yields marker text that no expected byte array equals, so the
    // comparison fails.
    if (!p.waitForStarted()) return "openssl missing";
    p.write(data);
    // Closing stdin tells openssl the input has ended; without it the process would wait for more
    // data.
    p.closeWriteChannel();
    p.waitForFinished();
    return p.readAllStandardOutput();
}

QByteArray sqliteCli(const QString& path, const char* sql) {
    QProcess p;
    p.start("sqlite3", {path, QString::fromLatin1(sql)});
    if (!p.waitForFinished()) return "sqlite3 missing";
    // Stdout and stderr are joined and trimmed, so two statements give lines such as "303\nok" and
    // any error shows up in the compared text.
    return (p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

// --- crash simulation in forked children ----------------------------------
//
// The child replaces the write calls of SQLite's unix layer (below the cipher
// VFS) and ends itself with _exit in the middle of writing the database file.

constexpr int kCrashed = 77;
// Canonical path of the one file whose writes are counted.
char g_crashPath[PATH_MAX];
// Negative means disarmed; otherwise the number of writes to g_crashPath still let through before
// the hook acts.
int g_writesLeft = -1;

using PwriteFn = ssize_t (*)(int, const void*, size_t, off_t);
using WriteFn = ssize_t (*)(int, const void*, size_t);
// The unix VFS's own calls, saved before hooking; the hooks forward to them.
PwriteFn g_pwrite = nullptr;
PwriteFn g_pwrite64 = nullptr;
WriteFn g_write = nullptr;

bool g_failInstead = false; // an I/O error in place of the crash

// True when the write is to go ahead.
bool maybeCrash(int fd) {
    // Disarmed: every write goes ahead.
    if (g_writesLeft < 0) return true;
    char link[64];
    char target[PATH_MAX];
    // Resolves fd to its path through /proc, a Linux facility; writes to the journal or any other
    // file never match and pass through.
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    // An fd that cannot be resolved is let through.
    if (n <= 0) return true;
    target[n] = 0;
    // Post-decrement: with g_writesLeft 5, the values 5 down to 1 let five matching writes pass,
    // the sixth fires at 0, and the counter falls to -1, which lets any later write through.
    if (std::strcmp(target, g_crashPath) != 0 || g_writesLeft-- != 0) return true;
    // _exit skips atexit handlers and stdio flushing, so the child stops as a crash would, with no
    // SQLite cleanup.
    if (!g_failInstead) _exit(kCrashed);
    // In failure mode the write reports EIO and the hook hands -1 back to SQLite as a failed call.
    errno = EIO;
    return false;
}
ssize_t hookPwrite(int fd, const void* b, size_t n, off_t o) {
    return maybeCrash(fd) ? g_pwrite(fd, b, n, o) : -1;
}
ssize_t hookPwrite64(int fd, const void* b, size_t n, off_t o) {
    return maybeCrash(fd) ? g_pwrite64(fd, b, n, o) : -1;
}
ssize_t hookWrite(int fd, const void* b, size_t n) {
    return maybeCrash(fd) ? g_write(fd, b, n) : -1;
}

// Arms the hook: the child dies just before its (writes+1)-th write to path.
void armCrash(const QString& path, int writes) {
    // Canonicalised because readlink reports the resolved path. The file must already exist, since
    // canonicalFilePath is empty otherwise.
    const QByteArray real = QFileInfo(path).canonicalFilePath().toLocal8Bit();
    std::snprintf(g_crashPath, sizeof g_crashPath, "%s", real.constData());
    sqlite3_vfs* unix = sqlite3_vfs_find("unix");
    // The real calls are saved before replacement so the hooks can forward to them.
    g_pwrite = reinterpret_cast<PwriteFn>(unix->xGetSystemCall(unix, "pwrite"));
    g_pwrite64 = reinterpret_cast<PwriteFn>(unix->xGetSystemCall(unix, "pwrite64"));
    g_write = reinterpret_cast<WriteFn>(unix->xGetSystemCall(unix, "write"));
    unix->xSetSystemCall(unix, "pwrite", reinterpret_cast<sqlite3_syscall_ptr>(hookPwrite));
    unix->xSetSystemCall(unix, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(hookPwrite64));
    unix->xSetSystemCall(unix, "write", reinterpret_cast<sqlite3_syscall_ptr>(hookWrite));
    // The counter is set last, once the hooks are in place.
    g_writesLeft = writes;
}

void disarm() {
    g_writesLeft = -1;
    sqlite3_vfs* unix = sqlite3_vfs_find("unix");
    // A nullptr for a name restores SQLite's default for that call.
    for (const char* call : {"pwrite", "pwrite64", "write"})
        unix->xSetSystemCall(unix, call, nullptr);
}

// Runs body in a forked child and returns its exit status (-1: no normal exit).
template <typename F> int inChild(F body) {
    const pid_t pid = fork();
    // The child exits with the body's return value through _exit, skipping Qt and static cleanup;
    // an exit status keeps only its low 8 bits, so bodies return small codes.
    if (pid == 0) _exit(body());
    int status = 0;
    // A failed fork, a failed wait and death by a signal all yield -1.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A view into p's bytes with no copy, valid only while p lives unchanged. An empty array gives a
// zero-length view, which makeFilled treats as plain.
std::string_view pass(const QByteArray& p) {
    return {p.constData(), std::size_t(p.size())};
}

// Reads four bytes at offset at as a big-endian value, e.g. 00 00 04 00 gives 1024. The caller
// must keep at+4 within b.
std::uint32_t be32(const QByteArray& b, int at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           p[3];
}

} // namespace

// Each slot uses its own file names in dir_, which lasts for the whole run, so a file stays
// between data rows unless the slot removes it.
class TestPageCipher : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    // A database filled with kFill under passphrase p (empty: plain).
    void makeFilled(const QString& file, const QByteArray& p) {
        // The Db closes at scope end, so the rows are committed and the file is complete when
        // makeFilled returns.
        Db db;
        QCOMPARE(wiringdb::openKeyed(file.toLocal8Bit().constData(), &db.h, pass(p)), SQLITE_OK);
        QCOMPARE(exec(db.h, kFill), SQLITE_OK);
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // The cipher VFS must be registered once, before any open or openKeyed in the later slots.
        QCOMPARE(wiringdb::registerVfs(), SQLITE_OK);
    }

    void derivedKeysMatchPbkdf2_data() {
        QTest::addColumn<QByteArray>("passphrase");
        QTest::addColumn<QByteArray>("hexKey");
        QTest::newRow("store default") << QByteArray("quarterpin527") << kKeyStore;
        QTest::newRow("alpha") << QByteArray("alpha") << kKeyAlpha;
        QTest::newRow("beta") << QByteArray("beta") << kKeyBeta;
    }
    void derivedKeysMatchPbkdf2() {
        QFETCH(QByteArray, passphrase);
        QFETCH(QByteArray, hexKey);
        const wiringdb::DerivedKey k = wiringdb::deriveKey(pass(passphrase));
        // The 32 raw key bytes are rendered as upper-case hex to match the constants.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(k.data()), 32).toHex().toUpper(), hexKey);
    }

    // The keyed file decrypted by openssl equals the same work done plain.
    void fileFormatMatchesIndependentDecryption() {
        const QString plain = path("format-plain.db");
        const QString keyed = path("format-keyed.db");
        // Both files get exactly the same statements, so their plain contents match page for page
        // and only the cipher tells them apart.
        for (const auto& [file, p] :
             {std::pair{plain, QByteArray()}, std::pair{keyed, QByteArray("alpha")}}) {
            Db db;
            QCOMPARE(wiringdb::openKeyed(file.toLocal8Bit().constData(), &db.h, pass(p)),
                     SQLITE_OK);
            QCOMPARE(exec(db.h, kFill), SQLITE_OK);
            // Deleting every third row and adding an index leaves free space and a second b-tree,
            // so more than one kind of page is compared.
            QCOMPARE(exec(db.h, "DELETE FROM t WHERE id % 3 = 0; CREATE INDEX tn ON t(name);"),
                     SQLITE_OK);
        }
        const QByteArray plainBytes = fileBytes(plain);
        const QByteArray keyedBytes = fileBytes(keyed);
        // The plain file is a whole number of 1024-byte pages.
        QCOMPARE(plainBytes.size() % 1024, 0);
        QCOMPARE(plainBytes.mid(16, 2), QByteArray("\x04\x00", 2)); // page size 1024
        // Equal sizes show that encryption adds no bytes to a page.
        QCOMPARE(keyedBytes.size(), plainBytes.size());
        QVERIFY(keyedBytes != plainBytes);
        QCOMPARE(keyedBytes.left(16), kHeaderAlpha);
        // The derived key, used directly as an AES-256-ECB key over the whole file, gives the
        // plain file byte for byte, page 1 included.
        QCOMPARE(opensslDecrypt(keyedBytes, kKeyAlpha), plainBytes);

        // ECB with no page-number tweak: equal plain blocks on different
        // pages are equal in the file.
        const QByteArray block(16, 'B');
        int first = -1, other = -1;
        // Steps over 16-byte aligned blocks, which line up with cipher blocks because every page
        // boundary is a multiple of 16.
        for (int at = 0; at + 16 <= plainBytes.size(); at += 16) {
            if (plainBytes.mid(at, 16) != block) continue;
            if (first < 0)
                first = at;
            else if (at / 1024 != first / 1024) {
                other = at;
                break;
            }
        }
        // The rows made of 200 'B's provide such blocks.
        QVERIFY(first >= 0 && other >= 0);
        QCOMPARE(keyedBytes.mid(other, 16), keyedBytes.mid(first, 16));
    }

    void withoutTheKeyTheFileIsNotADatabase_data() {
        QTest::addColumn<QByteArray>("passphrase");
        QTest::addColumn<bool>("onVfs");
        QTest::newRow("no key") << QByteArray() << true;
        QTest::newRow("wrong key") << QByteArray("beta") << true;
        QTest::newRow("plain sqlite") << QByteArray() << false;
    }
    void withoutTheKeyTheFileIsNotADatabase() {
        QFETCH(QByteArray, passphrase);
        QFETCH(bool, onVfs);
        const QString file = path("notadb.db");
        // The file is built on the first data row only and reused by the rows after it.
        if (!QFile::exists(file)) makeFilled(file, "alpha");
        // Captured to show that a failed read under a missing or wrong key leaves the file
        // untouched.
        const QByteArray before = fileBytes(file);
        Db db;
        const QByteArray name = file.toLocal8Bit();
        // onVfs selects openKeyed with the row's passphrase; otherwise sqlite3_open_v2 on SQLite's
        // default VFS.
        if (onVfs)
            QCOMPARE(wiringdb::openKeyed(name.constData(), &db.h, pass(passphrase)), SQLITE_OK);
        else
            QCOMPARE(sqlite3_open_v2(name.constData(), &db.h, SQLITE_OPEN_READWRITE, nullptr),
                     SQLITE_OK);
        // The open succeeds without reading. The file is first read by this statement, and that is
        // where the check fails.
        QCOMPARE(exec(db.h, "SELECT count(*) FROM t"), SQLITE_NOTADB);
        QCOMPARE(QByteArray(sqlite3_errmsg(db.h)), QByteArray("file is not a database"));
        db.close();
        QCOMPARE(fileBytes(file), before);
    }

    // Keying refuses what would silently stay plain.
    void keyingNeedsTheVfs() {
        // An in-memory connection, a connection on the default VFS and a null handle all get
        // SQLITE_MISUSE, so a key is never silently ignored.
        Db mem;
        QCOMPARE(sqlite3_open(":memory:", &mem.h), SQLITE_OK);
        QCOMPARE(wiringdb::key(mem.h, "alpha", 5), SQLITE_MISUSE);
        QCOMPARE(wiringdb::rekey(mem.h, "alpha", 5), SQLITE_MISUSE);
        QVERIFY(!wiringdb::isOnVfs(mem.h));
        Db plain;
        const QByteArray name = path("foreign.db").toLocal8Bit();
        QCOMPARE(sqlite3_open_v2(name.constData(), &plain.h,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                 SQLITE_OK);
        QCOMPARE(wiringdb::key(plain.h, "alpha", 5), SQLITE_MISUSE);
        QCOMPARE(wiringdb::key(nullptr, "alpha", 5), SQLITE_MISUSE);

        // Null and empty passphrases leave a connection plain.
        Db db;
        QCOMPARE(wiringdb::open(path("nokey.db").toLocal8Bit().constData(), &db.h), SQLITE_OK);
        // A null pointer, a zero length and an empty string with length -1 each return SQLITE_OK
        // without keying.
        QCOMPARE(wiringdb::key(db.h, nullptr, 5), SQLITE_OK);
        QCOMPARE(wiringdb::key(db.h, "alpha", 0), SQLITE_OK);
        QCOMPARE(wiringdb::key(db.h, "", -1), SQLITE_OK);
        QVERIFY(wiringdb::isOnVfs(db.h));
        QVERIFY(!wiringdb::isKeyed(db.h));
        QCOMPARE(exec(db.h, "CREATE TABLE x(a)"), SQLITE_OK);
        db.close();
        // The first 18 bytes are the 16-byte plain header followed by the page size 1024 as
        // big-endian 0x0400.
        QCOMPARE(fileBytes(path("nokey.db")).left(18), kPlainHeader + QByteArray("\x04\x00", 2));
    }

    // plain -> alpha -> beta -> none on one connection, which keeps working.
    void keyMovesOnALiveConnection() {
        const QString file = path("move.db");
        const QByteArray name = file.toLocal8Bit();
        // The file starts plain with 300 rows.
        makeFilled(file, "");
        Db db;
        QCOMPARE(wiringdb::open(name.constData(), &db.h), SQLITE_OK);
        QCOMPARE(scalar(db.h, kSum), kFilledSum);

        // The rekey encrypts the open plain file in place, and the same connection carries on.
        QCOMPARE(wiringdb::rekey(db.h, "alpha", 5), SQLITE_OK);
        QVERIFY(wiringdb::isKeyed(db.h));
        QCOMPARE(fileBytes(file).left(16), kHeaderAlpha);
        QCOMPARE(opensslDecrypt(fileBytes(file), kKeyAlpha).left(16), kPlainHeader);
        QCOMPARE(exec(db.h, "INSERT INTO t VALUES(5000, 'a', 'a')"), SQLITE_OK);
        // 300 rows plus one insert.
        QCOMPARE(scalar(db.h, "SELECT count(*) FROM t"), QByteArray("301"));

        QCOMPARE(wiringdb::rekey(db.h, "beta", -1), SQLITE_OK);
        QCOMPARE(exec(db.h, "INSERT INTO t VALUES(5001, 'b', 'b')"), SQLITE_OK);
        QCOMPARE(scalar(db.h, "SELECT count(*) FROM t"), QByteArray("302"));
        QCOMPARE(opensslDecrypt(fileBytes(file), kKeyBeta).left(16), kPlainHeader);
        {
            // A second connection in its own scope: after the rekey to beta, alpha no longer reads
            // and beta gives a sound database.
            Db other;
            QCOMPARE(wiringdb::openKeyed(name.constData(), &other.h, "alpha"), SQLITE_OK);
            QCOMPARE(exec(other.h, "SELECT 1 FROM t"), SQLITE_NOTADB);
            other.close();
            QCOMPARE(wiringdb::openKeyed(name.constData(), &other.h, "beta"), SQLITE_OK);
            QCOMPARE(scalar(other.h, "PRAGMA integrity_check"), QByteArray("ok"));
        }

        // A null passphrase with length 0 rekeys to plain.
        QCOMPARE(wiringdb::rekey(db.h, nullptr, 0), SQLITE_OK);
        QVERIFY(!wiringdb::isKeyed(db.h));
        QCOMPARE(exec(db.h, "INSERT INTO t VALUES(5002, 'c', 'c')"), SQLITE_OK);
        db.close();
        QCOMPARE(fileBytes(file).left(16), kPlainHeader);
        // The stock sqlite3 tool, with no cipher, reads 303 rows after the three inserts.
        QCOMPARE(sqliteCli(file, "SELECT count(*) FROM t; PRAGMA integrity_check;"),
                 QByteArray("303\nok"));
        // No journal left behind shows that each rekey committed and cleaned up.
        QVERIFY(!QFile::exists(file + "-journal"));
    }

    // A rekey to a zero-length passphrase decrypts: a key derived from ""
    // could never be given again.
    void emptyPassphraseRekeyDecrypts() {
        const QString file = path("empty.db");
        makeFilled(file, "alpha");
        Db db;
        QCOMPARE(wiringdb::openKeyed(file.toLocal8Bit().constData(), &db.h, "alpha"), SQLITE_OK);
        QCOMPARE(wiringdb::rekey(db.h, "", 0), SQLITE_OK);
        QCOMPARE(scalar(db.h, kSum), kFilledSum);
        db.close();
        // The stock tool sees the same sum, so the file is plain.
        QCOMPARE(sqliteCli(file, kSum), kFilledSum);
        // Plain to nothing changes nothing.
        const QByteArray before = fileBytes(file);
        // db was closed above and is reused for a second open.
        QCOMPARE(wiringdb::open(file.toLocal8Bit().constData(), &db.h), SQLITE_OK);
        QCOMPARE(wiringdb::rekey(db.h, "", -1), SQLITE_OK);
        db.close();
        QCOMPARE(fileBytes(file), before);
    }

    // A rekey while a transaction is open, on this connection or another,
    // reports busy and changes nothing; a rekey under a wrong key fails.
    void failedRekeyChangesNothing() {
        const QString file = path("busy.db");
        const QByteArray name = file.toLocal8Bit();
        makeFilled(file, "alpha");
        Db db;
        QCOMPARE(wiringdb::openKeyed(name.constData(), &db.h, "alpha"), SQLITE_OK);
        // The open BEGIN with a write holds the file for this connection.
        QCOMPARE(exec(db.h, "BEGIN; INSERT INTO t VALUES(7000, 'x', 'x');"), SQLITE_OK);
        QCOMPARE(wiringdb::rekey(db.h, "beta", 4), SQLITE_BUSY);
        QCOMPARE(exec(db.h, "PRAGMA rekey='beta'"), SQLITE_BUSY);
        QCOMPARE(exec(db.h, "COMMIT"), SQLITE_OK);
        // Still under alpha after the commit.
        QCOMPARE(fileBytes(file).left(16), kHeaderAlpha);

        Db reader;
        QCOMPARE(wiringdb::openKeyed(name.constData(), &reader.h, "alpha"), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        // A reader with a stepped statement holds a read lock, so db cannot rekey either.
        QCOMPARE(sqlite3_prepare_v2(reader.h, "SELECT id FROM t", -1, &st, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_step(st), SQLITE_ROW);
        QCOMPARE(wiringdb::rekey(db.h, "beta", 4), SQLITE_BUSY);
        // Finalizing and closing release the reader's lock before the count is checked.
        sqlite3_finalize(st);
        reader.close();
        // 300 rows plus the one committed insert.
        QCOMPARE(scalar(db.h, "SELECT count(*) FROM t"), QByteArray("301"));

        const QByteArray before = fileBytes(file);
        Db wrong;
        // The open itself succeeds; the wrong key shows only when rekey reads the file, and the
        // connection keeps its beta key.
        QCOMPARE(wiringdb::openKeyed(name.constData(), &wrong.h, "beta"), SQLITE_OK);
        QCOMPARE(wiringdb::rekey(wrong.h, "gamma", 5), SQLITE_NOTADB);
        QVERIFY(wiringdb::isKeyed(wrong.h));
        wrong.close();
        QCOMPARE(fileBytes(file), before);
        QCOMPARE(scalar(db.h, "SELECT count(*) FROM t"), QByteArray("301"));
    }

    // A connection opened read-only may read a keyed file but never rewrite
    // it: every way of rekeying through it is refused and the file and the
    // connection's key stay as they were.
    void readOnlyConnectionCannotRekey_data() {
        QTest::addColumn<QByteArray>("oldKey");
        QTest::addColumn<QByteArray>("sql"); // empty: wiringdb::rekey to newKey
        QTest::addColumn<QByteArray>("newKey");
        QTest::newRow("rekey(), another key")
            << QByteArray("alpha") << QByteArray() << QByteArray("beta");
        QTest::newRow("rekey(), to plain") << QByteArray("alpha") << QByteArray() << QByteArray();
        QTest::newRow("rekey(), plain to a key")
            << QByteArray() << QByteArray() << QByteArray("alpha");
        QTest::newRow("PRAGMA rekey")
            << QByteArray("alpha") << QByteArray("PRAGMA rekey='beta'") << QByteArray();
        QTest::newRow("PRAGMA hexrekey")
            << QByteArray("alpha") << QByteArray("PRAGMA hexrekey='62657461'") << QByteArray();
        QTest::newRow("PRAGMA hexrekey, to plain")
            << QByteArray("alpha") << QByteArray("PRAGMA hexrekey=''") << QByteArray();
        QTest::newRow("PRAGMA rekey, plain to a key")
            << QByteArray() << QByteArray("PRAGMA rekey='alpha'") << QByteArray();
    }
    void readOnlyConnectionCannotRekey() {
        QFETCH(QByteArray, oldKey);
        QFETCH(QByteArray, sql);
        QFETCH(QByteArray, newKey);
        const QString file = path("readonly.db");
        const QByteArray name = file.toLocal8Bit();
        // Each row starts from a fresh file under its own old key.
        QFile::remove(file);
        makeFilled(file, oldKey);
        const QByteArray before = fileBytes(file);
        Db db;
        QCOMPARE(wiringdb::openKeyed(name.constData(), &db.h, pass(oldKey),
                                     wiringdb::kDefaultPageSize, SQLITE_OPEN_READONLY),
                 SQLITE_OK);
        // Confirms the read-only flag took effect before any rekey is tried.
        QCOMPARE(sqlite3_db_readonly(db.h, "main"), 1);
        QCOMPARE(scalar(db.h, kSum), kFilledSum);
        // Empty sql calls wiringdb::rekey, and an empty newKey becomes a null pointer with length
        // 0: the "to plain" row calls rekey(db, nullptr, 0).
        const int rc = sql.isEmpty()
                           ? wiringdb::rekey(db.h, newKey.isEmpty() ? nullptr : newKey.constData(),
                                             newKey.size())
                           : exec(db.h, sql.constData());
        QCOMPARE(rc, SQLITE_READONLY);
        QCOMPARE(fileBytes(file), before);
        // No journal shows nothing was begun on disk.
        QVERIFY(!QFile::exists(file + "-journal"));
        // The connection keeps the key it opened with, or none for a plain file.
        QCOMPARE(wiringdb::isKeyed(db.h), !oldKey.isEmpty());
        QCOMPARE(scalar(db.h, kSum), kFilledSum);
        db.close();
        // Reopened read-write under the old key for a final check.
        QCOMPARE(wiringdb::openKeyed(name.constData(), &db.h, pass(oldKey)), SQLITE_OK);
        QCOMPARE(scalar(db.h, "PRAGMA integrity_check"), QByteArray("ok"));
    }

    // A key given to a connection that holds the file (a transaction that has
    // read, or exclusive locking mode after a read) would only apply to the
    // pages read or written from then on, next to pages cached under the old
    // key: it is refused, through the call and both pragmas, and the
    // connection carries on under the key in force. With no lock held the
    // engine checks the file again before its next read, so a new key is
    // taken and a wrong one only makes the next statement fail.
    void keyOnAConnectionInUse_data() {
        QTest::addColumn<QByteArray>("fileKey");
        QTest::addColumn<QByteArray>("setup");
        QTest::addColumn<QByteArray>("newKey");
        QTest::addColumn<bool>("refused");
        QTest::newRow("plain, transaction that has read")
            << QByteArray() << QByteArray("BEGIN; SELECT count(*) FROM t;") << QByteArray("x")
            << true;
        QTest::newRow("plain, exclusive locking, no transaction")
            << QByteArray() << QByteArray("PRAGMA locking_mode=EXCLUSIVE; SELECT count(*) FROM t;")
            << QByteArray("x") << true;
        QTest::newRow("keyed, transaction that has read")
            << QByteArray("alpha") << QByteArray("BEGIN; SELECT count(*) FROM t;")
            << QByteArray("beta") << true;
        QTest::newRow("keyed, exclusive locking, no transaction")
            << QByteArray("alpha")
            << QByteArray("PRAGMA locking_mode=EXCLUSIVE; SELECT count(*) FROM t;")
            << QByteArray("beta") << true;
        QTest::newRow("plain, read, no lock held")
            << QByteArray() << QByteArray("SELECT count(*) FROM t;") << QByteArray("x") << false;
        QTest::newRow("keyed, read, no lock held")
            << QByteArray("alpha") << QByteArray("SELECT count(*) FROM t;") << QByteArray("beta")
            << false;
        // A deferred BEGIN takes no lock until something is read, so the key is still accepted.
        QTest::newRow("keyed, transaction begun, nothing read")
            << QByteArray("alpha") << QByteArray("BEGIN;") << QByteArray("beta") << false;
    }
    void keyOnAConnectionInUse() {
        QFETCH(QByteArray, fileKey);
        QFETCH(QByteArray, setup);
        QFETCH(QByteArray, newKey);
        QFETCH(bool, refused);
        const QString file = path("inuse.db");
        const QByteArray name = file.toLocal8Bit();
        // Each row starts from a fresh file.
        QFile::remove(file);
        makeFilled(file, fileKey);
        const QByteArray before = fileBytes(file);
        Db db;
        QCOMPARE(wiringdb::openKeyed(name.constData(), &db.h, pass(fileKey)), SQLITE_OK);
        // setup leaves the connection either holding the file or not, depending on the row.
        QCOMPARE(exec(db.h, setup.constData()), SQLITE_OK);
        const QByteArray pragmaKey = "PRAGMA key='" + newKey + "'";
        const QByteArray pragmaHexKey = "PRAGMA hexkey='" + newKey.toHex() + "'";
        const char* insert = "INSERT INTO t VALUES(5000, 'k', 'k')";
        if (refused) {
            QCOMPARE(wiringdb::key(db.h, newKey.constData(), newKey.size()), SQLITE_BUSY);
            QCOMPARE(exec(db.h, pragmaKey.constData()), SQLITE_BUSY);
            QCOMPARE(exec(db.h, pragmaHexKey.constData()), SQLITE_BUSY);
            QCOMPARE(fileBytes(file), before);
            // The key in force may be given again.
            QCOMPARE(wiringdb::key(db.h, fileKey.constData(), fileKey.size()), SQLITE_OK);
            QCOMPARE(exec(db.h, insert), SQLITE_OK);
            // In the transaction rows the insert sits inside the open transaction and must be
            // committed; the exclusive-locking row is in autocommit.
            if (!sqlite3_get_autocommit(db.h)) QCOMPARE(exec(db.h, "COMMIT"), SQLITE_OK);
            QCOMPARE(scalar(db.h, "SELECT count(*) FROM t"), QByteArray("301"));
        } else {
            // Accepted because no lock is held; the new key takes effect on the next read.
            QCOMPARE(exec(db.h, pragmaKey.constData()), SQLITE_OK);
            // The insert reads the file under the wrong key and finds no database, for the plain
            // file under 'x' and for the keyed file under 'beta'.
            QCOMPARE(exec(db.h, insert), SQLITE_NOTADB);
            QCOMPARE(fileBytes(file), before);
            if (fileKey.isEmpty()) return; // a key can be taken back only by another connection
            // The right key after a wrong one, on the same connection.
            QCOMPARE(exec(db.h, "PRAGMA key='" + fileKey + "'"), SQLITE_OK);
            QCOMPARE(exec(db.h, insert), SQLITE_OK);
            // The BEGIN row may still have its transaction open after the failed insert.
            if (!sqlite3_get_autocommit(db.h)) QCOMPARE(exec(db.h, "COMMIT"), SQLITE_OK);
        }
        db.close();
        QVERIFY(!QFile::exists(file + "-journal"));
        QCOMPARE(wiringdb::openKeyed(name.constData(), &db.h, pass(fileKey)), SQLITE_OK);
        QCOMPARE(scalar(db.h, "PRAGMA integrity_check"), QByteArray("ok"));
        // 300 rows plus one insert, in both branches that reach here.
        QCOMPARE(scalar(db.h, "SELECT count(*) FROM t"), QByteArray("301"));
    }

    // A write failing part-way through a rekey: the pages already written
    // under the new key go back under the old one, on this connection or
    // from the hot journal, and the old key keeps reading and writing.
    void ioErrorDuringRekeyRestoresTheOldKey_data() {
        QTest::addColumn<QByteArray>("oldKey");
        QTest::addColumn<QByteArray>("newKey");
        QTest::addColumn<int>("writes");
        // writes 0 fails the very first write to the database file; 5 lets five writes through and
        // fails the sixth.
        QTest::newRow("alpha to beta, first write")
            << QByteArray("alpha") << QByteArray("beta") << 0;
        QTest::newRow("alpha to beta, part-way") << QByteArray("alpha") << QByteArray("beta") << 5;
        QTest::newRow("alpha to plain") << QByteArray("alpha") << QByteArray() << 5;
        QTest::newRow("plain to alpha") << QByteArray() << QByteArray("alpha") << 5;
    }
    void ioErrorDuringRekeyRestoresTheOldKey() {
        QFETCH(QByteArray, oldKey);
        QFETCH(QByteArray, newKey);
        QFETCH(int, writes);
        const QString file = path("ioerr.db");
        const QByteArray name = file.toLocal8Bit();
        QFile::remove(file);
        makeFilled(file, oldKey);
        const QByteArray before = fileBytes(file);
        Db db;
        QCOMPARE(wiringdb::openKeyed(name.constData(), &db.h, pass(oldKey)), SQLITE_OK);
        // In failure mode the hook returns EIO instead of ending the process, which here is the
        // test process itself.
        g_failInstead = true;
        armCrash(file, writes);
        const int rc = wiringdb::rekey(db.h, newKey.constData(), newKey.size());
        // Disarmed straight away so the reads and writes that follow go through.
        disarm();
        // Reset so that later crash tests end their child instead of failing its write.
        g_failInstead = false;
        // rc may carry an extended I/O code; masking to the low byte leaves the primary code.
        QCOMPARE(rc & 0xFF, SQLITE_IOERR);
        QCOMPARE(wiringdb::isKeyed(db.h), !oldKey.isEmpty());
        QCOMPARE(scalar(db.h, kSum), kFilledSum);
        // The pages already written under the new key were put back, so the file equals its state
        // before the rekey.
        QCOMPARE(fileBytes(file), before);
        QCOMPARE(exec(db.h, "INSERT INTO t VALUES(9000, 'y', 'y')"), SQLITE_OK);
        db.close();
        QCOMPARE(wiringdb::openKeyed(name.constData(), &db.h, pass(oldKey)), SQLITE_OK);
        // 300 rows plus the insert made after the failure.
        QCOMPARE(scalar(db.h, "SELECT count(*) FROM t"), QByteArray("301"));
        QCOMPARE(scalar(db.h, "PRAGMA integrity_check"), QByteArray("ok"));
    }

    // Work that needs scratch space (a sort, a temporary table, a statement
    // journal, VACUUM) keeps it in memory, so no plain page of a keyed
    // database reaches the disk, and VACUUM leaves the file under its key.
    void scratchDataStaysInMemory() {
        const QString file = path("scratch.db");
        makeFilled(file, "alpha");
        // The sink is created before the work, and the test expects it to have recorded no lines
        // by the end.
        FakeDebugSink sink;
        Db db;
        QCOMPARE(wiringdb::openKeyed(file.toLocal8Bit().constData(), &db.h, "alpha"), SQLITE_OK);
        // A ten-page cache makes the following work outgrow memory quickly, so it needs scratch
        // space.
        QCOMPARE(exec(db.h, "PRAGMA cache_size=10"), SQLITE_OK);
        // Data for rows with i%26 == 25 is all 'Z', the highest; among their names, 'row77' sorts
        // above 'row25', 'row51' and every name starting 'row1' or 'row2'.
        QCOMPARE(scalar(db.h, "SELECT name FROM t ORDER BY data || name DESC LIMIT 1"),
                 QByteArray("row77"));
        // A temporary copy of all 300 rows.
        QCOMPARE(exec(db.h, "CREATE TEMP TABLE c AS SELECT * FROM t"), SQLITE_OK);
        // The unique index and the open transaction set up a statement that must be undone
        // part-way through.
        QCOMPARE(exec(db.h, "CREATE UNIQUE INDEX tu ON t(name); BEGIN;"
                            "UPDATE t SET data = zeroblob(400);"),
                 SQLITE_OK);
        // Rows 251..300 would all be named 'same', so the unique index fails on the second of them
        // and the statement journal undoes just that statement inside the transaction.
        QCOMPARE(exec(db.h, "UPDATE t SET name = 'same' WHERE id > 250"), SQLITE_CONSTRAINT);
        // ROLLBACK restores the data, then VACUUM rebuilds the file, which must stay under alpha.
        QCOMPARE(exec(db.h, "ROLLBACK; VACUUM;"), SQLITE_OK);
        QCOMPARE(scalar(db.h, kSum), kFilledSum);
        db.close();
        QCOMPARE(sink.lines(), QList<QByteArray>());
        QCOMPARE(fileBytes(file).left(16), kHeaderAlpha);
    }

    void pragmas() {
        const QString file = path("pragma.db");
        const QByteArray name = file.toLocal8Bit();
        makeFilled(file, "alpha");
        Db db;
        QCOMPARE(wiringdb::open(name.constData(), &db.h), SQLITE_OK);
        QCOMPARE(exec(db.h, "PRAGMA hexkey='616C706861'"), SQLITE_OK); // "alpha"
        QCOMPARE(scalar(db.h, kSum), kFilledSum);
        QCOMPARE(exec(db.h, "PRAGMA rekey='beta'"), SQLITE_OK);
        QCOMPARE(scalar(db.h, kSum), kFilledSum);
        // Text that is not hex is refused.
        QCOMPARE(exec(db.h, "PRAGMA hexrekey='zz'"), SQLITE_ERROR);
        QCOMPARE(exec(db.h, "PRAGMA key"), SQLITE_ERROR);
        // WAL is refused, so the journal stays in delete mode.
        QCOMPARE(exec(db.h, "PRAGMA journal_mode=WAL"), SQLITE_ERROR);
        QCOMPARE(scalar(db.h, "PRAGMA journal_mode"), QByteArray("delete"));
        QCOMPARE(scalar(db.h, "PRAGMA temp_store"), QByteArray("2")); // memory
        db.close();
        // The file on disk is now under beta.
        QCOMPARE(opensslDecrypt(fileBytes(file), kKeyBeta).left(16), kPlainHeader);
        QCOMPARE(wiringdb::open(name.constData(), &db.h), SQLITE_OK);
        // An empty hexrekey rekeys to plain, which is why the stock sqlite3 tool can read the file
        // afterwards.
        QCOMPARE(exec(db.h, "PRAGMA key='beta'; PRAGMA hexrekey='';"), SQLITE_OK);
        db.close();
        QCOMPARE(sqliteCli(file, kSum), kFilledSum);
    }

    // A child dies part-way through writing the database file; whoever opens
    // it next, with any key or none, rolls the hot journal back to exactly the
    // file as it was, and the old key then reads it.
    void crashRollsBackByteForByte_data() {
        QTest::addColumn<bool>("rekeying");
        QTest::addColumn<QByteArray>("oldKey");
        QTest::addColumn<QByteArray>("newKey");
        QTest::addColumn<QByteArray>("firstOpener");
        QTest::newRow("transaction, old key opens")
            << false << QByteArray("alpha") << QByteArray() << QByteArray("alpha");
        QTest::newRow("transaction, wrong key opens")
            << false << QByteArray("alpha") << QByteArray() << QByteArray("beta");
        QTest::newRow("transaction, no key opens")
            << false << QByteArray("alpha") << QByteArray() << QByteArray();
        QTest::newRow("rekey, new key opens")
            << true << QByteArray("alpha") << QByteArray("beta") << QByteArray("beta");
        QTest::newRow("rekey, old key opens")
            << true << QByteArray("alpha") << QByteArray("beta") << QByteArray("alpha");
        QTest::newRow("rekey to plain, no key opens")
            << true << QByteArray("alpha") << QByteArray() << QByteArray();
        QTest::newRow("rekey from plain, new key opens")
            << true << QByteArray() << QByteArray("alpha") << QByteArray("alpha");
    }
    void crashRollsBackByteForByte() {
        QFETCH(bool, rekeying);
        QFETCH(QByteArray, oldKey);
        QFETCH(QByteArray, newKey);
        QFETCH(QByteArray, firstOpener);
        const QString file = path("crash.db");
        const QByteArray name = file.toLocal8Bit();
        QFile::remove(file);
        // Any journal left by an earlier row is removed so it cannot be rolled into the new file.
        QFile::remove(file + "-journal");
        makeFilled(file, oldKey);
        const QByteArray before = fileBytes(file);

        // The child does the damaging work, so the hook and the early exit never touch the
        // parent's own connections.
        const int status = inChild([&] {
            sqlite3* db = nullptr;
            // Distinct return codes tell which step failed; any of them fails the comparison with
            // kCrashed.
            if (wiringdb::openKeyed(name.constData(), &db, pass(oldKey)) != SQLITE_OK) return 1;
            // A ten-page cache makes changed pages spill to the database file while the work is
            // still open, so the hook sees writes to it before commit.
            if (exec(db, "PRAGMA cache_size=10") != SQLITE_OK) return 2;
            // The sixth write to the database file ends the child.
            armCrash(file, 5);
            if (rekeying)
                return wiringdb::rekey(db, newKey.constData(), newKey.size()) == SQLITE_OK ? 3 : 4;
            return exec(db, "BEGIN;") == SQLITE_OK && exec(db, kChange) == SQLITE_OK ? 5 : 6;
        });
        QCOMPARE(status, kCrashed);
        const QByteArray journal = fileBytes(file + "-journal");
        // More than a page of journal means it holds at least its header and one full record.
        QVERIFY(journal.size() > 1024);
        // The database file was partly overwritten, so the hot journal is needed to restore it.
        QVERIFY(fileBytes(file) != before);

        if (!rekeying) {
            // The first journal record holds the old page exactly as it stood
            // in the file, and its checksum is the nonce plus every 200th
            // byte of those stored bytes, counted back from the page end.
            QCOMPARE(journal.left(8), QByteArray::fromHex("d9d505f920a163d7"));
            // Header fields: the nonce at offset 12, the sector size at 20 and the page size at
            // 24; the first record starts at the sector size.
            const std::uint32_t nonce = be32(journal, 12);
            const int sector = static_cast<int>(be32(journal, 20));
            const int pageSize = static_cast<int>(be32(journal, 24));
            QCOMPARE(pageSize, 1024);
            // A record is a 4-byte page number, the page bytes, then a 4-byte checksum.
            const std::uint32_t pgno = be32(journal, sector);
            const QByteArray page = journal.mid(sector + 4, pageSize);
            QCOMPARE(page, before.mid(int(pgno - 1) * pageSize, pageSize));
            std::uint32_t sum = nonce;
            // For 1024-byte pages i runs 824, 624, 424, 224, 24, so five bytes are added to the
            // nonce.
            for (int i = pageSize - 200; i > 0; i -= 200)
                sum += static_cast<unsigned char>(page[i]);
            QCOMPARE(be32(journal, sector + 4 + pageSize), sum);
        }

        Db db;
        // This first open, with any key or none, finds the hot journal and rolls it back.
        QCOMPARE(wiringdb::openKeyed(name.constData(), &db.h, pass(firstOpener)), SQLITE_OK);
        const int rc = exec(db.h, "SELECT count(*) FROM t");
        // Only the old key reads the restored file; every other opener gets SQLITE_NOTADB after
        // the rollback has already happened.
        QCOMPARE(rc, firstOpener == oldKey ? SQLITE_OK : SQLITE_NOTADB);
        db.close();
        // The rollback put every byte back, whatever the opener's key.
        QCOMPARE(fileBytes(file), before);

        QCOMPARE(wiringdb::openKeyed(name.constData(), &db.h, pass(oldKey)), SQLITE_OK);
        // The 300 original rows, unchanged.
        QCOMPARE(scalar(db.h, kSum), kFilledSum);
        QCOMPARE(scalar(db.h, "PRAGMA integrity_check"), QByteArray("ok"));
    }

    // With the pending byte moved to 64 KiB (page 65 at 1 KiB pages) in a
    // child of its own, that page stays a hole through writes and a rekey,
    // and every other page decrypts to a sound database.
    void pendingBytePageIsLeftAlone() {
        const QString file = path("pending.db");
        const QString plainCopy = path("pending-plain.db");
        const QByteArray name = file.toLocal8Bit();
        const QByteArray plainName = plainCopy.toLocal8Bit();
        // A shell command that decrypts the whole file under beta to a plain copy, with both paths
        // single-quoted.
        const QByteArray decrypt = "openssl enc -d -aes-256-ecb -nopad -K " + kKeyBeta + " -in '" +
                                   name + "' -out '" + plainName + "'";
        // The pending byte is a process-wide setting, so it is moved only in a child and the
        // parent's later slots keep the default.
        const int status = inChild([&] {
            // 0x10000 is 64 KiB, which puts the pending-byte page at page 65 with 1 KiB pages, at
            // offset 64*1024 in the file.
            sqlite3_test_control(SQLITE_TESTCTRL_PENDING_BYTE, 0x10000);
            auto pageZero = [&] {
                QFile f(file);
                // The file must reach at least 70 KiB so that page 65 lies inside it rather than
                // past the end.
                if (!f.open(QIODevice::ReadOnly) || f.size() < 70 * 1024) return false;
                f.seek(64 * 1024);
                // All zeros at offset 64*1024 means the cipher has left that page unwritten.
                return f.read(1024) == QByteArray(1024, '\0');
            };
            sqlite3* db = nullptr;
            if (wiringdb::openKeyed(name.constData(), &db, "alpha") != SQLITE_OK) return 1;
            if (exec(db, kFill) != SQLITE_OK) return 2;
            // Doubles the table to 600 rows so the file grows past page 65.
            if (exec(db, "INSERT INTO t SELECT id+300, name, data FROM t") != SQLITE_OK) return 2;
            // Rewrites every row so the pages around the hole are written again.
            if (exec(db, "UPDATE t SET data = data || 'x'") != SQLITE_OK) return 2;
            if (!pageZero()) return 3;
            if (wiringdb::rekey(db, "beta", 4) != SQLITE_OK) return 4;
            if (scalar(db, "PRAGMA integrity_check") != "ok") return 5;
            sqlite3_close(db);
            if (!pageZero()) return 6;
            // Return codes 1 to 9 name the step that failed.
            if (std::system(decrypt.constData()) != 0) return 7;
            sqlite3* plain = nullptr;
            // The decrypted copy is opened on the default VFS in this same child, where the
            // pending byte is still at 64 KiB.
            if (sqlite3_open_v2(plainName.constData(), &plain, SQLITE_OPEN_READWRITE, nullptr) !=
                SQLITE_OK)
                return 8;
            const bool sound = scalar(plain, "PRAGMA integrity_check") == "ok" &&
                               scalar(plain, "SELECT count(*) FROM t") == "600";
            sqlite3_close(plain);
            return sound ? 0 : 9;
        });
        QCOMPARE(status, 0);
    }
};

// Runs the slots under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestPageCipher)
#include "tst_pagecipher.moc"
