/*
 * Implements the log declared in logobject.h. Create records the name and mode and opens the file
 * once. WriteLine opens it again for appending whenever the handle is closed, so a log made with
 * closeAfterEveryLine holds the file open only while a line is written.
 */
#include "settings/logobject.h"

t_logobject::~t_logobject() {
    Close();
}

bool t_logobject::Create(const std::string& fileName, bool append, bool closeAfterEveryLine) {
    Close();
    fileName_ = fileName;
    closeAfterEveryLine_ = closeAfterEveryLine;
    file_.reset(std::fopen(fileName_.c_str(), append ? "ab" : "wb"));
    if (!file_) return false;
    // The first open still checks the name and, when not appending, empties the file; the handle
    // is not kept.
    if (closeAfterEveryLine_) Close();
    return true;
}

bool t_logobject::WriteLine(std::string_view text, int width) {
    if (fileName_.empty()) return false;
    if (!file_) file_.reset(std::fopen(fileName_.c_str(), "ab"));
    if (!file_) return false;
    std::string line;
    if (width >= 1 && static_cast<size_t>(width) > text.size())
        line.assign(static_cast<size_t>(width) - text.size(), ' ');
    line += text;
    line += "\r\n";
    bool ok = std::fwrite(line.data(), 1, line.size(), file_.get()) == line.size();
    ok = std::fflush(file_.get()) == 0 && ok;
    if (closeAfterEveryLine_) {
        // release() empties file_ first, so the deleter does not close this handle a second time.
        ok = std::fclose(file_.release()) == 0 && ok;
    }
    return ok;
}

void t_logobject::Close() {
    file_.reset();
}
