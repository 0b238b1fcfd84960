// The wiring store's database, plain and encrypted, side by side in one
// process: (a) the store's pattern (open, key, one statement, close),
// repeated, with the key derivation paid once; (b) 10,000 row inserts in one
// transaction, then a full read. Plain runs on SQLite's own VFS, keyed ones
// on the page cipher; both with 1 KiB pages. (c) the store's own members on
// the wiring canvas, keyed and plain.
#include "wiring/DevePanel.h"
#include "wiring/LineDrawer.h"
#include "wiring/PageCipher.h"
#include "wiring/WiringStore.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsOf(const std::function<void()>& run) {
    const auto t0 = Clock::now();
    run();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The best of a few runs of each, plain and keyed in turn, so that other
// work on the machine disturbs both alike.
std::pair<double, double> bestOfEach(const std::function<void()>& plain,
                                     const std::function<void()>& keyed, int repeats) {
    double p = 1e9, k = 1e9;
    for (int i = 0; i < repeats; ++i) {
        p = std::min(p, secondsOf(plain));
        k = std::min(k, secondsOf(keyed));
    }
    return {p, k};
}

void check(int rc, sqlite3* db, const char* what) {
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
    std::fprintf(stderr, "%s: %s\n", what, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    std::exit(1);
}

// Opens plain on SQLite's default VFS, or keyed on the cipher.
sqlite3* openDb(const std::string& path, const char* passphrase) {
    sqlite3* db = nullptr;
    if (passphrase) {
        check(wiringdb::openKeyed(path.c_str(), &db, passphrase), db, "open keyed");
    } else {
        check(
            sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
            db, "open");
        check(sqlite3_exec(db, "PRAGMA page_size=1024", nullptr, nullptr, nullptr), db,
              "page size");
    }
    return db;
}

void exec(sqlite3* db, const char* sql) {
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

// (b) 10,000 inserts in one transaction into a fresh file, then a full read.
// Without flushes (synchronous=OFF) the figure shows what the cipher costs
// in processor time rather than what the disk costs.
void insertsThenRead(const std::string& path, const char* passphrase, bool flush = true) {
    std::remove(path.c_str());
    sqlite3* db = openDb(path, passphrase);
    if (!flush) exec(db, "PRAGMA synchronous=OFF");
    exec(db, "CREATE TABLE LineTable(LineID TEXT, Linewidth INT, LineColor INT, linePters TEXT)");
    exec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO LineTable VALUES(?,?,?,?)", -1, &st, nullptr), db,
          "prepare");
    for (int i = 0; i < 10000; ++i) {
        const std::string id = std::to_string(130105143022125LL + i);
        sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, 2);
        sqlite3_bind_int(st, 3, 0x00FF00);
        sqlite3_bind_text(st, 4, "12:40-80:40-80:95", -1, SQLITE_STATIC);
        check(sqlite3_step(st), db, "insert");
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec(db, "COMMIT");
    sqlite3_close(db);

    db = openDb(path, passphrase);
    check(sqlite3_prepare_v2(db, "select * from LineTable", -1, &st, nullptr), db, "prepare");
    long long bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        bytes += sqlite3_column_bytes(st, 0) + sqlite3_column_bytes(st, 3);
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (bytes == 0) std::exit(1);
}

// (a) open, key, one statement, close.
void storePattern(const std::string& path, const char* passphrase) {
    sqlite3* db = openDb(path, passphrase);
    exec(db, "select * from LineTable where rowid = 5000");
    sqlite3_close(db);
}

// (c) The store's own workload through the wiring canvas: saveModLineInfo
// (one transaction) and readModLineInfo of a diagram of 50 panels and 100
// wires; beside them the same diagram saved row by row (creatDB,
// saveModuleInfo, saveLineInfo: an open-key-insert-close cycle per row).
// Keyed under the default passphrase, plain with the empty one.
struct StoreDiagram {
    QWidget parent;
    CLineDrawer* canvas = new CLineDrawer(&parent);

    StoreDiagram() {
        parent.resize(1600, 1200);
        std::vector<CDeveModule*> panels;
        for (int i = 0; i < 50; ++i) {
            auto* m = new CDeveModule(&parent);
            m->appID = 5;
            m->ModID = i + 1;
            m->deviceName = QStringLiteral("Device %1").arg(i + 1);
            m->labelTxt = QStringLiteral("Stage box %1").arg(i + 1);
            m->setGeometry(20 + (i % 10) * 150, 20 + (i / 10) * 235, 117, 230);
            canvas->AddDevModule(m);
            panels.push_back(m);
        }
        // Two wires from each panel's numbered ports to the next panel's.
        for (int w = 0; w < 100; ++w) {
            CDeveModule* a = panels[size_t(w / 2)];
            CDeveModule* b = panels[size_t((w / 2 + 1) % 50)];
            Liner line;
            line.LineID = QString::number(130105143022125LL + w);
            line.fModID = a->ModID;
            line.fportindex = 4 + w % 2;
            line.tModID = b->ModID;
            line.jportindex = 6 + w % 2;
            line.fromAppID = line.toAppID = 5;
            line.points = {a->getModevDevPort(line.fportindex), QPoint(a->x() + 130, a->y() + 40),
                           QPoint(a->x() + 130, b->y() + 60), b->getModevDevPort(line.jportindex)};
            a->addLineWithID(line.fportindex, line.LineID);
            b->addLineWithID(line.jportindex, line.LineID);
            canvas->lineList.push_back(line);
        }
    }
};

void saveDiagram(StoreDiagram& d) {
    d.canvas->moduleList.clear();
    d.canvas->saveModLineInfo();
}

void saveRowByRow(StoreDiagram& d) {
    d.canvas->moduleList.clear();
    d.canvas->creatDB();
    d.canvas->saveModuleInfo();
    d.canvas->saveLineInfo();
}

void readDiagram() {
    CLineDrawer reader;
    reader.readModLineInfo();
    if (reader.moduleList.size() != 50 || reader.lineList.size() != 100) {
        std::fprintf(stderr, "diagram read back incomplete\n");
        std::exit(1);
    }
}

void storeWorkload(const QTemporaryDir& dir, const char* where) {
    StoreDiagram d;
    const QByteArray plainPath = dir.filePath("store-plain").toUtf8();
    const QByteArray keyedPath = dir.filePath("store-keyed").toUtf8();
    // The store reads its file and passphrase from the environment at every
    // operation.
    const auto plainly = [&](const std::function<void()>& run) {
        return [&, run] {
            qputenv(wiringstore::kPathVariable, plainPath);
            qputenv(wiringstore::kPassphraseVariable, "");
            run();
        };
    };
    const auto keyed = [&](const std::function<void()>& run) {
        return [&, run] {
            qputenv(wiringstore::kPathVariable, keyedPath);
            qunsetenv(wiringstore::kPassphraseVariable);
            run();
        };
    };
    const auto save = [&] { saveDiagram(d); };
    const auto rows = [&] { saveRowByRow(d); };
    const auto [savePlain, saveKeyed] = bestOfEach(plainly(save), keyed(save), 9);
    const auto [readPlain, readKeyed] = bestOfEach(plainly(readDiagram), keyed(readDiagram), 15);
    const auto [rowsPlain, rowsKeyed] = bestOfEach(plainly(rows), keyed(rows), 2);
    qunsetenv(wiringstore::kPathVariable);

    std::printf("(c) the store through the canvas, 50 panels and 100 wires, %s:\n", where);
    std::printf("    saveModLineInfo   plain %8.2f ms   keyed %8.2f ms   ratio %.2fx (goal <= "
                "1.30x)\n",
                savePlain * 1e3, saveKeyed * 1e3, saveKeyed / savePlain);
    std::printf("    readModLineInfo   plain %8.2f ms   keyed %8.2f ms   ratio %.2fx (goal <= "
                "1.30x)\n",
                readPlain * 1e3, readKeyed * 1e3, readKeyed / readPlain);
    std::printf("    saved row by row  plain %8.2f ms   keyed %8.2f ms   ratio %.2fx\n",
                rowsPlain * 1e3, rowsKeyed * 1e3, rowsKeyed / rowsPlain);
}

} // namespace

int main(int argc, char** argv) {
    // The canvas and its panels are widgets; nothing is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || wiringdb::registerVfs() != SQLITE_OK) return 1;
    const std::string plain = dir.filePath("plain.db").toStdString();
    const std::string keyed = dir.filePath("keyed.db").toStdString();
    const char* pass = "quarterpin527";

    std::printf("wiring store database: plain SQLite beside the page cipher (AES-256-ECB)\n");

    // The first use of a passphrase pays for PBKDF2; every later open finds
    // the derived key in the cache.
    const double firstKey = secondsOf([&] { wiringdb::deriveKey(pass); });
    const double cachedKey = secondsOf([&] { wiringdb::deriveKey(pass); });
    std::printf("key derivation: first use %.1f ms, then %.4f ms (cached)\n", firstKey * 1e3,
                cachedKey * 1e3);

    const auto [bPlain, bKeyed] = bestOfEach([&] { insertsThenRead(plain, nullptr); },
                                             [&] { insertsThenRead(keyed, pass); }, 7);
    std::printf("(b) 10000 inserts in one transaction, then a full read:\n");
    std::printf("    plain %8.2f ms   keyed %8.2f ms   ratio %.2fx (goal <= 1.30x)\n", bPlain * 1e3,
                bKeyed * 1e3, bKeyed / bPlain);

    const auto [cPlain, cKeyed] = bestOfEach([&] { insertsThenRead(plain, nullptr, false); },
                                             [&] { insertsThenRead(keyed, pass, false); }, 7);
    std::printf("    the same without disk flushes (synchronous=OFF):\n");
    std::printf("    plain %8.2f ms   keyed %8.2f ms   ratio %.2fx\n", cPlain * 1e3, cKeyed * 1e3,
                cKeyed / cPlain);

    constexpr int kOps = 200;
    const auto [aPlain, aKeyed] = bestOfEach(
        [&] {
            for (int i = 0; i < kOps; ++i)
                storePattern(plain, nullptr);
        },
        [&] {
            for (int i = 0; i < kOps; ++i)
                storePattern(keyed, pass);
        },
        5);
    std::printf("(a) open, key, one statement, close, %d times:\n", kOps);
    std::printf("    plain %8.3f ms/op   keyed %8.3f ms/op   ratio %.2fx\n", aPlain * 1e3 / kOps,
                aKeyed * 1e3 / kOps, aKeyed / aPlain);

    storeWorkload(dir, "files in the temporary folder");
    // On a memory file system the disk flushes, which vary a lot from run to
    // run on a busy machine, drop out and the cipher's own cost shows.
    if (QTemporaryDir shm(QStringLiteral("/dev/shm/bench_store-XXXXXX")); shm.isValid())
        storeWorkload(shm, "files in /dev/shm (no disk flushes)");
    return 0;
}
