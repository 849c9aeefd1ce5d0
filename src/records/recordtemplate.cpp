#include "records/recordtemplate.h"

#include "base/safefile.h"
#include "base/textutil.h"

#include <filesystem>
#include <fstream>
#include <iterator>

std::vector<std::string> SplitTemplateLines(std::string_view text) {
    const std::vector<std::string_view> lines = SplitLines(text);
    return {lines.begin(), lines.end()};
}

std::string JoinTemplateLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

bool ReadRecordTemplate(const std::string& path, std::vector<std::string>& lines) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxRecordTemplateSize) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    lines = SplitTemplateLines(text);
    return true;
}

bool InstallStandardRecordTemplate(const std::string& folder) {
    const std::filesystem::path target =
        std::filesystem::path(folder) / kStandardRecordTemplateName;
    std::error_code ec;
    if (std::filesystem::exists(target, ec)) return true;
    return WriteFileReplacing(target.string(), StandardRecordTemplate());
}
