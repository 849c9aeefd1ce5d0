#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Settings of one measured-value table: column titles, a text-file name, integer parameters
// and decimals per column. Parameters, titles and decimals are numbered from 1.
class t_globalmwtabparameter {
public:
    static constexpr int kColumns = 12;

    t_globalmwtabparameter();

    // Titles 1..12 (a title may hold line breaks); empty outside.
    std::string Title(int number) const;
    void SetTitle(int number, std::string_view title);
    // How many titles are stored (0..12; 4 at creation).
    int TitleCount() const { return titleCount_; }
    void SetTitleCount(int count);

    // Parameters 1..12, 0 outside; only parameters 1..11 can be set. Defaults: parameter 4 =
    // 60, 5 = 20, 6 = 8, the others 0.
    int Parameter(int number) const;
    bool SetParameter(int number, int value);

    // Decimals 1..12 (defaults 1, 2, 2, then 0), kept within -1..8; 0 outside.
    int Decimals(int number) const;
    void SetDecimals(int number, int value);

    // "Messwerttabelle-Titel%d" (1..title count; a line break is kept as the two characters
    // "\n"), "Messwerttabelle-Textfile", "Messwerttabelle-Parameter" and
    // "Messwerttabelle-Dezimale" (12 integers each). A group that is not in use is neither
    // loaded nor saved. Save is true when the store was written (or nothing was to write).
    void Load(int kind, std::string_view file, std::string_view section);
    bool Save(int kind, std::string_view file, std::string_view section) const;

    std::string textFile;
    bool inUse = true;

    bool operator==(const t_globalmwtabparameter&) const = default;

private:
    std::array<std::string, kColumns> titles_;
    int titleCount_ = 4;
    std::array<std::int32_t, kColumns> parameters_{};
    std::array<std::int32_t, kColumns> decimals_{};
};
