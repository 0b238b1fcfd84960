#include "wiring/WiringStore.h"

#include "platform/DebugOutput.h"
#include "platform/StrConvert.h"
#include "wiring/PageCipher.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace wiringstore {
namespace {

// Column definitions, in table order, exactly as the tables were always made:
// the pieces are joined with nothing between them and stay in the schema.
constexpr const char* kLineColumns[] = {
    "[LineID] VARCHAR(16) DEFAULT NULL UNIQUE NOT NULL PRIMARY KEY,",
    "[Linewidth] INTEGER DEFAULT 1 NULL,",
    "[LineColor] INTEGER DEFAULT 0 NULL,",
    "[isDotPre] BOOLEAN DEFAULT false NULL,",
    "[isDotTail] bOOLEAN DEFAULT false NULL,",
    "[LineNumOfNol6] INTEGER DEFAULT 1 NULL,",
    "[fromAppID] INTEGER DEFAULT 80  NULL,",
    "[fModID] INTEGER  NULL,",
    "[fportindex] INTEGER DEFAULT 0 NULL,",
    "[toAppID] INTEGER DEFAULT 0 NULL,",
    "[tModID] INTEGER DEFAULT 0 NULL,",
    "[jportindex] INTEGER DEFAULT 1 NULL,",
    "[jportType] INTEGER DEFAULT 2 NULL,",
    "[isShow] BOOLEAN DEFAULT true NULL,",
    "[linePters] TEXT DEFAULT NULL NULL )",
};

constexpr const char* kModuleColumns[] = {
    "[ModID] INTEGER DEFAULT 0 UNIQUE NOT NULL PRIMARY KEY,",
    "[modLx] INTEGER DEFAULT 0 NULL,",
    "[modLy] INTEGER DEFAULT 0 NULL,",
    "[modWidth] INTEGER DEFAULT 0 NULL,",
    "[modHeight] INTEGER DEFAULT 0 NULL,",
    "[appID] INTEGER DEFAULT 0 NULL,",
    "[deviceID] INTEGER DEFAULT 0 NULL,",
    "[lineNumOfNol6] INTEGER DEFAULT 0 NULL,",
    "[txtFlag] INTEGER DEFAULT 1 NULL,",
    "[deviceName] VARCHAR(20) DEFAULT NULL NULL,",
    "[labelTxt] nvARCHAR(20) DEFAULT NULL NULL,",
    "[DeviceInfo] TEXT DEFAULT NULL NULL,",
    "[headInfo] TEXT DEFAULT NULL NULL )",
};

// Diagnostics, as the store has always written them.
constexpr char kOpenFailed[] = "Can't open or create database:";
constexpr char kDropLineFailed[] = "process to drop table line eror";
constexpr char kDropModuleFailed[] = "process to drop modDevtable  eror";
constexpr char kCreateLineFailed[] = "process to crate line table error";
constexpr char kCreateLineDone[] = "process to created line table sucessfull";
constexpr char kCreateModuleFailed[] = "process to crate devicemode table error";
constexpr char kCreateModuleDone[] = "process to created devicemode table sucessfull";
constexpr char kInsertModuleDone[] = "insert to modDevtable sucessfully--------------";
constexpr char kInsertModuleFailed[] = "insert to modDevtable error:";
constexpr char kInsertLineDone[] = "insert to table sucessfully--------------";
constexpr char kInsertLineFailed[] = "insert to table error:";
// Texts of our own for the two refusals the store adds.
constexpr char kBadTableName[] = "table name is not a plain identifier:";
constexpr char kSaveRolledBack[] = "save of the diagram rolled back, the stored one is kept";

void debugText(const char* text) {
    platform::debugOutput(QByteArray(text));
}

// A text, one blank and a detail, as the canvas writes its diagnostics.
void debugText(const char* text, const QByteArray& detail) {
    platform::debugOutput(QByteArray(text) + ' ' + detail);
}

bool namesUsable(std::initializer_list<const QString*> names) {
    for (const QString* name : names) {
        if (!isPlainIdentifier(*name)) {
            debugText(kBadTableName, name->toUtf8());
            return false;
        }
    }
    return true;
}

QByteArray joined(QByteArray head, std::span<const char* const> pieces) {
    for (const char* piece : pieces)
        head += piece;
    return head;
}

struct StatementDeleter {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

Statement prepare(sqlite3* db, const QByteArray& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return Statement(stmt);
}

bool exec(sqlite3* db, const QByteArray& sql) {
    return sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Drops and makes both tables; a failing step writes its text and ends it.
bool makeTables(sqlite3* db, const QString& lineTable, const QString& moduleTable) {
    const QByteArray lineSql = createLineTableSql(lineTable);
    const QByteArray moduleSql = createModuleTableSql(moduleTable);
    if (!exec(db, dropTableSql(lineTable))) {
        debugText(kDropLineFailed);
        return false;
    }
    if (!exec(db, dropTableSql(moduleTable))) {
        debugText(kDropModuleFailed);
        return false;
    }
    if (!exec(db, lineSql)) {
        debugText(kCreateLineFailed);
        return false;
    }
    debugText(kCreateLineDone);
    if (!exec(db, moduleSql)) {
        debugText(kCreateModuleFailed);
        return false;
    }
    debugText(kCreateModuleDone);
    return true;
}

// Prepares, binds, steps and finalizes one insert, writing its outcome. With
// mayRun false nothing is executed and the insert reports its failure.
bool insertRow(sqlite3* db, const QByteArray& sql, std::span<const SqlValue> row,
               const char* doneText, const char* failedText, bool mayRun = true) {
    Statement stmt = mayRun ? prepare(db, sql) : nullptr;
    bool done = false;
    if (stmt) {
        int index = 1;
        for (const SqlValue& value : row) {
            if (const int* number = std::get_if<int>(&value)) {
                sqlite3_bind_int(stmt.get(), index, *number);
            } else {
                const QByteArray text = std::get<QString>(value).toUtf8();
                // Never NULL: an empty QByteArray's data is still "".
                sqlite3_bind_text(stmt.get(), index, text.constData(), int(text.size()),
                                  SQLITE_TRANSIENT);
            }
            ++index;
        }
        done = sqlite3_step(stmt.get()) == SQLITE_DONE;
    }
    if (done)
        debugText(doneText);
    else
        debugText(failedText, sql);
    return done;
}

} // namespace

QByteArray storePassphrase() {
    const QByteArray value = qgetenv(kPassphraseVariable);
    return qEnvironmentVariableIsSet(kPassphraseVariable) ? value : QByteArray(kDefaultPassphrase);
}

QString storePath() {
    const QString value = qEnvironmentVariable(kPathVariable);
    return value.isEmpty() ? QString::fromLatin1(kDefaultPath) : value;
}

bool isPlainIdentifier(const QString& name) {
    if (name.isEmpty()) return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        if (!letter && !(digit && i > 0)) return false;
    }
    return true;
}

QByteArray dropTableSql(const QString& table) {
    return "drop table if exists  " + table.toUtf8() + ' ';
}

QByteArray createLineTableSql(const QString& table) {
    return joined("CREATE TABLE  " + table.toUtf8() + " ( ", kLineColumns);
}

QByteArray createModuleTableSql(const QString& table) {
    return joined("CREATE TABLE  " + table.toUtf8() + "  ( ", kModuleColumns);
}

QByteArray insertModuleSql(const QString& table) {
    return "insert into " + table.toUtf8() +
           " ( "
           "ModID,modLx,modLy,"
           "modWidth,modHeight,appID,"
           "deviceID,lineNumOfNol6,txtFlag,deviceName,"
           "labelTxt,DeviceInfo,headInfo ) "
           "values(?,?,?,?,?,?,?,?,?,?,?,?,?)";
}

QByteArray insertLineSql(const QString& table) {
    return "insert into " + table.toUtf8() +
           " ( "
           "LineID,Linewidth,LineColor,"
           "isDotPre,isDotTail,LineNumOfNol6,"
           "fromAppID,fModID,fportindex,"
           "toAppID,tModID,jportindex,jportType,"
           "isShow,linePters) "
           "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
}

QByteArray selectAllSql(const QString& table) {
    return "select * from " + table.toUtf8();
}

QString pointListText(const QList<QPoint>& points) {
    QString text;
    for (const QPoint& point : points) {
        if (!text.isEmpty()) text += u'-';
        text += QString::number(std::max(point.x(), 0)) + u':' +
                QString::number(std::max(point.y(), 0));
    }
    return text;
}

QList<QPoint> fetchPoints(const QString& text) {
    // Every "-" is a line break; lines end at CR, LF or CR LF, and a break at
    // the very end makes no empty last line.
    QList<QPoint> points;
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && text.at(end) != u'-' && text.at(end) != u'\r' && text.at(end) != u'\n')
            ++end;
        const QString line = text.mid(start, end - start);
        if (end < n && text.at(end) == u'\r' && end + 1 < n && text.at(end + 1) == u'\n') ++end;
        start = end + 1;
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0) continue;
        const int x = platform::StrToInt(platform::Trim(line.left(colon)));
        const int y = platform::StrToInt(platform::Trim(line.mid(colon + 1)));
        points.append(QPoint(x, y));
    }
    return points;
}

int RowView::integer(int column) const {
    return sqlite3_column_int(stmt_, column);
}

QString RowView::text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text ? QString::fromUtf8(text) : QStringLiteral("(null)");
}

StoreConnection::StoreConnection() {
    sqlite3* db = nullptr;
    if (wiringdb::open(storePath().toUtf8().constData(), &db) != SQLITE_OK) {
        debugText(kOpenFailed);
        sqlite3_close(db);
        return;
    }
    const QByteArray passphrase = storePassphrase();
    if (wiringdb::key(db, passphrase.constData(), int(passphrase.size())) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    // Takes effect only on a file that has no page yet; the store's files
    // have always had pages of 1 KiB.
    exec(db, "PRAGMA page_size=" + QByteArray::number(wiringdb::kDefaultPageSize));
    db_ = db;
}

StoreConnection::~StoreConnection() {
    if (db_) sqlite3_close(db_);
}

void createTables(const QString& lineTable, const QString& moduleTable) {
    if (!namesUsable({&lineTable, &moduleTable})) return;
    StoreConnection connection;
    if (connection.isOpen()) makeTables(connection.handle(), lineTable, moduleTable);
}

bool insertModule(const QString& moduleTable, std::span<const SqlValue> row) {
    if (!namesUsable({&moduleTable})) return false;
    StoreConnection connection;
    return connection.isOpen() && insertRow(connection.handle(), insertModuleSql(moduleTable), row,
                                            kInsertModuleDone, kInsertModuleFailed);
}

bool insertLine(const QString& lineTable, std::span<const SqlValue> row) {
    if (!namesUsable({&lineTable})) return false;
    StoreConnection connection;
    return connection.isOpen() && insertRow(connection.handle(), insertLineSql(lineTable), row,
                                            kInsertLineDone, kInsertLineFailed);
}

bool saveDiagram(const QString& lineTable, const QString& moduleTable,
                 std::span<const SqlRow> modules, std::span<const SqlRow> lines) {
    if (!namesUsable({&lineTable, &moduleTable})) return false;
    StoreConnection connection;
    if (!connection.isOpen()) return false;
    sqlite3* db = connection.handle();
    // The write lock is taken at once, so nothing else slips in between the
    // drop and the last insert.
    // Taking it is the first touch of the file, where the drop used to be:
    // a file that cannot be written (locked, or under another key) reports
    // as the failed drop did.
    bool ok = exec(db, "BEGIN IMMEDIATE");
    if (!ok) debugText(kDropLineFailed);
    ok = ok && makeTables(db, lineTable, moduleTable);
    // Every row still gets its insert and its text, as separate saves would
    // give. After an error that ended the transaction nothing more runs:
    // statements outside it would write to the old tables one by one.
    const QByteArray moduleSql = insertModuleSql(moduleTable);
    for (const SqlRow& row : modules) {
        const bool run = sqlite3_get_autocommit(db) == 0;
        ok = insertRow(db, moduleSql, row, kInsertModuleDone, kInsertModuleFailed, run) && ok;
    }
    const QByteArray lineSql = insertLineSql(lineTable);
    for (const SqlRow& row : lines) {
        const bool run = sqlite3_get_autocommit(db) == 0;
        ok = insertRow(db, lineSql, row, kInsertLineDone, kInsertLineFailed, run) && ok;
    }
    if (ok && exec(db, "COMMIT")) return true;
    if (sqlite3_get_autocommit(db) == 0) exec(db, "ROLLBACK");
    debugText(kSaveRolledBack);
    return false;
}

void readTable(const QString& table, const std::function<void(const RowView&)>& onRow) {
    if (!namesUsable({&table})) return;
    StoreConnection connection;
    if (!connection.isOpen()) return;
    // Declared after the connection, so it is finalized before the close,
    // also when onRow throws.
    Statement stmt = prepare(connection.handle(), selectAllSql(table));
    if (!stmt) return;
    const RowView row(stmt.get());
    while (sqlite3_step(stmt.get()) == SQLITE_ROW)
        onRow(row);
}

} // namespace wiringstore
