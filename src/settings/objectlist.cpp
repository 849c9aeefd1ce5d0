/*
 * Provides text access and settings storage for the comma-separated text list. Split and Join
 * convert between the list and one separated text, and the Load/Save pair moves that text through
 * a t_reginifile store opened on the given kind, section and file.
 */
#include "settings/objectlist.h"

#include "settings/reginifile.h"
#include "settings/valuetext.h"

std::string t_chararraylist::Text(int index) const {
    const std::string* text = ItemAt(index);
    return text ? *text : std::string();
}

std::string t_chararraylist::Join(char separator) const {
    std::string out;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (i > 0) out += separator;
        out += *items_[i];
    }
    return out;
}

void t_chararraylist::Split(std::string_view text, char separator) {
    Clear();
    // Each piece goes through the base Add, so the last piece added ends up current.
    for (std::string& piece : SplitText(text, separator))
        t_objectlist::Add(std::make_unique<std::string>(std::move(piece)));
}

int t_chararraylist::LoadCommaList(int kind, std::string_view file, std::string_view section,
                                   std::string_view key) {
    const t_reginifile store(kind, section, file);
    Split(store.ReadText(key), ',');
    return Count();
}

int t_chararraylist::SaveCommaList(int kind, std::string_view file, std::string_view section,
                                   std::string_view key) const {
    std::vector<std::string> texts;
    texts.reserve(items_.size());
    for (const auto& text : items_)
        texts.push_back(*text);
    int written = 0;
    // written receives how many texts JoinTexts fitted into the value; that number is returned
    // rather than the list's count.
    const std::string value = JoinTexts(texts, ',', kMaxListValueLength, &written);
    t_reginifile store(kind, section, file);
    store.WriteText(key, value);
    return written;
}
