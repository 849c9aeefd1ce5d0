/*
 * Tests t_nuv_password. Scramble is a keyed transform of at most eight characters that undoes
 * itself. Encode and Decode turn scrambled bytes into three decimal digits per character, the form
 * SavePassword writes as "Password" in a section and LoadPassword reads back. CheckNewPassword
 * judges a new entry and its repetition, returning a Refusal.
 */
#include "settings/password.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

namespace {

// First argument given to SavePassword and LoadPassword throughout.
constexpr int kIni = 10;
using Refusal = t_nuv_password::Refusal;

TEST(Password, ScramblingIsItsOwnInverseOverAtMostEightCharacters) {
    const t_nuv_password password;
    for (const std::string text : {"", "a", "kiv", "Service1", "LongerThanEight"}) {
        SCOPED_TRACE(text);
        const std::string scrambled = password.Scramble(text);
        // Characters past the eighth are dropped, so "LongerThanEight" comes back as "LongerTh".
        EXPECT_EQ(scrambled.size(), std::min<size_t>(text.size(), 8));
        if (!text.empty()) {
            // No non-empty text scrambles to itself.
            EXPECT_NE(scrambled, text.substr(0, scrambled.size()));
        }
        EXPECT_EQ(password.Scramble(scrambled), text.substr(0, 8));
    }
    // Another key scrambles otherwise.
    EXPECT_NE(t_nuv_password("kiv", "abcdefgh").Password(t_nuv_password::Stored),
              password.Password(t_nuv_password::Stored));
}

TEST(Password, StoredFormIsThreeDigitsPerCharacter) {
    // Byte values 0, 7 and 255 become 000, 007 and 255, keeping leading zeros.
    EXPECT_EQ(t_nuv_password::Encode(std::string("\x00\x07\xff", 3)), "000007255");
    struct Case {
        const char* stored;
        std::string decoded;
    };
    const Case cases[] = {
        {"065066067", "ABC"},
        {"06506606", "AB"}, // a trailing part shorter than three digits is left
        {"06", ""},         // too short for a group
        {"065300067", ""},  // 300 is no character
        {"0650x6067", ""},  // nor is a group with a letter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(t_nuv_password::Decode(c.stored), c.decoded);
    }
    t_nuv_password password;
    password.SetPassword(t_nuv_password::Plain, "secret");
    const std::string stored = password.Password(t_nuv_password::Stored);
    // Six characters of three digits each give 18.
    EXPECT_EQ(stored.size(), 18u);
    t_nuv_password other("xyz");
    // Setting the stored form decodes and unscrambles it, so the plain text reads back as
    // "secret".
    other.SetPassword(t_nuv_password::Stored, stored);
    EXPECT_EQ(other.Password(t_nuv_password::Plain), "secret");
    other.SetPassword(t_nuv_password::Stored, "999"); // refused: unchanged
    EXPECT_EQ(other.Password(t_nuv_password::Plain), "secret");
}

TEST(Password, LoadsTheStoredPasswordAndThePresetOfServiceMode) {
    TestFolder folder;
    const std::string ini = folder.File("kiv.INI");
    t_nuv_password written;
    written.SetPassword(t_nuv_password::Plain, "Rotary");
    ASSERT_TRUE(written.SavePassword(kIni, ini, "Application"));
    const std::string file = ReadBytes(ini);
    // The file holds the stored digits, never the plain word.
    EXPECT_NE(file.find("Password=" + written.Password(t_nuv_password::Stored)), std::string::npos);
    EXPECT_EQ(file.find("Rotary"), std::string::npos); // never in plain text

    struct Case {
        const char* extra;
        bool service;
        const char* plain;
    };
    // Only a NUV-Password line equal to the password, with matching case, makes LoadPassword
    // return true and the level 1; a differing or empty one gives level 0, and the stored password
    // loads either way.
    const Case cases[] = {
        {"", false, "Rotary"},
        {"NUV-Password=Rotary\n", true, "Rotary"},
        {"NUV-Password=rotary\n", false, "Rotary"},
        {"NUV-Password=\n", false, "Rotary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        WriteBytes(ini, file + c.extra);
        t_nuv_password loaded;
        // Before any load the level is Uninitialised.
        EXPECT_EQ(loaded.level(), t_nuv_password::Uninitialised);
        EXPECT_EQ(loaded.LoadPassword(kIni, ini, "Application"), c.service);
        EXPECT_EQ(loaded.level(), c.service ? 1 : 0);
        EXPECT_EQ(loaded.Password(t_nuv_password::Plain), c.plain);
    }

    // A stored value that does not decode, or one too short, keeps the default password.
    for (const char* broken : {"Password=12\n", "Password=065300067\n", "Password=abcdef\n"}) {
        SCOPED_TRACE(broken);
        // Each file holds only the section and one bad Password value.
        WriteBytes(ini, std::string("[Application]\n") + broken);
        t_nuv_password loaded;
        EXPECT_FALSE(loaded.LoadPassword(kIni, ini, "Application"));
        EXPECT_TRUE(loaded.Matches(t_nuv_password::kDefaultPassword));
    }
}

TEST(Password, NewPasswordsAreCheckedInTheOrderTheOperatorIsTold) {
    struct Case {
        const char* input;
        const char* repeated;
        Refusal refusal;
    };
    // Three characters pass the length check and two do not; a space or a tab is refused as an
    // invalid character.
    const Case cases[] = {
        {"abc", "abc", Refusal::None},
        {"abc", "abd", Refusal::NotIdentical},
        {"ab", "ab", Refusal::TooShort},
        {"ab", "abc", Refusal::NotIdentical}, // identity is checked first
        {"a c", "a c", Refusal::InvalidCharacters},
        {"ab\t", "ab\t", Refusal::InvalidCharacters},
        {"", "", Refusal::TooShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(t_nuv_password::CheckNewPassword(c.input, c.repeated), c.refusal);
    }
}

} // namespace
