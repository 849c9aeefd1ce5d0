#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

// A plain text log: one line per WriteLine, ended with "\r\n" like the program's other files.
//
// The file name is kept exactly as given. Upper-casing it would name a different file on a
// case-sensitive file system (kiv.LOG is not KIV.LOG), and the program names its log with
// ProgramFile("LOG") like every other file of its own.
class t_logobject {
public:
    t_logobject() = default;
    ~t_logobject();
    t_logobject(const t_logobject&) = delete;
    t_logobject& operator=(const t_logobject&) = delete;

    // Append: continue an existing file (a missing one is created); otherwise the file is
    // created new, replacing an old one. With closeAfterEveryLine the file is closed after
    // every line, so that other programs can read it while we run. False when the file could
    // not be opened.
    bool Create(const std::string& fileName, bool append, bool closeAfterEveryLine);

    // Writes the text (padded on the left with blanks to `width` when width >= 1, the way the
    // program pads its number columns) and a line end. The line is flushed at once, so it
    // survives a crash. A closed log is opened again for appending. False on any error.
    bool WriteLine(std::string_view text, int width = 0);

    void Close();

    bool IsOpen() const { return file_ != nullptr; }
    const std::string& FileName() const { return fileName_; }

private:
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::string fileName_;
    std::unique_ptr<std::FILE, FileCloser> file_;
    bool closeAfterEveryLine_ = false;
};
