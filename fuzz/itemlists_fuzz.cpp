// Any bytes as the polygon and template lists (one file may hold both sections): loaded as the
// program loads them at start, templates linked to their polygons, a record prepared for every
// template as a measurement prepares it, and the lists written back and loaded again. Beyond
// what the sanitizers catch, it traps when the lists do not read back as they were written.
#include "data/kivdaten.h"
#include "fuzzsupport.h"
#include "settings/inifile.h"
#include "settings/reginifile.h"
#include "templates/kivpolygonliste.h"
#include "templates/kivvorlage.h"
#include "templates/kivvorlagenliste.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// In sorted order: records of equal name and id may come back in either order.
std::vector<std::vector<std::string>> linesOf(const t_itemlist& list) {
    std::vector<std::vector<std::string>> lines;
    for (int i = 0; i < list.Count(); ++i) {
        const t_item& item = *list.ItemAt(i);
        std::vector<std::string> one;
        for (int j = 0; j < item.LineCount(); ++j)
            one.push_back(item.GetLine(j));
        lines.push_back(one);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file = FuzzInputFile("kiv.MVL", data, size);

    t_kivpolygonliste polygons(file);
    t_kivvorlagenliste templates(file);
    polygons.Load(StoreKind::IniFile, t_itemlist::ListPart::Whole);
    templates.Load(StoreKind::IniFile, t_itemlist::ListPart::Whole);
    templates.ResolvePolygons(polygons);
    for (int i = 0; i < templates.Count(); ++i) {
        t_kivdaten record;
        record.Prepare(t_messwertfileobject::PrepareKind::NewMeasurement, 0,
                       static_cast<const t_kivvorlage*>(templates.ItemAt(i)));
    }

    polygons.Save(StoreKind::IniFile, t_itemlist::ListPart::Whole);
    templates.Save(StoreKind::IniFile, t_itemlist::ListPart::Whole);
    t_kivpolygonliste polygonsAgain(file);
    t_kivvorlagenliste templatesAgain(file);
    polygonsAgain.Load(StoreKind::IniFile, t_itemlist::ListPart::Whole);
    templatesAgain.Load(StoreKind::IniFile, t_itemlist::ListPart::Whole);
    templatesAgain.ResolvePolygons(polygonsAgain);
    // What the store changes on purpose need not come back: a line break inside a value is
    // written as a blank, and a value is cut at 1024 characters.
    const auto fits = [](const std::vector<std::vector<std::string>>& lists) {
        for (const auto& lines : lists)
            for (const std::string& line : lines)
                if (line.size() > kMaxIniValueLength || line.find('\r') != std::string::npos)
                    return false;
        return true;
    };
    if (!fits(linesOf(polygons)) || !fits(linesOf(templates))) return 0;
    if (linesOf(polygonsAgain) != linesOf(polygons) ||
        linesOf(templatesAgain) != linesOf(templates))
        __builtin_trap();
    return 0;
}
