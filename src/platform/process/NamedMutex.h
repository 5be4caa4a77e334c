#pragma once
// Machine-wide named locks that guard against a second instance. A lock is an
// abstract unix socket bound to a name derived from the lock's name: the kernel
// lets one socket hold a name at a time and frees it when the process ends, so a
// crashed owner never leaves a stale lock behind.

#include <string>
#include <vector>

class NamedMutexSet {
public:
    NamedMutexSet() = default;
    ~NamedMutexSet();
    NamedMutexSet(const NamedMutexSet&) = delete;
    NamedMutexSet& operator=(const NamedMutexSet&) = delete;

    // Takes the lock `name` (any bytes) and keeps it while this set lives.
    // Returns false when it existed already, held by this or another process.
    bool acquire(const std::string& name);

private:
    std::vector<int> held_;
};
