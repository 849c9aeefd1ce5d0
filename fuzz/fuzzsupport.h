#pragma once
// What several fuzz targets need: a scratch folder for files, a file replaced by the input,
// and text split into lines.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// A folder of this process, made on the first call: in memory where there is a memory file
// system (every file the program writes is synced, which a disk makes slow), else below /tmp.
inline const std::string& FuzzFolder() {
    static const std::string made = [] {
        char inMemory[] = "/dev/shm/kiv-fuzz-XXXXXX", onDisk[] = "/tmp/kiv-fuzz-XXXXXX";
        const char* path = ::mkdtemp(inMemory);
        if (!path) path = ::mkdtemp(onDisk);
        if (!path) std::abort();
        return std::string(path);
    }();
    return made;
}

// `name` in the folder, holding the input. A new file each time (written, then renamed over the
// old one), so that the cache of the settings store sees a changed file.
inline std::string FuzzInputFile(const std::string& name, const std::uint8_t* data,
                                 std::size_t size) {
    const std::string file = FuzzFolder() + "/" + name, temp = FuzzFolder() + "/next";
    std::ofstream(temp, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::rename(temp.c_str(), file.c_str());
    return file;
}

// The lines of `text` without their "\n"; the text after the last one is a line too.
inline std::vector<std::string> FuzzLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}
