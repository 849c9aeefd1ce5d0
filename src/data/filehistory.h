#pragma once
#include <string>
#include <string_view>
#include <vector>

// The recently used files of the File menu, newest first, kept in section "File-History" of
// the history store. The menu shows them; this keeps and stores them.
class t_filehistory {
public:
    static constexpr int kDefaultMaximum = 4;

    // `file` is the history store's INI file.
    explicit t_filehistory(std::string file);

    // Puts `name` on top (moving it there when it is present already), drops what exceeds
    // the maximum and saves the list.
    void Add(const std::string& name);
    // Takes `name` out of the list and saves it (a file that is gone).
    void Remove(const std::string& name);
    const std::vector<std::string>& Entries() const { return entries_; }
    int Maximum() const { return maximum_; }

    void Load();
    void Save() const;

private:
    std::string file_;
    std::vector<std::string> entries_;
    int maximum_ = kDefaultMaximum;
};
