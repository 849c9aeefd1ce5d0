#pragma once
#include "settings/stringlist.h"

#include <string>
#include <string_view>

// Record defaults for new measurements: a name (up to 32 characters), a comment (up to
// 255), the list of wildcard types and a list of data texts.
//
// The wildcard types are the names of record entries; they are kept here as a comma list of
// names, and the record layer turns them into its entry list.
class t_globalprotocolparameter {
public:
    static constexpr int kMaxName = 32;
    static constexpr int kMaxComment = 255;

    t_globalprotocolparameter();
    t_globalprotocolparameter(const t_globalprotocolparameter&) = delete;
    t_globalprotocolparameter& operator=(const t_globalprotocolparameter&) = delete;

    void Assign(const t_globalprotocolparameter& other);

    // "Protokollvorgabe-Name", "Protokollvorgabe-Kommentar", "Protokollvorgabe-Platzhalter"
    // and the data texts under "Protokollvorgabe-Daten?" (numbered keys with count and
    // current index), all in the given section.
    void Load(int kind, std::string_view file, std::string_view section);
    bool Save(int kind, std::string_view file, std::string_view section) const;

    std::string name;
    std::string comment;
    t_stringlist wildcardTypes;
    t_stringlist data;
};
