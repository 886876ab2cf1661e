#pragma once

#include "store/device_memory.h"

namespace qb::test {

// The remembered-device file, counting its rewrites.
struct CountingDeviceMemory : DeviceMemory {
    using DeviceMemory::DeviceMemory;
    void _write(const std::vector<RememberedSignIn>& entries) override {
        ++writes;
        DeviceMemory::_write(entries);
    }
    int writes = 0;
};

}  // namespace qb::test
