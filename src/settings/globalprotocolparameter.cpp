#include "settings/globalprotocolparameter.h"

#include "settings/reginifile.h"
#include "settings/valuetext.h"

namespace {

constexpr char kNameKey[] = "Protokollvorgabe-Name";
constexpr char kCommentKey[] = "Protokollvorgabe-Kommentar";
constexpr char kDataTemplate[] = "Protokollvorgabe-Daten?";
constexpr char kDataCountKey[] = "Protokollvorgabe-Daten-Count";
constexpr char kWildcardKey[] = "Protokollvorgabe-Platzhalter";

std::string cut(std::string_view text, int maximum) {
    return std::string(text.substr(0, static_cast<size_t>(maximum)));
}

} // namespace

t_globalprotocolparameter::t_globalprotocolparameter()
    : wildcardTypes(kListTrim), data(kListStoreCount | kListStoreSelect) {}

void t_globalprotocolparameter::Assign(const t_globalprotocolparameter& other) {
    name = other.name;
    comment = other.comment;
    wildcardTypes.Assign(other.wildcardTypes);
    data.Assign(other.data);
}

void t_globalprotocolparameter::Load(int kind, std::string_view file, std::string_view section) {
    const t_reginifile store(kind, section, file);
    if (const auto text = ReadTextIfPresent(store, kNameKey)) name = cut(*text, kMaxName);
    if (const auto text = ReadTextIfPresent(store, kCommentKey)) comment = cut(*text, kMaxComment);
    if (ReadTextIfPresent(store, kWildcardKey)) wildcardTypes.LoadCommaList(store, kWildcardKey);
    // Missing keys keep what the object has: the list is read only when its count is there.
    if (ReadTextIfPresent(store, kDataCountKey)) data.LoadNumbered(store, kDataTemplate);
}

bool t_globalprotocolparameter::Save(int kind, std::string_view file,
                                     std::string_view section) const {
    t_reginifile store(kind, section, file);
    store.WriteText(kNameKey, cut(name, kMaxName));
    store.WriteText(kCommentKey, cut(comment, kMaxComment));
    wildcardTypes.SaveCommaList(store, kWildcardKey);
    // Not erased first: the section holds the owner's other keys as well; the stored count
    // tells how many texts are valid.
    data.SaveNumbered(store, false, kDataTemplate);
    return store.Flush();
}
