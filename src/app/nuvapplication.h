#pragma once
#include <string>

// The program's identity: product name, version and release date, and the title forms
// built from them.
class t_nuvapplication {
public:
    // `versionValue` is the stamped product version: the version text, then after the last
    // blank or ";" the release date (e.g. "0.1.0; 12/2026").
    t_nuvapplication(const std::string& productName, const std::string& versionValue,
                     const std::string& systemName);

    const std::string& Name() const { return name_; }
    const std::string& Version() const { return version_; }
    const std::string& Date() const { return date_; }

    // Option bits: 0 configuration in the INI file, 1 in the registry store, 4 the info
    // dialog shows its system-information button.
    unsigned options = 0;
    int startCount = 0;

    struct TitleKind {
        enum : int {
            Name = 0,
            NameVersion = 1,       // "name - version"
            NameVersionSystem = 2, // "name - version - system"
            Version = 4,
            Date = 6,
            Name2 = 10, // the same three on name2
            Name2Version = 11,
            Name2VersionSystem = 12,
        };
    };
    // Empty for any other kind.
    std::string Title(int kind) const;

private:
    std::string name_, name2_, version_, date_, system_;
};
