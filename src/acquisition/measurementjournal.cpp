#include "acquisition/measurementjournal.h"

#include "base/safefile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <type_traits>
#include <variant>

namespace {

const char* const kSignature = "KIV measurement journal 2";
// Written before the header had its checksum; still read, so that a journal waiting across an
// update of the program resumes.
const char* const kSignatureUnsummed = "KIV measurement journal 1";
const char* const kHeaderEnd = "end of header";

std::string number(double value) {
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value); // shortest exact form
    return std::string(buffer, r.ptr);
}

// A value on one line: the journal is line-oriented.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

std::uint32_t checksum(std::string_view text) {
    std::uint32_t h = 2166136261u; // FNV-1a
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

std::string hex(std::uint32_t value) {
    char buffer[16];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    return std::string(buffer, r.ptr);
}

std::string cellText(const std::optional<MeasuredValue>& cell) {
    if (!cell) return "-";
    return hex(cell->flags) + ":" + number(cell->Value());
}

template <typename T> bool readNumber(std::string_view text, T& value) {
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

bool readCell(std::string_view text, std::optional<MeasuredValue>& cell) {
    if (text == "-") {
        cell.reset();
        return true;
    }
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    unsigned flags = 0;
    MeasuredValue v;
    const std::string_view f = text.substr(0, colon);
    const auto r = std::from_chars(f.data(), f.data() + f.size(), flags, 16);
    if (r.ec != std::errc() || r.ptr != f.data() + f.size() || flags > 0xFF) return false;
    if (!readNumber(text.substr(colon + 1), v.value)) return false;
    v.flags = static_cast<std::uint8_t>(flags);
    cell = v;
    return true;
}

std::string readingLine(const MeasurementJournal::Reading& r) {
    std::string line = "R " + std::to_string(r.step) + " " + std::to_string(r.cycle) + " " +
                       std::to_string(r.direction) + " " + std::to_string(r.position) + " " +
                       std::to_string(r.nextStep) + " " + (r.complete ? "1" : "0") + " " +
                       cellText(r.cells[0]) + " " + cellText(r.cells[1]);
    for (double offset : r.offsets)
        line += " " + number(offset);
    // Written only when known, so that a journal of keyed readings stays as it was.
    if (r.timing)
        line += " " + number(r.timing->signal) + " " + number(r.timing->first) + " " +
                number(r.timing->last);
    return line + " *" + hex(checksum(line));
}

std::optional<MeasurementJournal::Reading> parseReading(const std::string& line) {
    const size_t star = line.rfind(" *");
    if (star == std::string::npos) return std::nullopt;
    std::uint32_t sum = 0;
    const std::string_view sumText = std::string_view(line).substr(star + 2);
    const auto r = std::from_chars(sumText.data(), sumText.data() + sumText.size(), sum, 16);
    if (r.ec != std::errc() || r.ptr != sumText.data() + sumText.size()) return std::nullopt;
    const std::string body = line.substr(0, star);
    if (checksum(body) != sum) return std::nullopt;

    std::istringstream words(body);
    std::vector<std::string> w;
    for (std::string word; words >> word;)
        w.push_back(word);
    if ((w.size() != 12 && w.size() != 15) || w[0] != "R") return std::nullopt;
    MeasurementJournal::Reading reading;
    int complete = 0;
    if (!readNumber(w[1], reading.step) || !readNumber(w[2], reading.cycle) ||
        !readNumber(w[3], reading.direction) || !readNumber(w[4], reading.position) ||
        !readNumber(w[5], reading.nextStep) || !readNumber(w[6], complete) ||
        !readCell(w[7], reading.cells[0]) || !readCell(w[8], reading.cells[1]))
        return std::nullopt;
    for (size_t i = 0; i < 3; ++i)
        if (!readNumber(w[9 + i], reading.offsets[i])) return std::nullopt;
    if (w.size() == 15) {
        MeasurementJournal::Reading::Timing t;
        if (!readNumber(w[12], t.signal) || !readNumber(w[13], t.first) ||
            !readNumber(w[14], t.last))
            return std::nullopt;
        reading.timing = t;
    }
    reading.complete = complete != 0;
    return reading;
}

// A reading line; or, in a journal of an earlier version, a reading glued onto the torn rest
// of an append that failed: the complete reading at its end was taken, the rest was not.
std::optional<MeasurementJournal::Reading> parseReadingLine(const std::string& line) {
    if (auto reading = parseReading(line)) return reading;
    for (size_t at = line.find("R ", 1); at != std::string::npos; at = line.find("R ", at + 1))
        if (auto reading = parseReading(line.substr(at))) return reading;
    return std::nullopt;
}

using Header = MeasurementJournal::Header;

// The header's fields in the order they are written, each under its key. A list field takes
// one line per entry. Writer and reader both go by this table, so a field cannot be written
// without being read back.
struct HeaderField {
    const char* key;
    std::variant<std::string Header::*, std::vector<std::string> Header::*, int Header::*,
                 double Header::*, bool Header::*>
        member;
};

const HeaderField kHeaderFields[] = {
    {"out", &Header::outFile},
    {"template", &Header::templateName},
    {"T", &Header::templateLines},
    {"P", &Header::polygonLines},
    {"name", &Header::name},
    {"comment", &Header::comment},
    {"date", &Header::date},
    {"time", &Header::time},
    {"D", &Header::recordData},
    {"dataindex", &Header::recordDataIndex},
    {"start", &Header::start},
    {"surfaceorder", &Header::surfaceOrder},
    {"firstsurface", &Header::firstSurface},
    {"ascending", &Header::ascending},
    {"mark", &Header::mark},
    {"marktext", &Header::markText},
};

// The texts a field is written as, one line each.
std::vector<std::string> fieldTexts(const Header& h, const HeaderField& field) {
    return std::visit(
        [&h](auto member) -> std::vector<std::string> {
            const auto& value = h.*member;
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::vector<std::string>>)
                return value;
            else if constexpr (std::is_same_v<T, std::string>)
                return {value};
            else if constexpr (std::is_same_v<T, bool>)
                return {value ? "1" : "0"};
            else if constexpr (std::is_same_v<T, double>)
                return {number(value)};
            else
                return {std::to_string(value)};
        },
        field.member);
}

// false when the text is no value of the field.
bool readField(const std::string& text, const HeaderField& field, Header& h) {
    return std::visit(
        [&text, &h](auto member) {
            auto& value = h.*member;
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::vector<std::string>>)
                value.push_back(text);
            else if constexpr (std::is_same_v<T, std::string>)
                value = text;
            else if constexpr (std::is_same_v<T, bool>)
                value = text != "0";
            else
                return readNumber(text, value);
            return true;
        },
        field.member);
}

// The line that ends a header of `text` (everything before it).
std::string headerEnd(std::string_view text) {
    return std::string(kHeaderEnd) + " *" + hex(checksum(text));
}

std::string headerText(const Header& h) {
    std::string text = std::string(kSignature) + "\n";
    for (const HeaderField& field : kHeaderFields) {
        // An unmarked measurement's journal stays as it always was.
        if (h.mark == 0 && std::string_view(field.key).starts_with("mark")) continue;
        for (const std::string& value : fieldTexts(h, field))
            text += std::string(field.key) + "=" + oneLine(value) + "\n";
    }
    return text + headerEnd(text) + "\n";
}

bool applyHeaderLine(const std::string& line, Header& h) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return false;
    const std::string key = line.substr(0, equals);
    for (const HeaderField& field : kHeaderFields)
        if (key == field.key) return readField(line.substr(equals + 1), field, h);
    // Keys of later versions are skipped.
    return true;
}

// The journal in `all`; nullopt when its header is damaged or incomplete. `intact` becomes the
// length of what counts: the header and the readings before the first damaged line.
std::optional<MeasurementJournal::Contents> parseJournal(const std::string& all, size_t& intact) {
    MeasurementJournal::Contents contents;
    size_t at = 0;
    bool header = true, signature = false, summed = false;
    while (at < all.size()) {
        const size_t eol = all.find('\n', at);
        // A last line without its end was being written when the process died.
        if (eol == std::string::npos) {
            contents.torn = true;
            break;
        }
        const std::string line = all.substr(at, eol - at);
        const size_t lineStart = at;
        at = eol + 1;
        if (!signature) {
            if (line != kSignature && line != kSignatureUnsummed) return std::nullopt;
            signature = true;
            summed = line == kSignature;
        } else if (header) {
            if (line.starts_with(kHeaderEnd)) {
                if (line != (summed ? headerEnd(std::string_view(all).substr(0, lineStart))
                                    : std::string(kHeaderEnd)))
                    return std::nullopt;
                header = false;
            } else if (!applyHeaderLine(line, contents.header)) {
                return std::nullopt;
            }
        } else {
            auto reading = parseReadingLine(line);
            if (!reading) {
                contents.torn = true;
                break;
            }
            contents.readings.push_back(*reading);
        }
        intact = at;
    }
    if (!signature || header) return std::nullopt;
    return contents;
}

std::optional<std::string> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

MeasurementJournal::MeasurementJournal(std::string path) : path_(std::move(path)) {}

MeasurementJournal::~MeasurementJournal() {
    Close();
}

void MeasurementJournal::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool MeasurementJournal::failed() {
    lastError_ = errno;
    return false;
}

bool MeasurementJournal::Begin(const Header& header) {
    Close();
    lastError_ = 0;
    // The header appears whole or not at all, and its name is on the disk before the first
    // reading is: a journal lost with its folder entry would take the readings with it.
    if (!WriteFileReplacing(path_, headerText(header)) || !syncFolder()) return failed();
    return Reopen();
}

bool MeasurementJournal::syncFolder() const {
    std::string folder = std::filesystem::path(path_).parent_path().string();
    if (folder.empty()) folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool MeasurementJournal::Reopen() {
    Close();
    lastError_ = 0;
    const std::optional<std::string> all = readAll(path_);
    if (!all) return failed();
    size_t intact = 0;
    if (!parseJournal(*all, intact)) {
        lastError_ = EILSEQ;
        return false;
    }
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd_ < 0) return failed();
    end_ = static_cast<long long>(intact);
    // The next reading would be glued onto a torn line and be lost with it.
    cutDue_ = intact != all->size();
    if (!cutDue_ || cutBack()) return true;
    Close();
    return false;
}

bool MeasurementJournal::cutBack() {
    if (::ftruncate(fd_, static_cast<off_t>(end_)) != 0 || ::fdatasync(fd_) != 0) return failed();
    cutDue_ = false;
    return true;
}

bool MeasurementJournal::writeDurably(const std::string& text) {
    if (fd_ < 0) return false;
    lastError_ = 0;
    if (cutDue_ && !cutBack()) return false;
    errno = 0;
    const char* data = text.data();
    size_t left = text.size();
    bool written = true;
    while (written && left > 0) {
        const ssize_t n = ::write(fd_, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            written = false;
        } else {
            data += n;
            left -= static_cast<size_t>(n);
        }
    }
    if (written && ::fdatasync(fd_) == 0) {
        end_ += static_cast<long long>(text.size());
        return true;
    }
    // Part of the line may be in the file: cut it off now, not when the next reading would
    // be glued onto it. Should the cut fail too, it is tried again before the next append.
    const int error = errno != 0 ? errno : ENOSPC;
    cutDue_ = true;
    cutBack();
    lastError_ = error;
    return false;
}

bool MeasurementJournal::Append(const Reading& reading) {
    return writeDurably(readingLine(reading) + "\n");
}

bool MeasurementJournal::Mark(int number, const std::string& text) {
    const std::optional<std::string> all = readAll(path_);
    if (!all) return false;
    std::optional<Contents> contents = Parse(*all);
    if (!contents) return false;
    // The reading lines follow the line that ends the header (with its checksum).
    const size_t at = all->find(std::string("\n") + kHeaderEnd);
    if (at == std::string::npos) return false;
    const size_t readings = all->find('\n', at + 1);
    if (readings == std::string::npos) return false;
    contents->header.mark = number;
    contents->header.markText = text;
    // The reading lines go over byte for byte; the whole file is replaced at once.
    Close();
    const bool written =
        WriteFileReplacing(path_, headerText(contents->header) + all->substr(readings + 1)) &&
        syncFolder();
    return Reopen() && written;
}

bool MeasurementJournal::Discard() {
    Close();
    std::error_code ec;
    std::filesystem::remove(path_, ec);
    // Otherwise a power cut could bring back the journal of a measurement already saved.
    return !ec && syncFolder();
}

bool MeasurementJournal::Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

std::optional<MeasurementJournal::Contents> MeasurementJournal::Read(const std::string& path) {
    const std::optional<std::string> all = readAll(path);
    if (!all) return std::nullopt;
    return Parse(*all);
}

std::optional<MeasurementJournal::Contents> MeasurementJournal::Parse(const std::string& text) {
    size_t intact = 0;
    return parseJournal(text, intact);
}
