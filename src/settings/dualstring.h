#pragma once
#include <string>
#include <string_view>

// A stored text with an edit copy: dialogs edit the edit value and commit it when accepted.
// The owner's "stored" flag says whether the text is read from and written to the settings.
class t_dualstring {
public:
    // maximumLength <= 0: unlimited.
    explicit t_dualstring(int maximumLength = 0, bool trim = true)
        : maximumLength_(maximumLength), trim_(trim) {}

    // Which value: the committed one, or (any other mode) the edit value.
    struct TextMode {
        enum : int { Committed = 0, Edit = 1 };
    };
    // The text is trimmed (when the trim flag is set) and cut to the maximum length; it
    // becomes the edit value and, with TextMode::Committed, also the committed value.
    void AssignText(int mode, std::string_view text);
    const std::string& Text(int mode = TextMode::Committed) const {
        return mode == TextMode::Committed ? value_ : editValue_;
    }
    // The edit value becomes the committed value.
    void Commit() { value_ = editValue_; }

    int MaximumLength() const { return maximumLength_; }
    bool Trims() const { return trim_; }

    bool stored = false;

    bool operator==(const t_dualstring&) const = default;

private:
    int maximumLength_;
    bool trim_;
    std::string value_;
    std::string editValue_;
};

// A path alias: the real text (for example the installation folder) and the alias that
// stands for it in stored settings (for example "[PROGRAMM]"), so that stored paths survive
// moving the installation.
class t_aliasstring {
public:
    t_aliasstring(std::string_view realText, std::string_view alias, bool upperCase)
        : real_(realText), alias_(alias), upperCase_(upperCase) {}

    // Upper case when the flag is set, then every occurrence of the real text replaced by
    // the alias.
    std::string ToStored(std::string_view text) const;
    // Every occurrence of the alias replaced by the real text.
    std::string FromStored(std::string_view text) const;

    const std::string& RealText() const { return real_; }
    const std::string& Alias() const { return alias_; }
    bool UpperCase() const { return upperCase_; }

    bool operator==(const t_aliasstring&) const = default;

private:
    std::string real_;
    std::string alias_;
    bool upperCase_;
};
