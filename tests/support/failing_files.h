#pragma once

namespace qb::test {

// While it lives, every database file of the process is reached through a layer that fails as a broken
// disk would: a read of the database file that fails, or a disk too full for the shared-memory index.
class FailingFiles {
public:
    enum class Fault { ReadFails, DiskFull };
    explicit FailingFiles(Fault fault);
    ~FailingFiles();
    FailingFiles(const FailingFiles&) = delete;
    FailingFiles& operator=(const FailingFiles&) = delete;
};

}  // namespace qb::test
