#pragma once
// The wiring store without any window: where the database lies and how it is
// keyed, the statement texts (the CREATE texts end up in the file's schema,
// so they are kept byte for byte), the point-list text of a wire, and the
// open-key-work-close cycle every store operation runs. The canvas maps its
// module and wire records onto the plain rows used here.
#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QString>

#include <functional>
#include <span>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace wiringstore {

// Settings. The passphrase and the file can be changed without a rebuild;
// the defaults are the ones every existing store file was written with.
inline constexpr char kPassphraseVariable[] = "TOVARK_WIRING_PASSPHRASE";
inline constexpr char kPathVariable[] = "TOVARK_WIRING_DB";
inline constexpr char kDefaultPassphrase[] = "quarterpin527";
inline constexpr char kDefaultPath[] = "iomLib"; // no directory: the current one

QByteArray storePassphrase();
QString storePath();

// Table names are spliced into the statements, so only plain identifiers
// (ASCII letters, digits and underscore, not starting with a digit) are used.
bool isPlainIdentifier(const QString& name);

// Statement texts for the given table names.
QByteArray dropTableSql(const QString& table);
QByteArray createLineTableSql(const QString& table);
QByteArray createModuleTableSql(const QString& table);
QByteArray insertModuleSql(const QString& table);
QByteArray insertLineSql(const QString& table);
QByteArray selectAllSql(const QString& table);

// Point-list text: "x:y" per point, joined by "-". A minus sign would read
// back as a separator, so coordinates below 0 are written as 0.
QString pointListText(const QList<QPoint>& points);
// The points of a point-list text. Pieces without ":" are skipped; a piece
// whose x or y is not an integer throws EConvertError.
QList<QPoint> fetchPoints(const QString& text);

// One value to bind: an integer or a text (bound as UTF-8, copied by the
// engine; an empty text stays the empty text, never NULL).
using SqlValue = std::variant<int, QString>;
using SqlRow = std::vector<SqlValue>;

// Column access of the row a select is on.
class RowView {
public:
    explicit RowView(sqlite3_stmt* stmt) : stmt_(stmt) {}
    int integer(int column) const;
    // The text up to its first zero byte; a NULL column reads as "(null)".
    QString text(int column) const;

private:
    sqlite3_stmt* stmt_;
};

// One connection of one store operation: opened on the page cipher's file
// system, keyed with the store passphrase, closed when it goes out of scope,
// on every path. An open failure writes the store's text; a key failure is
// silent.
class StoreConnection {
public:
    StoreConnection();
    ~StoreConnection();
    StoreConnection(const StoreConnection&) = delete;
    StoreConnection& operator=(const StoreConnection&) = delete;

    bool isOpen() const { return db_ != nullptr; }
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// The store operations on plain rows. Module rows are nine integers and four
// texts, wire rows a text, thirteen integers and the point-list text, in the
// column order of the tables.
void createTables(const QString& lineTable, const QString& moduleTable);
bool insertModule(const QString& moduleTable, std::span<const SqlValue> row);
bool insertLine(const QString& lineTable, std::span<const SqlValue> row);
// Drops and makes both tables and inserts every row, as one transaction on
// one connection: the same rows and texts as the single operations one after
// the other, but any failure, or a crash part-way, leaves the earlier tables
// as they were. Returns whether the new diagram was committed.
bool saveDiagram(const QString& lineTable, const QString& moduleTable,
                 std::span<const SqlRow> modules, std::span<const SqlRow> lines);
// Calls onRow for each row of the table, in table order. An exception from
// onRow ends the read (statement finalized, database closed) and leaves it.
void readTable(const QString& table, const std::function<void(const RowView&)>& onRow);

} // namespace wiringstore
