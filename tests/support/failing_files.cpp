/*
 * Puts a layer between SQLite and its default file system that forwards calls to the real one and
 * fails chosen operations with an SQLite error code. Constructing a FailingFiles makes the layer
 * the default VFS, so a connection has to be opened during the object's life, without naming
 * another VFS, to pass through it. Each layer file holds a pointer to the real file, and the I/O
 * functions look up the real methods through it. The fault and both VFS records are shared by the
 * whole process.
 */
#include "support/failing_files.h"

#include <sqlite3.h>

#include <cstddef>
#include <stdexcept>

namespace qb::test {

namespace {

// Read at each call, not at open, so a file already open through the layer follows a later change
// of fault.
FailingFiles::Fault activeFault = FailingFiles::Fault::ReadFails;
sqlite3_vfs* realVfs = nullptr;
sqlite3_vfs failingVfs{};

// The layer's file wraps the real one, which follows it in the same allocation.
struct LayerFile {
    // Must stay the first member: SQLite hands back a sqlite3_file pointer, which the functions
    // below cast to LayerFile.
    sqlite3_file base;
    sqlite3_file* real;
    bool mainDatabase;
};

// Rounds the size up to a multiple of 16 to keep the real file aligned. A LayerFile of 24 bytes
// gives (24 + 15) & ~15 = 32.
constexpr std::size_t kRealOffset = (sizeof(LayerFile) + 15) & ~std::size_t(15);

sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<LayerFile*>(file)->real; }
const sqlite3_io_methods& methods(sqlite3_file* file) { return *real(file)->pMethods; }

int layerClose(sqlite3_file* f) { return methods(f).xClose(real(f)); }
int layerRead(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
    // Only the main database file fails; reads of journals and write-ahead logs still go through.
    if (activeFault == FailingFiles::Fault::ReadFails && reinterpret_cast<LayerFile*>(f)->mainDatabase)
        return SQLITE_IOERR_READ;
    return methods(f).xRead(real(f), data, amount, offset);
}
int layerWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    return methods(f).xWrite(real(f), data, amount, offset);
}
int layerTruncate(sqlite3_file* f, sqlite3_int64 size) { return methods(f).xTruncate(real(f), size); }
int layerSync(sqlite3_file* f, int flags) { return methods(f).xSync(real(f), flags); }
int layerFileSize(sqlite3_file* f, sqlite3_int64* size) { return methods(f).xFileSize(real(f), size); }
int layerLock(sqlite3_file* f, int level) { return methods(f).xLock(real(f), level); }
int layerUnlock(sqlite3_file* f, int level) { return methods(f).xUnlock(real(f), level); }
int layerCheckReservedLock(sqlite3_file* f, int* out) { return methods(f).xCheckReservedLock(real(f), out); }
int layerFileControl(sqlite3_file* f, int op, void* arg) { return methods(f).xFileControl(real(f), op, arg); }
int layerSectorSize(sqlite3_file* f) { return methods(f).xSectorSize(real(f)); }
int layerDeviceCharacteristics(sqlite3_file* f) { return methods(f).xDeviceCharacteristics(real(f)); }
// SQLite maps shared memory for the index of a write-ahead log, so DiskFull appears when a
// database in that mode is used. Ordinary writes through layerWrite are not affected.
int layerShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    if (activeFault == FailingFiles::Fault::DiskFull) return SQLITE_FULL;
    return methods(f).xShmMap(real(f), page, size, extend, out);
}
int layerShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return methods(f).xShmLock(real(f), offset, n, flags);
}
void layerShmBarrier(sqlite3_file* f) { methods(f).xShmBarrier(real(f)); }
int layerShmUnmap(sqlite3_file* f, int deleteFlag) { return methods(f).xShmUnmap(real(f), deleteFlag); }

// Version 2 covers the shared-memory methods but not the memory-mapped fetch pair, left null here.
// SQLite therefore has to read database pages through layerRead and cannot go round the fault.
const sqlite3_io_methods layerMethods{2,
                                      layerClose,
                                      layerRead,
                                      layerWrite,
                                      layerTruncate,
                                      layerSync,
                                      layerFileSize,
                                      layerLock,
                                      layerUnlock,
                                      layerCheckReservedLock,
                                      layerFileControl,
                                      layerSectorSize,
                                      layerDeviceCharacteristics,
                                      layerShmMap,
                                      layerShmLock,
                                      layerShmBarrier,
                                      layerShmUnmap,
                                      nullptr,
                                      nullptr};

int layerOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* layer = reinterpret_cast<LayerFile*>(file);
    // SQLite calls xClose after an open, even a failed one, if pMethods is set. It is cleared
    // first and set only when the real file has methods, so layerClose always has something to
    // forward to.
    layer->base.pMethods = nullptr;
    layer->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kRealOffset);
    layer->mainDatabase = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    // The real VFS receives its own record and its own part of the allocation, as its xOpen
    // expects.
    const int rc = realVfs->xOpen(realVfs, name, layer->real, flags, outFlags);
    if (layer->real->pMethods) layer->base.pMethods = &layerMethods;
    return rc;
}

}  // namespace

FailingFiles::FailingFiles(Fault fault) {
    activeFault = fault;
    // Done once per process, before the layer is first registered. Looking up the default later
    // could find the layer itself, which would then forward to itself.
    if (!realVfs) {
        realVfs = sqlite3_vfs_find(nullptr);
        // The copy keeps the real functions for deleting, path handling, time and the rest; only
        // opening is replaced.
        failingVfs = *realVfs;
        failingVfs.zName = "qb-failing-files";
        // SQLite allocates this many bytes per file, so it must cover the layer's part and the
        // real file behind it.
        failingVfs.szOsFile = static_cast<int>(kRealOffset) + realVfs->szOsFile;
        failingVfs.xOpen = layerOpen;
        failingVfs.pNext = nullptr;
    }
    if (sqlite3_vfs_register(&failingVfs, 1) != SQLITE_OK) throw std::runtime_error("could not register the layer");
}

// Makes the real VFS the default again for later connections. Objects should not overlap, since
// the first one destroyed removes the layer for the other as well.
FailingFiles::~FailingFiles() {
    sqlite3_vfs_unregister(&failingVfs);
    sqlite3_vfs_register(realVfs, 1);
}

}  // namespace qb::test
