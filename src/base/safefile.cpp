#include "base/safefile.h"

#include <atomic>
#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::atomic<unsigned> tempCounter{0};
} // namespace

bool WriteFileReplacing(const std::string& path, std::string_view contents) {
    namespace fs = std::filesystem;
    if (path.empty()) return false;
    std::error_code ec;
    fs::path target(path);
    if (fs::is_symlink(target, ec)) {
        const fs::path resolved = fs::canonical(target, ec);
        if (!ec) target = resolved;
    }
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    const std::string base = target.filename().string();
    if (base.empty()) return false;

    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = (folder / ("." + base + ".tmp-" + std::to_string(::getpid()) + "-" +
                          std::to_string(tempCounter++)))
                   .string();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;

    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        // Best effort: a settings file made private (or shared) by its owner stays so.
        (void)!::fchown(fd, old.st_uid, old.st_gid);
        (void)!::fchmod(fd, old.st_mode & 07777);
    }

    bool ok = true;
    const char* data = contents.data();
    size_t left = contents.size();
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
        } else {
            data += n;
            left -= static_cast<size_t>(n);
        }
    }
    // Without the sync a crash shortly after the rename could leave an empty file on some
    // file systems, which is exactly what the temporary file is there to prevent.
    if (ok && ::fsync(fd) != 0) ok = false;
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (!ok)
        errno = writeError; // the reason is the write's, not the close's
    else if (!closed)
        ok = false;
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) {
        const int error = errno; // the reason of the failure, for the operator's message
        ::unlink(temp.c_str());
        errno = error;
    }
    return ok;
}
