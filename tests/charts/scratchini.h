#pragma once
#include "settings/reginifile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

// An INI file in a fresh folder below /tmp, removed with the object.
class ScratchIni {
public:
    ScratchIni() {
        char pattern[] = "/tmp/kiv-charts-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        folder_ = made ? made : "";
        path_ = folder_ + "/charts.INI";
    }
    ~ScratchIni() {
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }
    ScratchIni(const ScratchIni&) = delete;
    ScratchIni& operator=(const ScratchIni&) = delete;

    std::unique_ptr<t_reginifile> Store() const {
        return std::make_unique<t_reginifile>(10, "Grafik", path_);
    }
    void Write(const std::string& content) const {
        std::ofstream(path_, std::ios::binary | std::ios::trunc) << content;
    }

private:
    std::string folder_;
    std::string path_;
};
