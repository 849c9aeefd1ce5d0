/*
 * Keeps one password in scrambled form. The constructor derives a key of kKeyLength bytes and
 * scrambles the default password. Scramble XORs a text with that key, and Encode and Decode turn
 * scrambled bytes into three-digit decimal groups for the settings store. LoadPassword and
 * SavePassword move that encoded form through t_reginifile, while CheckNewPassword judges a new
 * entry on its own.
 */
#include "settings/password.h"

#include "settings/reginifile.h"

#include <algorithm>
#include <array>

namespace {

// The key as written here; each character is moved by 127 when the object is made, so the
// bytes that scramble never stand in the program file as readable text.
constexpr std::string_view kBuiltInKey = "Rq7!tK2x";
constexpr char kStoredKey[] = "Password";
constexpr char kPresetKey[] = "NUV-Password";

} // namespace

t_nuv_password::t_nuv_password(std::string_view defaultPassword, std::string_view key) {
    const std::string_view source = key.empty() ? kBuiltInKey : key;
    key_.reserve(kKeyLength);
    for (size_t i = 0; i < kKeyLength; ++i) {
        // A shorter source is filled up with zero bytes, so the key always has kKeyLength bytes.
        const unsigned char c = i < source.size() ? static_cast<unsigned char>(source[i]) : 0;
        key_.push_back(static_cast<char>(static_cast<unsigned char>(c + 127)));
    }
    stored_ = Scramble(defaultPassword);
}

std::string t_nuv_password::Scramble(std::string_view text) const {
    // XOR with the same key undoes itself, so scrambling a scrambled text gives the text back;
    // characters beyond the key length are dropped.
    const size_t n = std::min(text.size(), key_.size());
    std::string result(n, '\0');
    for (size_t i = 0; i < n; ++i)
        result[i] = static_cast<char>(text[i] ^ key_[i]);
    return result;
}

std::string t_nuv_password::Encode(std::string_view scrambled) {
    std::string text;
    for (unsigned char c : scrambled)
        text += std::to_string(1000 + c).substr(1);
    return text;
}

std::string t_nuv_password::Decode(std::string_view text) {
    std::string result;
    // An incomplete group of one or two digits at the end is ignored; a non-digit or a value above
    // 255 makes the whole result empty.
    for (size_t i = 0; i + 3 <= text.size(); i += 3) {
        int code = 0;
        for (size_t k = i; k < i + 3; ++k) {
            if (text[k] < '0' || text[k] > '9') return {};
            code = code * 10 + (text[k] - '0');
        }
        if (code > 255) return {};
        result.push_back(static_cast<char>(code));
    }
    return result;
}

std::string t_nuv_password::Password(int kind) const {
    switch (kind) {
    case Plain:
        return Scramble(stored_);
    case Stored:
        return Encode(stored_);
    default:
        return {};
    }
}

void t_nuv_password::SetPassword(int kind, std::string_view text) {
    if (kind == Plain) {
        stored_ = Scramble(text);
    } else if (kind == Stored) {
        std::string decoded = Decode(text);
        // An empty decode leaves the password unchanged, so a damaged stored value does not wipe
        // it.
        if (!decoded.empty()) stored_ = std::move(decoded);
    }
}

bool t_nuv_password::Matches(std::string_view input) const {
    return Password(Plain) == input;
}

bool t_nuv_password::LoadPassword(int storeKind, std::string_view file, std::string_view section) {
    t_reginifile store(storeKind, section, file);
    std::array<char, kStoredValueLimit + 1> buffer{};
    const size_t storedLength = store.ReadTextInto(kStoredKey, {}, kStoredValueLimit, buffer);
    // Fewer than three characters cannot hold one encoded byte, so the current password stays.
    if (storedLength >= 3) SetPassword(Stored, std::string_view(buffer.data(), storedLength));
    // The buffer is wiped after each read so the text read does not linger in it.
    buffer.fill('\0');
    const size_t presetLength = store.ReadTextInto(kPresetKey, {}, kStoredValueLimit, buffer);
    // The preset entry is compared as plain text: scrambled, it equals stored_ only when it
    // matches the password, and that turns on service mode.
    const bool preset = Scramble(std::string_view(buffer.data(), presetLength)) == stored_;
    buffer.fill('\0');
    level_ = preset ? ServiceMode : StandardMode;
    return preset;
}

bool t_nuv_password::SavePassword(int storeKind, std::string_view file,
                                  std::string_view section) const {
    t_reginifile store(storeKind, section, file);
    store.WriteText(kStoredKey, Password(Stored));
    return store.Flush();
}

t_nuv_password::Refusal t_nuv_password::CheckNewPassword(std::string_view input,
                                                         std::string_view repeated) {
    if (input != repeated) return Refusal::NotIdentical;
    if (input.size() < kMinimumLength) return Refusal::TooShort;
    for (unsigned char c : input)
        if (c < 33) return Refusal::InvalidCharacters;
    return Refusal::None;
}
