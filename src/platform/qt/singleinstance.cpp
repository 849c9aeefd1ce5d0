#include "platform/qt/singleinstance.h"

#include <QDir>

namespace platform::qt {

SingleInstanceLock::SingleInstanceLock(const QString& folder, const QString& name)
    : lock_(std::make_unique<QLockFile>(QDir(folder).filePath(name + QStringLiteral(".lock")))) {
    // Never let the lock go stale by age: only a dead owner makes it stale.
    lock_->setStaleLockTime(0);
}

SingleInstanceLock::~SingleInstanceLock() {
    if (lock_->isLocked()) lock_->unlock();
}

SingleInstanceLock::Acquired SingleInstanceLock::acquire() {
    if (lock_->tryLock(0)) return Acquired::Ok;
    // A folder that cannot be written is no other instance: telling the operator one is
    // running would send them looking for it.
    return lock_->error() == QLockFile::LockFailedError ? Acquired::HeldByAnother
                                                        : Acquired::NotWritable;
}

} // namespace platform::qt
