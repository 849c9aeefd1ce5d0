#include "platform/programlocation.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace platform {
namespace fs = std::filesystem;

bool IsWritableFolder(const std::string& folder) {
    std::error_code ec;
    return !folder.empty() && fs::is_directory(folder, ec) && ::access(folder.c_str(), W_OK) == 0;
}

namespace {

std::string withoutTrailingSeparator(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string prepared(const std::string& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec); // a failure shows later, when a file cannot be written
    return withoutTrailingSeparator(fs::absolute(folder, ec).lexically_normal().string());
}

} // namespace

std::string ResolveProgramFolder(const ProgramLocationInputs& in) {
    if (!in.homeOption.empty()) return prepared(in.homeOption);
    if (!in.homeEnvironment.empty()) return prepared(in.homeEnvironment);
    if (IsWritableFolder(in.executableFolder)) return withoutTrailingSeparator(in.executableFolder);
    std::string config = in.xdgConfigHome;
    if (config.empty())
        config = (in.userHome.empty() ? std::string(".") : in.userHome) + "/.config";
    return prepared(config + "/kiv");
}

} // namespace platform
