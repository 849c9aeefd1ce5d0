#include "base/programfile.h"

namespace {
std::string folder = ".";
std::string baseName = "kiv";
} // namespace

void SetProgramLocation(const std::string& newFolder, const std::string& newBaseName) {
    folder = newFolder.empty() ? std::string(".") : newFolder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    baseName = newBaseName.empty() ? std::string("kiv") : newBaseName;
}

std::string ProgramFolder() {
    return folder == "/" ? folder : folder + "/";
}

std::string ProgramFile(const std::string& extension) {
    return ProgramFolder() + baseName + "." + extension;
}
