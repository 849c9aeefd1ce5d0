#include "records/recordtemplate.h"

#include "base/programfile.h"
#include "base/safefile.h"
#include "base/textutil.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// The file name without its folder. Measurements written by earlier installations name their
// template with a Windows path ("C:\KIV\STANDARD.PVL"), whose backslashes are no folder
// separators here.
std::string bareFileName(std::string_view path) {
    const size_t cut = path.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// Where a stored template name is looked for, in this order.
std::vector<std::string> templateCandidates(const std::string& stored,
                                            const std::string& templateFolder) {
    namespace fs = std::filesystem;
    const std::string name = bareFileName(stored);
    std::vector<std::string> candidates;
    std::error_code ec;
    if (name.size() == stored.size() && !fs::exists(stored, ec))
        candidates.push_back((fs::path(templateFolder) / name).string());
    else
        candidates.push_back(stored);
    candidates.push_back((fs::path(templateFolder) / name).string());
    candidates.push_back((fs::path(ProgramFolder()) / name).string());
    return candidates;
}

} // namespace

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

bool FindRecordTemplate(const std::string& stored, std::string templateFolder,
                        std::vector<std::string>& lines) {
    if (templateFolder.empty()) templateFolder = ProgramFolder();
    if (!stored.empty()) {
        for (const std::string& candidate : templateCandidates(stored, templateFolder))
            if (ReadRecordTemplate(candidate, lines)) return true;
    }
    // The shipped template stands in where the first start of the windows would have put it,
    // and for measurements that name no template at all.
    if (stored.empty() ||
        CompareIgnoringCase(bareFileName(stored), kStandardRecordTemplateName) == 0) {
        lines = SplitTemplateLines(StandardRecordTemplate());
        return true;
    }
    return false;
}

bool InstallStandardRecordTemplate(const std::string& folder) {
    const std::filesystem::path target =
        std::filesystem::path(folder) / kStandardRecordTemplateName;
    std::error_code ec;
    if (std::filesystem::exists(target, ec)) return true;
    return WriteFileReplacing(target.string(), StandardRecordTemplate());
}
