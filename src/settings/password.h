#pragma once
#include <string>
#include <string_view>

// The service password: kept in memory and in the INI file only in a scrambled form, so that
// the settings file does not show it to whoever opens it. The scrambling is an XOR with an
// 8-character key; it hides the password from a casual reader, it is no encryption.
class t_nuv_password {
public:
    enum Level { Uninitialised = -1, StandardMode = 0, ServiceMode = 1 };
    enum Kind { Plain = 0, Stored = 1 };
    // Why a new password is refused; the message is item `item` of text `text`.
    enum class Refusal { None, NotIdentical, TooShort, InvalidCharacters };

    static constexpr size_t kKeyLength = 8;
    static constexpr size_t kMinimumLength = 3;
    static constexpr size_t kStoredValueLimit = 30;

    // `defaultPassword` in plain text; an empty `key` takes the built-in one.
    explicit t_nuv_password(std::string_view defaultPassword = kDefaultPassword,
                            std::string_view key = {});

    // The character-wise XOR with the key, as long as the shorter of the two. Applying it
    // twice gives the (first 8 characters of the) text back.
    std::string Scramble(std::string_view text) const;
    // Three decimal digits per character of the scrambled password.
    static std::string Encode(std::string_view scrambled);
    // The inverse of Encode; empty when a group of three is no number from 0 to 255.
    static std::string Decode(std::string_view text);

    std::string Password(int kind) const;
    void SetPassword(int kind, std::string_view text);

    // Reads "Password" (the stored form) and "NUV-Password" (a plain password that presets
    // service mode) from the section; true when service mode is preset. Sets the level.
    bool LoadPassword(int storeKind, std::string_view file, std::string_view section);
    // Writes the stored form; false when the file could not be written.
    bool SavePassword(int storeKind, std::string_view file, std::string_view section) const;

    // The checks of a new password, in the order the operator is told about them.
    static Refusal CheckNewPassword(std::string_view input, std::string_view repeated);
    // Whether `input` is the password.
    bool Matches(std::string_view input) const;

    int level() const { return level_; }
    void setLevel(int level) { level_ = level; }

    static constexpr std::string_view kDefaultPassword = "kiv";

private:
    std::string key_;
    std::string stored_;
    int level_ = Uninitialised;
};
