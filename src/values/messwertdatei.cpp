#include "values/messwertdatei.h"

#include "base/datetime.h"
#include "base/messagetext.h"
#include "base/safefile.h"
#include "base/textutil.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// Counts in the file header are read as 32-bit integers.
constexpr size_t kMaxCount = 2147483647;

bool isWritableToken(std::string_view text) {
    return !text.empty() && text.find_first_of(" \t\r\n") == std::string_view::npos;
}

// The bytes of a file. Left uninitialised until read: filling several megabytes with zeros only
// to overwrite them at once costs as much as a good part of reading them.
struct FileText {
    std::unique_ptr<char[]> bytes;
    size_t capacity = 0, size = 0;

    std::string_view View() const { return {bytes.get(), size}; }
    void Reserve(size_t n) {
        auto larger = std::make_unique_for_overwrite<char[]>(n);
        if (size > 0) std::memcpy(larger.get(), bytes.get(), size);
        bytes = std::move(larger);
        capacity = n;
    }
};

// The whole content of a plain file; 0 or the error code.
int readWholeFile(const std::string& path, FileText& text) {
    // Non-blocking, so that a FIFO without a writer cannot stop the program; it is refused
    // below in any case.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return errno != 0 ? errno : -1;
    int code = 0;
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        code = errno != 0 ? errno : -1;
    else if (S_ISDIR(info.st_mode))
        code = EISDIR;
    else if (!S_ISREG(info.st_mode))
        code = EINVAL;
    else if (info.st_size > kMaxMeasuredValueFileBytes)
        code = EFBIG;
    if (code == 0) {
        // Sized for the file as it is now, one byte more so that its end is seen without
        // another round; the file may still grow while it is read.
        text.Reserve(static_cast<size_t>(info.st_size) + 1);
        for (;;) {
            if (text.size == text.capacity) {
                if (static_cast<long long>(text.size) > kMaxMeasuredValueFileBytes) {
                    code = EFBIG;
                    break;
                }
                text.Reserve(text.capacity + std::max<size_t>(65536, text.capacity / 2));
            }
            const ssize_t n = ::read(fd, text.bytes.get() + text.size, text.capacity - text.size);
            if (n < 0) {
                if (errno == EINTR) continue;
                code = errno != 0 ? errno : -1;
                break;
            }
            if (n == 0) break;
            text.size += static_cast<size_t>(n);
        }
        if (code == 0 && static_cast<long long>(text.size) > kMaxMeasuredValueFileBytes)
            code = EFBIG;
    }
    ::close(fd);
    return code;
}

} // namespace

t_messwertdatei::t_messwertdatei(bool stamp) {
    Reset(stamp);
}

void t_messwertdatei::Reset(bool stamp) {
    versionText = "3.0";
    version = kFileVersion3;
    date.clear();
    time.clear();
    headerLines.clear();
    series_.clear();
    if (stamp) {
        const double now = NowDateTime();
        date = FormatDate(now);
        time = FormatTime(now);
    }
}

t_messwertreihe* t_messwertdatei::Series(int number) {
    return number >= 1 && number <= SeriesCount() ? series_[static_cast<size_t>(number - 1)].get()
                                                  : nullptr;
}

const t_messwertreihe* t_messwertdatei::Series(int number) const {
    return number >= 1 && number <= SeriesCount() ? series_[static_cast<size_t>(number - 1)].get()
                                                  : nullptr;
}

t_messwertreihe* t_messwertdatei::AddSeries(std::unique_ptr<t_messwertreihe> series) {
    if (!series) return nullptr;
    series_.push_back(std::move(series));
    return series_.back().get();
}

t_messwertreihe& t_messwertdatei::NewSeries(int seriesNumber) {
    return *AddSeries(std::make_unique<t_messwertreihe>(seriesNumber));
}

bool t_messwertdatei::Read(t_textlinereader& in) {
    Reset(false);
    if (ReadAll(in)) return true;
    Reset(false);
    return false;
}

bool t_messwertdatei::ReadAll(t_textlinereader& in) {
    std::string_view line, token;
    in.Expect(ExpectFileHead);
    if (!in.Next(line)) return false;
    t_linetokens header(line);
    if (!header.Next(token) || token != kMagic) return false;
    if (!header.Next(token)) return false;
    if (token == "3.0")
        version = kFileVersion3;
    else if (token == "1" || token == "1.0")
        version = kFileVersion1;
    else
        return false;
    versionText.assign(token);
    int count = 0;
    if (!header.Next(token) || !ReadFileInteger(token, false, count) || count < 1) return false;
    if (!header.Next(token) || !TakeFileDate(token, date)) return false;
    if (!header.Next(token) || !TakeFileTime(token, time)) return false;
    int headerCount = 2; // version 1: always two header lines
    if (version == kFileVersion3) {
        int countPlusOne = 0;
        if (!header.Next(token) || !ReadFileInteger(token, false, countPlusOne) || countPlusOne < 1)
            return false;
        headerCount = countPlusOne - 1;
    }
    if (!header.AtEnd()) return false;
    in.Expect(ExpectHeaderLine);
    if (static_cast<size_t>(headerCount) > in.Remaining()) {
        in.EndsEarly();
        return false;
    }
    headerLines.reserve(static_cast<size_t>(headerCount));
    for (int i = 0; i < headerCount; ++i) {
        in.Next(line);
        headerLines.emplace_back(line);
    }
    // The series count is not trusted for an allocation: every series takes lines, so a
    // count beyond the file fails as soon as they run out.
    for (int i = 0; i < count; ++i) {
        auto series = std::make_unique<t_messwertreihe>(0);
        if (!series->ReadSeries(in, version)) return false;
        series_.push_back(std::move(series));
    }
    return true;
}

bool t_messwertdatei::Write(std::string& out) const {
    if (series_.empty() || !isWritableToken(date) || !isWritableToken(time)) return false;
    if (series_.size() > kMaxCount || headerLines.size() >= kMaxCount) return false;
    std::string checked;
    if (!TakeFileDate(date, checked) || !TakeFileTime(time, checked)) return false;
    for (const std::string& line : headerLines)
        if (line.find('\n') != std::string::npos) return false;

    const size_t before = out.size();
    size_t estimate = 128;
    for (const auto& series : series_)
        estimate += 256 + static_cast<size_t>(series->Count()) *
                              (static_cast<size_t>(series->ValuesPerArray()) * 12 + 2);
    out.reserve(before + estimate);

    char number[24];
    out += kMagic;
    out += " 3.0 ";
    out.append(number, std::to_chars(number, number + sizeof number, series_.size()).ptr);
    out += ' ';
    out += date;
    out += ' ';
    out += time;
    out += ' ';
    out.append(number, std::to_chars(number, number + sizeof number, headerLines.size() + 1).ptr);
    out += kLineEnd;
    for (const std::string& line : headerLines) {
        out += line;
        out += kLineEnd;
    }
    for (const auto& series : series_) {
        if (!series->WriteSeries(out, kFileVersion3)) {
            out.resize(before);
            return false;
        }
    }
    return true;
}

int ReadMeasuredValueFile(const std::string& path, std::unique_ptr<t_messwertdatei>& file,
                          MeasuredValueFileProblem* problem) {
    file.reset();
    FileText text;
    const int code = readWholeFile(path, text);
    if (code != 0) return code;
    auto result = std::make_unique<t_messwertdatei>(false);
    t_textlinereader in(text.View());
    if (!result->Read(in)) {
        if (problem) *problem = {in.FailedLine(), in.LineCount(), in.Expected()};
        return -1;
    }
    file = std::move(result);
    return 0;
}

int WriteMeasuredValueFile(const std::string& path, const t_messwertdatei& file) {
    std::string text;
    if (!file.Write(text)) return -1;
    errno = 0;
    if (WriteFileReplacing(path, text)) return 0;
    return errno > 0 ? errno : -1;
}

std::string DescribeFileProblem(const MeasuredValueFileProblem& problem) {
    if (problem.expected <= 0) return {};
    const std::string expected = LoadText(kFileExpectationText, problem.expected);
    if (problem.line > problem.lineCount)
        return FormatTextItem(kFileProblemText, 2, static_cast<int>(problem.lineCount), expected);
    return FormatTextItem(kFileProblemText, 1, static_cast<int>(problem.line), expected);
}
