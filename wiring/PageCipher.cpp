#include "wiring/PageCipher.h"

// First cut: the VFS passes pages through unencrypted; keying reports an error
// so that nothing is silently left plain.
namespace wiringdb {

int registerVfs() {
    return SQLITE_OK;
}

int open(const char* path, sqlite3** db, int flags) {
    return sqlite3_open_v2(path, db, flags, nullptr);
}

int openKeyed(const char* path, sqlite3** db, std::string_view passphrase, int, int flags) {
    const int rc = open(path, db, flags);
    if (rc != SQLITE_OK) return rc;
    return key(*db, passphrase.data(), static_cast<int>(passphrase.size()));
}

int key(sqlite3*, const void* passphrase, int length) {
    return (passphrase == nullptr || length == 0) ? SQLITE_OK : SQLITE_ERROR;
}

int rekey(sqlite3*, const void*, int) {
    return SQLITE_ERROR;
}

bool isOnVfs(sqlite3*) {
    return false;
}
bool isKeyed(sqlite3*) {
    return false;
}

DerivedKey deriveKey(std::string_view) {
    return {};
}

void releaseKeyCache() {}

} // namespace wiringdb
