/*
 * Keeps one parsed copy of each INI file per process, found by normalised path, shared by every
 * IniFile on that path and guarded by one global mutex. Each access first syncs the copy with the
 * disk by comparing a stat stamp. Each edit changes the copy's lines in place and is logged as
 * pending. When another program has changed the file, sync reloads it and replays that log, and
 * flush writes the whole file back. Untouched lines keep their original text.
 */
#include "settings/inifile.h"

#include "base/textutil.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One mutex guards the document map and every document, so all IniFile calls in the process run
// one at a time.
std::mutex storeMutex;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Case folding for names: ASCII and the letters of Windows-1252 that have a case pair.
char foldChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    // For example 'K' (75) becomes 'k' (107); the range below moves up by 32 the same way, so 0xC4
    // becomes 0xE4.
    if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
    if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return static_cast<char>(u + 32);
    if (u == 0x8A || u == 0x8C || u == 0x8E) return static_cast<char>(u + 16);
    if (u == 0x9F) return static_cast<char>(0xFF);
    return c;
}

// Section and key names are compared only in this folded form, so "[Main]" and "[MAIN]" are the
// same section.
std::string fold(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = foldChar(c);
    return out;
}

bool isQuote(char c) {
    return c == '"' || c == '\'';
}

bool validSection(std::string_view name) {
    return name.find_first_of("]\r\n") == std::string_view::npos;
}

bool validKey(std::string_view key) {
    // A key holding "=" or a line break would be cut when the file is read again, and one starting
    // with ';' or '[' would parse as a comment or a header, so such keys are refused.
    return !key.empty() && key.find_first_of("=\r\n") == std::string_view::npos &&
           key.front() != ';' && key.front() != '[';
}

// The text that goes after "=" so that reading it gives `value` back.
std::string encodeValue(std::string_view value) {
    std::string out;
    out.reserve(value.size() + 2);
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\r' || value[i] == '\n') {
            // A run of line breaks becomes one space, so "a\r\n\r\nb" is written as "a b" and the
            // value stays on its line.
            while (i + 1 < value.size() && (value[i + 1] == '\r' || value[i + 1] == '\n'))
                ++i;
            out.push_back(' ');
        } else {
            out.push_back(value[i]);
        }
    }
    // Quotes are added where decodeValue would otherwise lose something: blanks at either end,
    // which it trims, or a value already wrapped in matching quotes, which it strips. So 'x' with
    // its single quotes is written as "'x'" and reads back unchanged.
    const bool needsQuotes =
        !out.empty() && (IsBlank(out.front()) || IsBlank(out.back()) ||
                         (out.size() >= 2 && isQuote(out.front()) && out.front() == out.back()));
    if (needsQuotes) out = '"' + out + '"';
    return out;
}

std::string decodeValue(std::string_view raw) {
    // Blanks around the value are dropped, then one pair of matching outer quotes, so ` "ab" `
    // gives ab while "ab' stays as it is.
    std::string_view v = TrimBlanks(raw);
    if (v.size() >= 2 && isQuote(v.front()) && v.front() == v.back()) v = v.substr(1, v.size() - 2);
    return std::string(v);
}

// A missing file loads as empty and may be created by flush; an unreadable one sets readable to
// false, which stops flush from writing.
enum class FileState { Read, Missing, Unreadable };

FileState readWholeFile(const std::string& path, std::string& out) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? FileState::Missing : FileState::Unreadable;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileState::Unreadable;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return FileState::Unreadable;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return FileState::Read;
}

// What tells us that a file changed behind our back.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp& o) const {
        if (exists != o.exists) return false;
        // Two stamps of missing files are equal. Otherwise device, inode, size and both times down
        // to nanoseconds must all match, so a file renamed onto this name has another inode and is
        // noticed even with equal size and times.
        if (!exists) return true;
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

FileStamp stampOf(const std::string& path) {
    FileStamp s;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return s;
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.modified = st.st_mtim;
    s.changed = st.st_ctim;
    return s;
}

} // namespace

// ---------------------------------------------------------------------------------------------

struct IniFile::Document {
    // Other covers any line that fits none of the other kinds, such as text without "=" or with a
    // blank key; it is kept in place and never matched.
    enum class Kind { Blank, Comment, Section, Entry, Other };
    struct Line {
        std::string text;
        Kind kind = Kind::Other;
        std::string name;  // folded section or key name
        size_t equals = 0; // position of "=" in an entry
    };
    // A change not yet on disk, kept so that it can be applied again to a file that another
    // program changed meanwhile.
    struct Change {
        enum class Kind { Set, Delete, Erase, EraseTree } kind;
        std::string section, key, value;
    };

    std::string path;
    std::vector<Line> lines;
    bool utf8Mark = false;
    bool loaded = false;
    bool readable = true; // false: the file exists but could not be read
    FileStamp stamp;
    // Every accepted change since the last flush, in call order; sync replays them after a reload.
    std::vector<Change> pending;

    // For example "  Key = v" becomes an Entry named "key" with equals 6, the position in the
    // untrimmed text. A leading '[' is tested first, so "[a=b]" is a section.
    static Line parse(std::string_view text) {
        Line line;
        line.text = std::string(text);
        const std::string_view t = TrimBlanks(text);
        if (t.empty()) {
            line.kind = Kind::Blank;
        } else if (t.front() == '[') {
            line.kind = Kind::Section;
            std::string_view name = t.substr(1);
            const size_t close = name.find(']');
            if (close != std::string_view::npos) name = name.substr(0, close);
            line.name = fold(TrimBlanks(name));
        } else if (t.front() == ';') {
            line.kind = Kind::Comment;
        } else if (const size_t eq = text.find('=');
                   eq != std::string_view::npos && !TrimBlanks(text.substr(0, eq)).empty()) {
            line.kind = Kind::Entry;
            line.name = fold(TrimBlanks(text.substr(0, eq)));
            line.equals = eq;
        }
        return line;
    }

    // A missing file gives no lines and stays readable; an unreadable one also gives no lines but
    // sets readable to false.
    void load() {
        lines.clear();
        utf8Mark = false;
        std::string content;
        const FileState state = readWholeFile(path, content);
        readable = state != FileState::Unreadable;
        std::string_view text = content;
        if (text.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
            utf8Mark = true;
            text.remove_prefix(kUtf8Mark.size());
        }
        for (std::string_view l : SplitLines(text))
            lines.push_back(parse(l));
        loaded = true;
    }

    // Brings the document up to date with the disk, keeping the changes not yet written.
    void sync() {
        const FileStamp now = stampOf(path);
        // An unchanged file needs no reload, because the lines in memory already hold every
        // pending change.
        if (loaded && now == stamp) return;
        load();
        stamp = now;
        // Replaying after the reload keeps this process's unflushed edits on top of whatever
        // another program wrote in the meantime.
        for (const Change& c : pending)
            apply(c);
    }

    // Index range [begin, end) of every section with this folded name, header included.
    template <typename F> void forEachSection(const std::string& folded, F&& f) const {
        for (size_t i = 0; i < lines.size(); ++i) {
            // Every header with this name is visited, since a file may repeat a section; f
            // returning true stops the walk.
            if (lines[i].kind != Kind::Section || lines[i].name != folded) continue;
            size_t end = i + 1;
            while (end < lines.size() && lines[end].kind != Kind::Section)
                ++end;
            if (f(i, end)) return;
            i = end - 1;
        }
    }

    // The first entry of the key in the sections of this name, in file order.
    std::optional<size_t> findEntry(const std::string& section, const std::string& key) const {
        std::optional<size_t> found;
        forEachSection(section, [&](size_t begin, size_t end) {
            for (size_t i = begin + 1; i < end; ++i)
                if (lines[i].kind == Kind::Entry && lines[i].name == key) {
                    found = i;
                    return true;
                }
            return false;
        });
        return found;
    }

    bool apply(const Change& c) {
        switch (c.kind) {
        case Change::Kind::Set:
            return set(c.section, c.key, c.value);
        case Change::Kind::Delete:
            return remove(c.section, c.key);
        case Change::Kind::Erase:
            return erase(c.section, false);
        case Change::Kind::EraseTree:
            return erase(c.section, true);
        }
        return false;
    }

    bool set(std::string_view section, std::string_view key, std::string_view value) {
        const std::string fSection = fold(section), fKey = fold(key);
        const std::string encoded = encodeValue(value);
        // The first occurrence is the one reads find, so that is the one to change.
        if (const std::optional<size_t> index = findEntry(fSection, fKey)) {
            Line& existing = lines[*index];
            // The key keeps its spelling from the file, so changing a value never changes the
            // key's case.
            const std::string_view oldKey =
                TrimBlanks(std::string_view(existing.text).substr(0, existing.equals));
            // A value that reads the same stays as it is, spacing included.
            if (decodeValue(std::string_view(existing.text).substr(existing.equals + 1)) ==
                decodeValue(encoded))
                return false;
            existing = parse(std::string(oldKey) + "=" + encoded);
            return true;
        }
        // A new key goes after the last non-blank line of the first section with that name, so
        // blank separator lines stay below it. In "[A]", "x=1", "", "[B]" it lands at index 2.
        std::optional<size_t> insertAt;
        forEachSection(fSection, [&](size_t begin, size_t end) {
            size_t last = begin;
            for (size_t i = begin + 1; i < end; ++i)
                if (lines[i].kind != Kind::Blank) last = i;
            insertAt = last + 1;
            return true;
        });
        const std::string entry = std::string(key) + "=" + encoded;
        if (insertAt) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*insertAt), parse(entry));
        } else {
            // When there is no such section, one is appended with the spelling given, after a
            // blank line unless the file already ends in one.
            if (!lines.empty() && lines.back().kind != Kind::Blank) lines.push_back(parse(""));
            lines.push_back(parse("[" + std::string(section) + "]"));
            lines.push_back(parse(entry));
        }
        return true;
    }

    bool remove(std::string_view section, std::string_view key) {
        const std::string fSection = fold(section), fKey = fold(key);
        bool removed = false;
        forEachSection(fSection, [&](size_t begin, size_t end) {
            // Every entry of the key in each section of that name is removed; walking backwards
            // keeps the indexes still to visit valid.
            for (size_t i = end; i-- > begin + 1;)
                if (lines[i].kind == Kind::Entry && lines[i].name == fKey) {
                    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
                    removed = true;
                }
            return false;
        });
        return removed;
    }

    bool erase(std::string_view section, bool withSubsections) {
        const std::string fSection = fold(section);
        const std::string prefix = fSection + "\\";
        bool removed = false;
        for (size_t i = 0; i < lines.size();) {
            const Line& l = lines[i];
            // With subsections, a name that starts with the section and a backslash matches as
            // well, so erasing "a" as a tree removes "[a]" and "[a\b]" but not "[ab]".
            const bool match = l.kind == Kind::Section &&
                               (l.name == fSection ||
                                (withSubsections && l.name.compare(0, prefix.size(), prefix) == 0));
            if (!match) {
                ++i;
                continue;
            }
            size_t end = i + 1;
            while (end < lines.size() && lines[end].kind != Kind::Section)
                ++end;
            // A header is erased together with its lines up to the next header. i stays put so
            // that the line that moves up is checked next.
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i),
                        lines.begin() + static_cast<std::ptrdiff_t>(end));
            removed = true;
        }
        return removed;
    }

    bool change(Change c) {
        // Syncing first applies the change to what is on disk now. A change that alters nothing is
        // not logged.
        sync();
        if (!apply(c)) return false;
        pending.push_back(std::move(c));
        return true;
    }

    std::string serialise() const {
        std::string out;
        if (utf8Mark) out += kUtf8Mark;
        for (const Line& l : lines) {
            out += l.text;
            out += "\r\n";
        }
        return out;
    }

    bool flush() {
        if (pending.empty()) return true;
        // Syncing again merges what other programs wrote since the last read into what is written.
        sync();
        bool ok = false;
        if (readable) ok = WriteFileReplacing(path, serialise());
        // Pending changes are dropped whether or not the write succeeded, and an unreadable file
        // is never written.
        pending.clear();
        if (ok)
            stamp = stampOf(path);
        else
            loaded = false; // read what is really stored at the next access
        return ok;
    }
};

namespace {

std::map<std::string, std::shared_ptr<IniFile::Document>>& documents() {
    // A document is created once per normalised path and stays for the life of the process, so
    // every IniFile on that path sees the others' unflushed changes.
    static std::map<std::string, std::shared_ptr<IniFile::Document>> map;
    return map;
}

std::string normalisedPath(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    if (ec) return path;
    // For example "a/../b.ini" in "/home/u" becomes "/home/u/b.ini"; when absolute fails, the path
    // is used as given.
    return p.lexically_normal().string();
}

} // namespace

IniFile::IniFile(const std::string& path) : path_(path) {
    // Without a path there is no document: reads return nothing, writes return false and Flush
    // reports true.
    if (path.empty()) return;
    const std::string key = normalisedPath(path);
    std::lock_guard lock(storeMutex);
    auto& slot = documents()[key];
    if (!slot) {
        slot = std::make_shared<Document>();
        slot->path = key;
    }
    document_ = slot;
}

IniFile::~IniFile() {
    // Unflushed changes are written when the object is destroyed, and the result of that write is
    // lost.
    Flush();
}

std::optional<std::string> IniFile::Read(std::string_view section, std::string_view key) const {
    if (!document_) return std::nullopt;
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    if (!validSection(section) || !validKey(key)) return std::nullopt;
    std::lock_guard lock(storeMutex);
    document_->sync();
    const std::optional<size_t> index = document_->findEntry(fold(section), fold(key));
    if (!index) return std::nullopt;
    const Document::Line& line = document_->lines[*index];
    return decodeValue(std::string_view(line.text).substr(line.equals + 1));
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue, size_t maxLength) const {
    std::optional<std::string> value = Read(section, key);
    if (!value) return std::string(defaultValue);
    // maxLength counts bytes, so with 3 the value "abcdef" reads as "abc"; the default is returned
    // untruncated.
    if (value->size() > maxLength) value->resize(maxLength);
    return *value;
}

bool IniFile::HasSection(std::string_view section) const {
    if (!document_) return false;
    section = TrimBlanks(section);
    std::lock_guard lock(storeMutex);
    document_->sync();
    bool found = false;
    document_->forEachSection(fold(section), [&](size_t, size_t) { return found = true; });
    return found;
}

bool IniFile::Write(std::string_view section, std::string_view key, std::string_view value) {
    if (!document_) return false;
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    if (!validSection(section) || !validKey(key)) return false;
    std::lock_guard lock(storeMutex);
    // The change reaches the disk only at Flush, and true is returned even when the value was
    // already stored.
    document_->change(
        {Document::Change::Kind::Set, std::string(section), std::string(key), std::string(value)});
    return true;
}

bool IniFile::DeleteKey(std::string_view section, std::string_view key) {
    if (!document_) return false;
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    if (!validSection(section) || !validKey(key)) return false;
    std::lock_guard lock(storeMutex);
    return document_->change(
        {Document::Change::Kind::Delete, std::string(section), std::string(key), {}});
}

bool IniFile::EraseSection(std::string_view section) {
    if (!document_) return false;
    section = TrimBlanks(section);
    std::lock_guard lock(storeMutex);
    return document_->change({Document::Change::Kind::Erase, std::string(section), {}, {}});
}

bool IniFile::EraseSectionTree(std::string_view section) {
    if (!document_) return false;
    section = TrimBlanks(section);
    std::lock_guard lock(storeMutex);
    return document_->change({Document::Change::Kind::EraseTree, std::string(section), {}, {}});
}

bool IniFile::Flush() {
    if (!document_) return true;
    std::lock_guard lock(storeMutex);
    return document_->flush();
}

// ---------------------------------------------------------------------------------------------

bool TidyIniFile(const std::string& fileName) {
    if (fileName.empty()) return false;
    // The lock is held throughout, so no IniFile change can slip in between the flush and the
    // rewrite.
    std::lock_guard lock(storeMutex);
    // Changes still held for this file must be on disk before we rewrite it.
    auto& map = documents();
    // A rewrite below changes the file's stamp, so the document reloads at its next access.
    if (auto it = map.find(normalisedPath(fileName)); it != map.end()) it->second->flush();

    std::string content;
    // A missing or unreadable file gives false and is left alone.
    if (readWholeFile(fileName, content) != FileState::Read) return false;
    std::string_view text = content;
    std::string out;
    if (text.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
        out += kUtf8Mark;
        text.remove_prefix(kUtf8Mark.size());
    }
    bool first = true;
    for (std::string_view line : SplitLines(text)) {
        const std::string_view t = TrimBlanks(line);
        if (t.empty()) continue;
        // Blank lines are dropped, and one is put before every section header that is not the
        // first line kept, so "a=1", "", "", "[B]" becomes "a=1", "", "[B]", each line ending in
        // CRLF.
        if (t.front() == '[' && !first) out += "\r\n";
        out += line;
        out += "\r\n";
        first = false;
    }
    if (out == content) return true;
    return WriteFileReplacing(fileName, out);
}
