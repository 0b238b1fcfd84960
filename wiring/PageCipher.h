#pragma once
// The wiring store's page cipher: an SQLite VFS over the system library that
// keeps the main database file and its rollback journal encrypted with
// AES-256 in ECB mode over every 16-byte block of every page (page 1
// included, no reserved bytes, the page number playing no part).
//
// A connection opened on the VFS is plain until it is keyed. Keys are given
// as passphrases and turned into AES-256 keys with PBKDF2-HMAC-SHA256 (fixed
// salt and iteration count below, so another implementation can open the
// file); derived keys are cached per passphrase for the life of the process.
//
// The same keys can be given in SQL: PRAGMA key / hexkey / rekey / hexrekey
// (hex: the passphrase bytes written as hex digits). WAL is refused on this
// VFS. Open connections with open() or openKeyed() below: a connection
// opened on the VFS by name with sqlite3_open_v2 works too, but only key()
// and rekey() then move its temporary data into memory, PRAGMA key cannot.
// Only the main database is encrypted: the system SQLite ignores
// ATTACH ... KEY and reads an attached schema before any key could be given,
// so attached databases are plain (the store attaches none).
#include <array>
#include <cstdint>
#include <sqlite3.h>
#include <string_view>

namespace wiringdb {

// Name under which the VFS is registered (never as the default VFS).
inline constexpr const char* kVfsName = "wiringdb-cipher";

// Key derivation: PBKDF2-HMAC-SHA256(passphrase, kKdfSalt, kKdfIterations),
// 32 bytes of output. Changing either makes existing files unreadable.
inline constexpr std::string_view kKdfSalt = "tovark-wiring-store-v1";
inline constexpr unsigned kKdfIterations = 100000;

// Page size given to a database file that is still empty when it is opened
// with open or openKeyed (SQLite's own default here is 4096).
inline constexpr int kDefaultPageSize = 1024;

using DerivedKey = std::array<std::uint8_t, 32>;

// Registers the VFS once per process, wrapping the default VFS of the moment.
// Safe to call from any thread, any number of times. Returns an SQLite code.
int registerVfs();

// Opens `path` on the VFS (registering it first), keeps its temporary data
// (temporary tables, sorts, statement journals) in memory, and gives a file
// that is still empty `pageSize`. Like sqlite3_open_v2, *db is set whenever
// memory allowed it, also on failure, and must be closed.
int open(const char* path, sqlite3** db, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
         int pageSize = kDefaultPageSize);

// The store's pattern in one call: open as above, then key with
// `passphrase` (empty: plain). Returns the first failing SQLite code.
int openKeyed(const char* path, sqlite3** db, std::string_view passphrase,
              int pageSize = kDefaultPageSize,
              int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);

// Keys the main database of `db`. A null or empty passphrase installs nothing
// and succeeds (the database is used plain, or keeps the key it has). A
// negative length means a zero-terminated passphrase. A connection that is not
// on this VFS gives SQLITE_MISUSE and is never used plain by mistake. Out of
// memory gives SQLITE_NOMEM with nothing installed. A wrong key is not
// detected here: the first statement then fails with SQLITE_NOTADB, and the
// right key can be given afterwards. SQLITE_BUSY, with nothing changed, while
// the connection holds a lock on the file (a transaction that has read or
// written, a statement not yet reset, exclusive locking mode once the file
// was read), unless the key is the one already in force: the pages it has
// cached were read under the old key. PRAGMA key and hexkey follow the same
// rules.
int key(sqlite3* db, const void* passphrase, int length);

// Re-encrypts the main database under a new passphrase; null or empty
// decrypts it. Every page is rewritten in one transaction held under an
// exclusive lock; on success the new key reads and writes through `db`, on
// failure nothing changes. SQLITE_BUSY while `db` (or anyone) has a
// transaction open or `db` holds a lock; SQLITE_READONLY through a read-only
// connection (the file is left as it is). Needs a file path and memory the
// size of the database. PRAGMA rekey and hexrekey follow the same rules.
int rekey(sqlite3* db, const void* passphrase, int length);

// True when the main database of `db` is on this VFS / currently keyed.
bool isOnVfs(sqlite3* db);
bool isKeyed(sqlite3* db);

// The AES-256 key for a passphrase (cached; the first call per passphrase
// pays for the derivation). Throws std::bad_alloc when memory runs out.
DerivedKey deriveKey(std::string_view passphrase);

// Zeroes and drops every cached derived key that no connection still uses.
void releaseKeyCache();

} // namespace wiringdb
