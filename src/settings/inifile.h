#pragma once
#include "base/safefile.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// INI files with the private-profile behaviour the program's settings rely on.
//
// File format
// - Single-byte text (Windows-1252 bytes are kept as they are). Reading accepts "\n" and
//   "\r\n" line ends; every line is written back with "\r\n".
// - "[name]" starts a section, "key=value" is a value (blanks around key and value are
//   ignored), ";" starts a comment. Comments, blank lines and lines we do not understand are
//   kept when the file is rewritten; only the lines of changed values are replaced.
// - Section and key names compare case-insensitively (ASCII and the Windows-1252 letters);
//   a changed value keeps the spelling of its existing key, new names keep the caller's.
// - A value written between matching quotes ('…' or "…") reads without them. The writer
//   quotes a value itself when it would otherwise not read back as written (surrounding
//   blanks, surrounding quotes); line breaks inside a value become blanks, because they would
//   turn the rest of the value into lines of their own.
// - A file that does not exist reads as empty and is created by the first write.
//
// Caching and writing
// The program writes a few hundred keys at shut-down through short-lived accessors, and a
// rewrite of the whole file per key would make closing slow. So every file has one document
// per process, shared by all IniFile objects on the same path:
// - Reads and writes work on that document, so a read sees every earlier write of the process,
//   through whichever object it was made.
// - Before every access the file's identity, size and times are compared with those last
//   seen; when another program (or a deletion) changed the file, it is read again and the
//   changes not yet written are applied on top of it.
// - Changes reach the disk on Flush() or when an IniFile object is destroyed. Writing a value
//   equal to the stored one changes nothing and causes no disk write.
// - A disk write goes to a temporary file in the same folder, which is synced, closed and
//   then renamed over the old file (keeping its permissions and owner where allowed). A
//   failure therefore never leaves a half-written or missing file behind. When the write fails
//   the unwritten changes are dropped and the document is read from disk again, so the
//   process does not go on believing in values that were never stored.
// - A file that exists but cannot be read is never overwritten (its contents would be lost).
//
// All functions may be called from any thread; one lock serialises them.

inline constexpr size_t kMaxIniValueLength = 1024;

class IniFile {
public:
    // An empty path gives an object that reads nothing and refuses every write.
    explicit IniFile(const std::string& path);
    ~IniFile(); // writes the pending changes of the file
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const std::string& Path() const { return path_; }

    // The whole value, without surrounding blanks and quotes; nothing when the section or
    // key is missing.
    std::optional<std::string> Read(std::string_view section, std::string_view key) const;

    // The value cut at `maxLength` characters, or the default when the key is missing.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue,
                           size_t maxLength = kMaxIniValueLength) const;

    bool HasSection(std::string_view section) const;

    // False when a name cannot be stored: a key that is empty, holds "=" or a line break or
    // begins with ";" or "["; a section name holding "]" or a line break.
    bool Write(std::string_view section, std::string_view key, std::string_view value);

    // Remove one key, or a whole section with all its lines. False when nothing was there.
    bool DeleteKey(std::string_view section, std::string_view key);
    bool EraseSection(std::string_view section);
    // The section and every section below it (whose name begins with section + "\").
    bool EraseSectionTree(std::string_view section);

    // Writes the pending changes of the file. True when nothing was pending or the file was
    // written.
    bool Flush();

    struct Document;

private:
    std::string path_;
    std::shared_ptr<Document> document_;
};

// Makes an INI file easy to read: removes every blank line and puts one empty line before
// each section that follows other lines. A file that cannot be read is left alone (false);
// the file is written the same safe way as above, and not at all when nothing changes.
bool TidyIniFile(const std::string& fileName);
