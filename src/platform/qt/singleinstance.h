#pragma once
#include <QLockFile>
#include <QString>
#include <memory>

namespace platform::qt {

// Makes sure only one program instance runs per program folder. The lock file is taken
// from the operating system's point of view (a crashed instance leaves a stale lock that
// the next start recognises and removes).
class SingleInstanceLock {
public:
    SingleInstanceLock(const QString& folder, const QString& name);
    ~SingleInstanceLock();
    enum class Acquired {
        Ok,
        HeldByAnother, // another running instance holds the lock
        NotWritable,   // the lock cannot be made: the folder is read-only (or gone)
    };
    Acquired acquire();

private:
    std::unique_ptr<QLockFile> lock_;
};

} // namespace platform::qt
