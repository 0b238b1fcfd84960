#include "wiring/PageCipher.h"

#include "platform/DebugOutput.h"

#include <mbedtls/aes.h>
#include <mbedtls/md.h>
#include <mbedtls/pkcs5.h>
#include <mbedtls/platform_util.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace wiringdb {
namespace {

constexpr int kBlock = 16;

// ---------------------------------------------------------------------------
// Key material

void cryptoWarmUp() {
    // mbed TLS probes the CPU for AES instructions on first use and keeps the
    // answer in unguarded statics; probing once here, under call_once, keeps
    // later use from several threads read-only.
    static std::once_flag once;
    std::call_once(once, [] {
        mbedtls_aes_context ctx;
        mbedtls_aes_init(&ctx);
        unsigned char key[32] = {};
        unsigned char block[kBlock] = {};
        mbedtls_aes_setkey_enc(&ctx, key, 256);
        mbedtls_aes_crypt_ecb(&ctx, MBEDTLS_AES_ENCRYPT, block, block);
        mbedtls_aes_free(&ctx);
    });
}

// One derived key with its two key schedules. Computing the schedules once per
// key (not per page) gives the same bytes, and the schedules are only read
// afterwards, so connections on several threads can share them.
class KeyMaterial {
public:
    KeyMaterial() {
        mbedtls_aes_init(&enc_);
        mbedtls_aes_init(&dec_);
    }
    ~KeyMaterial() {
        mbedtls_aes_free(&enc_); // zeroes the schedule
        mbedtls_aes_free(&dec_);
        mbedtls_platform_zeroize(key_.data(), key_.size());
    }
    KeyMaterial(const KeyMaterial&) = delete;
    KeyMaterial& operator=(const KeyMaterial&) = delete;

    // Throws std::bad_alloc when mbed TLS cannot allocate.
    void derive(std::string_view passphrase) {
        mbedtls_md_context_t md;
        mbedtls_md_init(&md);
        int rc = mbedtls_md_setup(&md, mbedtls_md_info_from_type(MBEDTLS_MD_SHA256), 1);
        if (rc == 0)
            rc = mbedtls_pkcs5_pbkdf2_hmac(
                &md, reinterpret_cast<const unsigned char*>(passphrase.data()), passphrase.size(),
                reinterpret_cast<const unsigned char*>(kKdfSalt.data()), kKdfSalt.size(),
                kKdfIterations, static_cast<std::uint32_t>(key_.size()), key_.data());
        mbedtls_md_free(&md);
        if (rc == 0) rc = mbedtls_aes_setkey_enc(&enc_, key_.data(), 256);
        if (rc == 0) rc = mbedtls_aes_setkey_dec(&dec_, key_.data(), 256);
        if (rc != 0) throw std::bad_alloc();
    }

    const DerivedKey& key() const { return key_; }

    // ECB over every whole 16-byte block; a tail shorter than a block stays.
    void encrypt(unsigned char* data, std::size_t length) const {
        run(enc_, MBEDTLS_AES_ENCRYPT, data, length);
    }
    void decrypt(unsigned char* data, std::size_t length) const {
        run(dec_, MBEDTLS_AES_DECRYPT, data, length);
    }

private:
    static void run(const mbedtls_aes_context& ctx, int mode, unsigned char* data,
                    std::size_t length) {
        // The context is not modified by a block operation; the API only
        // lacks the const.
        auto* c = const_cast<mbedtls_aes_context*>(&ctx);
        for (std::size_t i = 0; i + kBlock <= length; i += kBlock)
            mbedtls_aes_crypt_ecb(c, mode, data + i, data + i);
    }

    DerivedKey key_{};
    mbedtls_aes_context enc_;
    mbedtls_aes_context dec_;
};

using KeyPtr = std::shared_ptr<const KeyMaterial>;

// The store keys every operation with the same passphrase, and PBKDF2 is slow
// on purpose: derived keys are kept per passphrase for the life of the
// process. Entries are never moved, so no stray copy of a passphrase is left
// behind in memory.
struct CacheEntry {
    std::string passphrase;
    KeyPtr key;
    ~CacheEntry() { mbedtls_platform_zeroize(passphrase.data(), passphrase.size()); }
};

struct KeyCache {
    std::mutex mutex;
    std::vector<std::unique_ptr<CacheEntry>> entries;
};

KeyCache& keyCache() {
    static KeyCache cache;
    return cache;
}

// Throws std::bad_alloc.
KeyPtr keyFor(std::string_view passphrase) {
    cryptoWarmUp();
    KeyCache& cache = keyCache();
    std::lock_guard lock(cache.mutex);
    for (const auto& e : cache.entries)
        if (e->passphrase == passphrase) return e->key;
    auto material = std::make_shared<KeyMaterial>();
    material->derive(passphrase);
    auto entry = std::make_unique<CacheEntry>();
    entry->passphrase.assign(passphrase.data(), passphrase.size());
    entry->key = material;
    cache.entries.push_back(std::move(entry));
    return material;
}

// ---------------------------------------------------------------------------
// Per-database state shared by the main file and its rollback journal

struct Keys {
    KeyPtr read;  // decrypts the file; encrypts journal pages
    KeyPtr write; // encrypts database pages; differs from read only inside a rekey
    bool playback = false;
};

class MainState {
public:
    explicit MainState(std::string path) : path_(std::move(path)) {}

    Keys keys() const {
        std::lock_guard lock(mutex_);
        return keys_;
    }
    void setKeys(KeyPtr read, KeyPtr write) {
        std::lock_guard lock(mutex_);
        keys_.read = std::move(read);
        keys_.write = std::move(write);
    }
    // While journal records are read back, the pages that return to the
    // database are the old contents and must go back under the read key,
    // whatever the write key is at that moment (a failed rekey).
    void setPlayback(bool on) {
        std::lock_guard lock(mutex_);
        keys_.playback = on;
    }
    const std::string& path() const { return path_; }

private:
    mutable std::mutex mutex_;
    Keys keys_;
    const std::string path_;
};

// The journal finds its database by the name pointer: SQLite hands the
// journal a name inside the same allocation as the database name, and
// sqlite3_filename_database() leads back to that exact pointer, which is
// unique for each open connection.
struct Registry {
    std::mutex mutex;
    std::unordered_map<const char*, std::weak_ptr<MainState>> byName;
};

Registry& registry() {
    static Registry r;
    return r;
}

// openKeyed hands its key to the next database file this thread opens, so
// that SQLite's first look at the header (made while opening, before any key
// call) already reads the real page size instead of guessing and re-reading.
thread_local KeyPtr t_keyForNextOpen;

// ---------------------------------------------------------------------------
// The VFS

enum class Kind { MainDb, Journal, Other };

struct FileExtra {
    Kind kind = Kind::Other;
    std::shared_ptr<MainState> main;
    const char* registeredName = nullptr;
    int lockLevel = SQLITE_LOCK_NONE;
    bool readOnly = false; // the main file was opened (or fell back to) read-only
    std::vector<unsigned char> scratch;
    // Journal checksum translation: the offset of the checksum word that
    // follows the last record data written or read, and what to add to it.
    sqlite3_int64 pendingWriteAt = -1;
    std::uint32_t pendingWriteDelta = 0;
    sqlite3_int64 pendingReadAt = -1;
    std::uint32_t pendingReadDelta = 0;

    unsigned char* scratchOf(std::size_t n) {
        if (scratch.size() < n) scratch.resize(n); // may throw std::bad_alloc
        return scratch.data();
    }
};

struct CipherFile {
    sqlite3_file base;
    FileExtra* extra; // constructed in place after this struct, destroyed in xClose
    sqlite3_file* real;
};

constexpr std::size_t alignUp(std::size_t n) {
    return (n + 7) & ~std::size_t(7);
}
constexpr std::size_t kExtraOffset = alignUp(sizeof(CipherFile));
constexpr std::size_t kRealOffset = kExtraOffset + alignUp(sizeof(FileExtra));
static_assert(alignof(FileExtra) <= 8 && alignof(CipherFile) <= 8);

sqlite3_vfs g_vfs;
sqlite3_vfs* g_real = nullptr;

sqlite3_vfs* realVfs(sqlite3_vfs* vfs) {
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}
CipherFile* cf(sqlite3_file* f) {
    return reinterpret_cast<CipherFile*>(f);
}
sqlite3_file* realOf(sqlite3_file* f) {
    return cf(f)->real;
}

std::uint32_t get32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           p[3];
}
void put32(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// The bytes SQLite adds into a journal record's checksum (after its nonce).
std::uint32_t sampledSum(const unsigned char* page, int pageSize) {
    std::uint32_t sum = 0;
    for (int i = pageSize - 200; i > 0; i -= 200)
        sum += page[i];
    return sum;
}

// A journal record is a 4-byte page number, the page, then a 4-byte
// checksum; records follow a header of whole sectors, so page data always
// sits at an offset of 4 modulo 8 and headers at multiples of 8.
bool isRecordData(int amount, sqlite3_int64 offset) {
    return amount >= 512 && amount <= 65536 && (amount & (amount - 1)) == 0 && offset % 8 == 4;
}

int realRead(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
    sqlite3_file* r = realOf(f);
    return r->pMethods->xRead(r, buf, amount, offset);
}
int realWrite(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
    sqlite3_file* r = realOf(f);
    return r->pMethods->xWrite(r, buf, amount, offset);
}

// Reads [offset, offset+amount) of an encrypted file and decrypts it. Whole
// blocks past the end of the file read as zeros, as SQLite expects.
int readDecrypted(sqlite3_file* f, unsigned char* out, int amount, sqlite3_int64 offset,
                  const KeyMaterial& key) {
    const sqlite3_int64 first = offset & ~sqlite3_int64(kBlock - 1);
    const sqlite3_int64 end = (offset + amount + kBlock - 1) & ~sqlite3_int64(kBlock - 1);
    const bool aligned = first == offset && end == offset + amount;
    const int span = static_cast<int>(end - first);
    unsigned char* buf = out;
    if (!aligned) {
        try {
            buf = cf(f)->extra->scratchOf(span);
        } catch (const std::bad_alloc&) {
            return SQLITE_IOERR_NOMEM;
        }
    }
    int rc = realRead(f, buf, span, first);
    if (rc == SQLITE_OK) {
        key.decrypt(buf, span);
    } else if (rc == SQLITE_IOERR_SHORT_READ) {
        sqlite3_int64 size = 0;
        sqlite3_file* r = realOf(f);
        if (r->pMethods->xFileSize(r, &size) != SQLITE_OK) return SQLITE_IOERR_READ;
        const sqlite3_int64 valid = std::clamp<sqlite3_int64>(size - first, 0, span);
        const int whole = static_cast<int>(valid & ~sqlite3_int64(kBlock - 1));
        key.decrypt(buf, whole);
        std::memset(buf + whole, 0, span - whole);
    } else {
        return rc;
    }
    if (!aligned) std::memcpy(out, buf + (offset - first), amount);
    return rc;
}

// Encrypts and writes. SQLite writes whole pages; anything else is merged
// into the blocks it touches.
int writeEncrypted(sqlite3_file* f, const unsigned char* in, int amount, sqlite3_int64 offset,
                   const KeyMaterial& key) {
    const sqlite3_int64 first = offset & ~sqlite3_int64(kBlock - 1);
    const sqlite3_int64 end = (offset + amount + kBlock - 1) & ~sqlite3_int64(kBlock - 1);
    const int span = static_cast<int>(end - first);
    unsigned char* buf = nullptr;
    try {
        buf = cf(f)->extra->scratchOf(span);
    } catch (const std::bad_alloc&) {
        return SQLITE_IOERR_NOMEM;
    }
    if (first != offset || end != offset + amount) {
        const int rc = readDecrypted(f, buf, span, first, key);
        if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return rc;
        // readDecrypted used the same scratch only when unaligned; first/end
        // are aligned here, so buf holds the decrypted blocks.
    }
    std::memcpy(buf + (offset - first), in, amount);
    key.encrypt(buf, span);
    return realWrite(f, buf, span, first);
}

void debugLine(const char* text) {
    platform::debugOutput(QByteArray("page cipher: ") + text);
}

// --- io methods --------------------------------------------------------------

void destroyExtra(CipherFile* f) {
    FileExtra* x = f->extra;
    if (!x) return;
    if (x->registeredName) {
        Registry& reg = registry();
        std::lock_guard lock(reg.mutex);
        auto it = reg.byName.find(x->registeredName);
        if (it != reg.byName.end() && it->second.lock() == x->main) reg.byName.erase(it);
    }
    if (x->kind == Kind::Journal && x->main) x->main->setPlayback(false);
    x->~FileExtra();
    f->extra = nullptr;
}

int xClose(sqlite3_file* file) {
    CipherFile* f = cf(file);
    int rc = SQLITE_OK;
    if (f->real->pMethods) rc = f->real->pMethods->xClose(f->real);
    destroyExtra(f);
    return rc;
}

int xRead(sqlite3_file* file, void* buf, int amount, sqlite3_int64 offset) {
    FileExtra& x = *cf(file)->extra;
    auto* out = static_cast<unsigned char*>(buf);
    if (x.kind == Kind::MainDb) {
        const Keys k = x.main->keys();
        if (k.read) return readDecrypted(file, out, amount, offset, *k.read);
        return realRead(file, buf, amount, offset);
    }
    if (x.kind == Kind::Journal && x.main) {
        if (isRecordData(amount, offset)) {
            x.main->setPlayback(true);
            x.pendingReadAt = -1;
            const int rc = realRead(file, buf, amount, offset);
            const Keys k = x.main->keys();
            if (rc != SQLITE_OK || !k.read) return rc;
            const std::uint32_t cipherSum = sampledSum(out, amount);
            k.read->decrypt(out, amount);
            x.pendingReadAt = offset + amount;
            x.pendingReadDelta = sampledSum(out, amount) - cipherSum;
            return rc;
        }
        if (amount == 4 && offset == x.pendingReadAt) {
            x.pendingReadAt = -1;
            const int rc = realRead(file, buf, amount, offset);
            if (rc == SQLITE_OK) put32(out, get32(out) + x.pendingReadDelta);
            return rc;
        }
    }
    return realRead(file, buf, amount, offset);
}

int xWrite(sqlite3_file* file, const void* buf, int amount, sqlite3_int64 offset) {
    FileExtra& x = *cf(file)->extra;
    const auto* in = static_cast<const unsigned char*>(buf);
    if (x.kind == Kind::MainDb) {
        const Keys k = x.main->keys();
        const KeyPtr& key = k.playback ? k.read : k.write;
        if (key) return writeEncrypted(file, in, amount, offset, *key);
        return realWrite(file, buf, amount, offset);
    }
    if (x.kind == Kind::Journal && x.main) {
        if (isRecordData(amount, offset)) {
            x.pendingWriteAt = -1;
            const Keys k = x.main->keys();
            if (!k.read) return realWrite(file, buf, amount, offset);
            unsigned char* page = nullptr;
            try {
                page = x.scratchOf(amount);
            } catch (const std::bad_alloc&) {
                return SQLITE_IOERR_NOMEM;
            }
            std::memcpy(page, in, amount);
            const std::uint32_t plainSum = sampledSum(page, amount);
            k.read->encrypt(page, amount);
            x.pendingWriteAt = offset + amount;
            x.pendingWriteDelta = sampledSum(page, amount) - plainSum;
            return realWrite(file, page, amount, offset);
        }
        if (amount == 4 && offset == x.pendingWriteAt) {
            x.pendingWriteAt = -1;
            unsigned char word[4];
            put32(word, get32(in) + x.pendingWriteDelta);
            return realWrite(file, word, 4, offset);
        }
        if (offset % 8 == 0) x.main->setPlayback(false); // a header: a new transaction or the end
    }
    return realWrite(file, buf, amount, offset);
}

int xTruncate(sqlite3_file* file, sqlite3_int64 size) {
    FileExtra& x = *cf(file)->extra;
    if (x.kind == Kind::Journal && x.main) x.main->setPlayback(false);
    sqlite3_file* r = realOf(file);
    return r->pMethods->xTruncate(r, size);
}

int xSync(sqlite3_file* file, int flags) {
    sqlite3_file* r = realOf(file);
    return r->pMethods->xSync(r, flags);
}

int xFileSize(sqlite3_file* file, sqlite3_int64* size) {
    sqlite3_file* r = realOf(file);
    return r->pMethods->xFileSize(r, size);
}

int xLock(sqlite3_file* file, int level) {
    sqlite3_file* r = realOf(file);
    const int rc = r->pMethods->xLock(r, level);
    if (rc == SQLITE_OK) cf(file)->extra->lockLevel = level;
    return rc;
}

int xUnlock(sqlite3_file* file, int level) {
    sqlite3_file* r = realOf(file);
    const int rc = r->pMethods->xUnlock(r, level);
    FileExtra& x = *cf(file)->extra;
    if (rc == SQLITE_OK) x.lockLevel = level;
    if (x.kind == Kind::MainDb && level <= SQLITE_LOCK_SHARED) x.main->setPlayback(false);
    return rc;
}

int xCheckReservedLock(sqlite3_file* file, int* out) {
    sqlite3_file* r = realOf(file);
    return r->pMethods->xCheckReservedLock(r, out);
}

int keyMainFile(FileExtra& x, KeyPtr newKey);
int rekeyMainFile(FileExtra& x, KeyPtr newKey);
int keyFromText(const char* value, bool hex, std::string& passphrase);

int pragma(sqlite3_file* file, char** args) {
    FileExtra& x = *cf(file)->extra;
    const char* name = args[1];
    const char* value = args[2];
    if (sqlite3_stricmp(name, "journal_mode") == 0 && value && sqlite3_stricmp(value, "wal") == 0) {
        args[0] = sqlite3_mprintf("WAL is not available on an encrypted store");
        return SQLITE_ERROR;
    }
    const bool isKey = sqlite3_stricmp(name, "key") == 0;
    const bool isHexKey = sqlite3_stricmp(name, "hexkey") == 0;
    const bool isRekey = sqlite3_stricmp(name, "rekey") == 0;
    const bool isHexRekey = sqlite3_stricmp(name, "hexrekey") == 0;
    if (!(isKey || isHexKey || isRekey || isHexRekey)) {
        sqlite3_file* r = realOf(file);
        return r->pMethods->xFileControl(r, SQLITE_FCNTL_PRAGMA, args);
    }
    if (!value) {
        args[0] = sqlite3_mprintf("PRAGMA %s needs a value", name);
        return SQLITE_ERROR;
    }
    std::string passphrase;
    int rc = keyFromText(value, isHexKey || isHexRekey, passphrase);
    if (rc != SQLITE_OK) {
        args[0] = sqlite3_mprintf("PRAGMA %s: an even number of hex digits expected", name);
        return rc;
    }
    KeyPtr key;
    try {
        if (!passphrase.empty()) key = keyFor(passphrase);
    } catch (const std::bad_alloc&) {
        rc = SQLITE_NOMEM;
    }
    mbedtls_platform_zeroize(passphrase.data(), passphrase.size());
    if (rc == SQLITE_OK && (isKey || isHexKey))
        rc = keyMainFile(x, std::move(key));
    else if (rc == SQLITE_OK)
        rc = rekeyMainFile(x, std::move(key));
    if (rc != SQLITE_OK) args[0] = sqlite3_mprintf("%s", sqlite3_errstr(rc));
    return rc;
}

int xFileControl(sqlite3_file* file, int op, void* arg) {
    if (op == SQLITE_FCNTL_PRAGMA && cf(file)->extra->kind == Kind::MainDb) {
        try {
            return pragma(file, static_cast<char**>(arg));
        } catch (const std::bad_alloc&) {
            return SQLITE_NOMEM;
        }
    }
    sqlite3_file* r = realOf(file);
    return r->pMethods->xFileControl(r, op, arg);
}

int xSectorSize(sqlite3_file* file) {
    sqlite3_file* r = realOf(file);
    return r->pMethods->xSectorSize(r);
}

int xDeviceCharacteristics(sqlite3_file* file) {
    sqlite3_file* r = realOf(file);
    return r->pMethods->xDeviceCharacteristics(r);
}

// Version 1: no shared memory (so no WAL) and no memory mapping, which would
// hand SQLite the encrypted bytes directly.
const sqlite3_io_methods kIoMethods = {1,
                                       xClose,
                                       xRead,
                                       xWrite,
                                       xTruncate,
                                       xSync,
                                       xFileSize,
                                       xLock,
                                       xUnlock,
                                       xCheckReservedLock,
                                       xFileControl,
                                       xSectorSize,
                                       xDeviceCharacteristics,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr};

int xOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    CipherFile* f = cf(file);
    f->base.pMethods = nullptr;
    f->extra = nullptr;
    f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kRealOffset);
    f->real->pMethods = nullptr;
    if (flags & SQLITE_OPEN_WAL) {
        debugLine("a write-ahead log was refused");
        return SQLITE_CANTOPEN;
    }
    f->extra = new (reinterpret_cast<char*>(file) + kExtraOffset) FileExtra;
    FileExtra& x = *f->extra;
    try {
        if (flags & SQLITE_OPEN_MAIN_DB) {
            x.kind = Kind::MainDb;
            x.main = std::make_shared<MainState>(name ? std::string(name) : std::string());
            if (t_keyForNextOpen) x.main->setKeys(t_keyForNextOpen, t_keyForNextOpen);
            t_keyForNextOpen.reset();
            if (name) {
                Registry& reg = registry();
                std::lock_guard lock(reg.mutex);
                reg.byName[name] = x.main;
                x.registeredName = name;
            }
        } else if (flags & SQLITE_OPEN_MAIN_JOURNAL) {
            x.kind = Kind::Journal;
            if (name) {
                const char* db = sqlite3_filename_database(name);
                Registry& reg = registry();
                std::lock_guard lock(reg.mutex);
                auto it = reg.byName.find(db);
                if (it != reg.byName.end()) x.main = it->second.lock();
            }
            if (!x.main) debugLine("a journal without its database was opened");
        } else {
            // Statement journals and temporary databases stay in memory for
            // the store (temp_store=MEMORY); one on disk is worth knowing of.
            debugLine("an auxiliary file was opened");
        }
    } catch (const std::bad_alloc&) {
        destroyExtra(f);
        return SQLITE_NOMEM;
    }
    sqlite3_vfs* r = realVfs(vfs);
    int opened = 0;
    const int rc = r->xOpen(r, name, f->real, flags, &opened);
    if (outFlags) *outFlags = opened;
    if (rc != SQLITE_OK) {
        if (f->real->pMethods) f->real->pMethods->xClose(f->real);
        destroyExtra(f);
        return rc;
    }
    // The unix layer falls back to read-only when the file is not writable
    // and says so only in the flags it hands back.
    x.readOnly = ((flags | opened) & SQLITE_OPEN_READONLY) != 0;
    f->base.pMethods = &kIoMethods;
    return SQLITE_OK;
}

int xDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    return realVfs(vfs)->xDelete(realVfs(vfs), name, syncDir);
}
int xAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return realVfs(vfs)->xAccess(realVfs(vfs), name, flags, out);
}
int xFullPathname(sqlite3_vfs* vfs, const char* name, int n, char* out) {
    return realVfs(vfs)->xFullPathname(realVfs(vfs), name, n, out);
}
void* xDlOpen(sqlite3_vfs* vfs, const char* name) {
    return realVfs(vfs)->xDlOpen(realVfs(vfs), name);
}
void xDlError(sqlite3_vfs* vfs, int n, char* out) {
    realVfs(vfs)->xDlError(realVfs(vfs), n, out);
}
void (*xDlSym(sqlite3_vfs* vfs, void* h, const char* sym))(void) {
    return realVfs(vfs)->xDlSym(realVfs(vfs), h, sym);
}
void xDlClose(sqlite3_vfs* vfs, void* h) {
    realVfs(vfs)->xDlClose(realVfs(vfs), h);
}
int xRandomness(sqlite3_vfs* vfs, int n, char* out) {
    return realVfs(vfs)->xRandomness(realVfs(vfs), n, out);
}
int xSleep(sqlite3_vfs* vfs, int us) {
    return realVfs(vfs)->xSleep(realVfs(vfs), us);
}
int xCurrentTime(sqlite3_vfs* vfs, double* t) {
    return realVfs(vfs)->xCurrentTime(realVfs(vfs), t);
}
int xGetLastError(sqlite3_vfs* vfs, int n, char* out) {
    return realVfs(vfs)->xGetLastError ? realVfs(vfs)->xGetLastError(realVfs(vfs), n, out) : 0;
}
int xCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* t) {
    return realVfs(vfs)->xCurrentTimeInt64(realVfs(vfs), t);
}
int xSetSystemCall(sqlite3_vfs* vfs, const char* name, sqlite3_syscall_ptr p) {
    return realVfs(vfs)->xSetSystemCall(realVfs(vfs), name, p);
}
sqlite3_syscall_ptr xGetSystemCall(sqlite3_vfs* vfs, const char* name) {
    return realVfs(vfs)->xGetSystemCall(realVfs(vfs), name);
}
const char* xNextSystemCall(sqlite3_vfs* vfs, const char* name) {
    return realVfs(vfs)->xNextSystemCall(realVfs(vfs), name);
}

int g_registerResult = SQLITE_OK;

void doRegister() {
    cryptoWarmUp();
    // Statement journals stay in memory: on disk they would hold plain pages
    // of a keyed database. Possible only before SQLite is initialised; keyed
    // connections also get temp_store=MEMORY, which covers the same ground.
    sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, -1);
    g_registerResult = sqlite3_initialize();
    if (g_registerResult != SQLITE_OK) return;
    g_real = sqlite3_vfs_find(nullptr);
    if (!g_real) {
        g_registerResult = SQLITE_ERROR;
        return;
    }
    g_vfs = {};
    g_vfs.iVersion = std::min(g_real->iVersion, 3);
    g_vfs.szOsFile = static_cast<int>(kRealOffset + alignUp(g_real->szOsFile));
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = kVfsName;
    g_vfs.pAppData = g_real;
    g_vfs.xOpen = xOpen;
    g_vfs.xDelete = xDelete;
    g_vfs.xAccess = xAccess;
    g_vfs.xFullPathname = xFullPathname;
    g_vfs.xDlOpen = g_real->xDlOpen ? xDlOpen : nullptr;
    g_vfs.xDlError = g_real->xDlError ? xDlError : nullptr;
    g_vfs.xDlSym = g_real->xDlSym ? xDlSym : nullptr;
    g_vfs.xDlClose = g_real->xDlClose ? xDlClose : nullptr;
    g_vfs.xRandomness = xRandomness;
    g_vfs.xSleep = xSleep;
    g_vfs.xCurrentTime = xCurrentTime;
    g_vfs.xGetLastError = xGetLastError;
    if (g_vfs.iVersion >= 2) g_vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
    if (g_vfs.iVersion >= 3) {
        g_vfs.xSetSystemCall = xSetSystemCall;
        g_vfs.xGetSystemCall = xGetSystemCall;
        g_vfs.xNextSystemCall = xNextSystemCall;
    }
    g_registerResult = sqlite3_vfs_register(&g_vfs, 0);
}

// The cipher file behind the main database of db, or null when it is not on
// this VFS (an in-memory database has no file at all).
CipherFile* mainFileOf(sqlite3* db) {
    if (!db) return nullptr;
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file)
        return nullptr;
    if (file->pMethods != &kIoMethods) return nullptr;
    CipherFile* f = cf(file);
    return f->extra && f->extra->kind == Kind::MainDb ? f : nullptr;
}

int keyFromText(const char* value, bool hex, std::string& passphrase) {
    if (!hex) {
        passphrase = value;
        return SQLITE_OK;
    }
    const std::size_t n = std::strlen(value);
    if (n % 2 != 0) return SQLITE_ERROR;
    passphrase.resize(n / 2);
    for (std::size_t i = 0; i < n; ++i) {
        const char c = value[i];
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            return SQLITE_ERROR;
        passphrase[i / 2] = static_cast<char>((i % 2 == 0) ? v << 4 : (passphrase[i / 2] | v));
    }
    return SQLITE_OK;
}

// Holds a connection's own mutex (none when SQLite runs single-threaded);
// the mutex is recursive, so the connection can still be used meanwhile.
class DbMutex {
public:
    explicit DbMutex(sqlite3* db) : mutex_(sqlite3_db_mutex(db)) { sqlite3_mutex_enter(mutex_); }
    ~DbMutex() { sqlite3_mutex_leave(mutex_); }
    DbMutex(const DbMutex&) = delete;
    DbMutex& operator=(const DbMutex&) = delete;

private:
    sqlite3_mutex* mutex_;
};

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbHandle = std::unique_ptr<sqlite3, DbCloser>;

struct BackupCopy {
    // Copies every page of src into dst in one step; dst rolls back on failure.
    static int run(sqlite3* dst, sqlite3* src) {
        sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
        if (!b) return sqlite3_errcode(dst);
        const int step = sqlite3_backup_step(b, -1);
        const int finish = sqlite3_backup_finish(b);
        if (step != SQLITE_DONE) return step == SQLITE_OK ? SQLITE_ERROR : step;
        return finish;
    }
};

// Rewrites every page of the database under newKey (null: plain). No public
// call dirties every page of a database, so a helper connection holds the
// file under an exclusive lock throughout, copies it to memory and copies it
// back: every page except the pending-byte page is journaled under the old
// key and written under the new one, in one transaction.
int rekeyState(MainState& state, KeyPtr newKey) {
    const Keys old = state.keys();
    if (!old.read && !newKey) return SQLITE_OK;
    if (state.path().empty()) return SQLITE_MISUSE;

    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(state.path().c_str(), &raw, SQLITE_OPEN_READWRITE, kVfsName);
    DbHandle helper(raw);
    if (rc != SQLITE_OK) return rc;
    CipherFile* hf = mainFileOf(helper.get());
    if (!hf) return SQLITE_ERROR;
    MainState& hs = *hf->extra->main;
    hs.setKeys(old.read, old.read);
    rc = sqlite3_exec(helper.get(),
                      "PRAGMA temp_store=MEMORY; PRAGMA locking_mode=EXCLUSIVE;"
                      "BEGIN EXCLUSIVE; COMMIT;",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;

    raw = nullptr;
    rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    DbHandle copy(raw);
    if (rc != SQLITE_OK) return rc;
    rc = BackupCopy::run(copy.get(), helper.get());
    if (rc != SQLITE_OK) return rc;

    hs.setKeys(old.read, newKey);
    rc = BackupCopy::run(helper.get(), copy.get());
    if (rc != SQLITE_OK) {
        hs.setKeys(old.read, old.read);
        return rc;
    }
    hs.setKeys(newKey, newKey);
    copy.reset();
    rc = sqlite3_close(helper.release());
    state.setKeys(newKey, newKey);
    return rc == SQLITE_OK ? SQLITE_OK : rc;
}

// A new key applies to the pages read and written from then on. While the
// connection holds a lock on the file the engine trusts the pages it has
// cached (read under the old key) and would write them back under the new
// one next to pages still under the old one: a file no key reads. Once the
// lock is gone, the engine reads the header again before it uses its cache,
// and under another key that header differs, so the cache is dropped. A key
// is therefore taken only while no lock is held, or when it is the key
// already in force. Both the call and the pragmas ask here.
int mayTakeKey(const FileExtra& x, const KeyPtr& newKey) {
    const Keys current = x.main->keys();
    if (current.read == newKey && current.write == newKey) return SQLITE_OK;
    return x.lockLevel == SQLITE_LOCK_NONE ? SQLITE_OK : SQLITE_BUSY;
}

int keyMainFile(FileExtra& x, KeyPtr newKey) {
    if (!newKey) return SQLITE_OK;
    const int rc = mayTakeKey(x, newKey);
    if (rc == SQLITE_OK) x.main->setKeys(newKey, newKey);
    return rc;
}

// The rewrite runs on a helper connection of its own, so the caller's
// connection is checked here: it must hold no lock (its cache and its
// transaction would not survive the rewrite), and it must be allowed to
// write, since the helper would not know that it is not.
int rekeyMainFile(FileExtra& x, KeyPtr newKey) {
    if (x.lockLevel != SQLITE_LOCK_NONE) return SQLITE_BUSY;
    if (!x.main->keys().read && !newKey) return SQLITE_OK; // plain stays plain
    if (x.readOnly) return SQLITE_READONLY;
    return rekeyState(*x.main, std::move(newKey));
}

int keepTempInMemory(sqlite3* db) {
    return sqlite3_exec(db, "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
}

// Null, empty, or (negative length) zero-terminated text.
std::string_view passphraseView(const void* passphrase, int length) {
    if (!passphrase) return {};
    const char* p = static_cast<const char*>(passphrase);
    return length < 0 ? std::string_view(p) : std::string_view(p, static_cast<std::size_t>(length));
}

} // namespace

int registerVfs() {
    static std::once_flag once;
    std::call_once(once, doRegister);
    return g_registerResult;
}

int open(const char* path, sqlite3** db, int flags, int pageSize) {
    *db = nullptr;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return SQLITE_MISUSE;
    int rc = registerVfs();
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_open_v2(path, db, flags, kVfsName);
    if (rc != SQLITE_OK) return rc;
    // Set before any key can arrive (also by PRAGMA key, where SQL cannot
    // run): temporary tables and sorts never write pages to disk.
    rc = keepTempInMemory(*db);
    if (rc != SQLITE_OK) return rc;
    // The page size of a file is fixed by its first write; only a file that
    // is still empty takes it. An empty file has no schema to read, so this
    // needs no key yet.
    CipherFile* f = mainFileOf(*db);
    sqlite3_int64 size = -1;
    if (f && f->real->pMethods->xFileSize(f->real, &size) == SQLITE_OK && size == 0) {
        char* sql = sqlite3_mprintf("PRAGMA page_size=%d", pageSize);
        if (!sql) return SQLITE_NOMEM;
        rc = sqlite3_exec(*db, sql, nullptr, nullptr, nullptr);
        sqlite3_free(sql);
    }
    return rc;
}

int openKeyed(const char* path, sqlite3** db, std::string_view passphrase, int pageSize,
              int flags) {
    try {
        t_keyForNextOpen = passphrase.empty() ? nullptr : keyFor(passphrase);
    } catch (const std::bad_alloc&) {
        *db = nullptr;
        return SQLITE_NOMEM;
    }
    const int rc = open(path, db, flags, pageSize);
    t_keyForNextOpen.reset();
    if (rc != SQLITE_OK) return rc;
    return key(*db, passphrase.data(), static_cast<int>(passphrase.size()));
}

int key(sqlite3* db, const void* passphrase, int length) {
    CipherFile* f = mainFileOf(db);
    if (!f) return SQLITE_MISUSE;
    const std::string_view pass = passphraseView(passphrase, length);
    if (pass.empty()) return SQLITE_OK;
    KeyPtr k;
    try {
        k = keyFor(pass);
    } catch (const std::bad_alloc&) {
        return SQLITE_NOMEM;
    }
    // The connection's mutex keeps its lock level from changing between the
    // check and the new key, should another thread use the same connection.
    DbMutex lock(db);
    int rc = mayTakeKey(*f->extra, k);
    if (rc == SQLITE_OK) rc = keepTempInMemory(db);
    if (rc == SQLITE_OK) rc = keyMainFile(*f->extra, std::move(k));
    return rc;
}

int rekey(sqlite3* db, const void* passphrase, int length) {
    CipherFile* f = mainFileOf(db);
    if (!f) return SQLITE_MISUSE;
    DbMutex lock(db);
    if (!sqlite3_get_autocommit(db) || sqlite3_txn_state(db, "main") != SQLITE_TXN_NONE ||
        f->extra->lockLevel != SQLITE_LOCK_NONE)
        return SQLITE_BUSY;
    // A zero-length passphrase means no key: a key derived from it could
    // never be given again through key(), which treats it as plain.
    const std::string_view pass = passphraseView(passphrase, length);
    KeyPtr k;
    try {
        if (!pass.empty()) k = keyFor(pass);
    } catch (const std::bad_alloc&) {
        return SQLITE_NOMEM;
    }
    if (k) {
        const int rc = keepTempInMemory(db);
        if (rc != SQLITE_OK) return rc;
    }
    return rekeyMainFile(*f->extra, std::move(k));
}

bool isOnVfs(sqlite3* db) {
    return mainFileOf(db) != nullptr;
}

bool isKeyed(sqlite3* db) {
    CipherFile* f = mainFileOf(db);
    return f && f->extra->main->keys().read != nullptr;
}

DerivedKey deriveKey(std::string_view passphrase) {
    return keyFor(passphrase)->key();
}

void releaseKeyCache() {
    KeyCache& cache = keyCache();
    std::lock_guard lock(cache.mutex);
    std::erase_if(cache.entries, [](const auto& e) { return e->key.use_count() == 1; });
}

} // namespace wiringdb
