#pragma once
#include "settings/reginifile.h"
#include "support/testfolder.h"

#include <memory>
#include <string>

// An INI file in a fresh folder below /tmp, removed with the object.
class ScratchIni {
public:
    ScratchIni() : path_(folder_.File("charts.INI")) {}

    std::unique_ptr<t_reginifile> Store() const {
        return std::make_unique<t_reginifile>(10, "Grafik", path_);
    }
    void Write(const std::string& content) const { WriteBytes(path_, content); }

private:
    TestFolder folder_;
    std::string path_;
};
