#include "templates/kivpolygon.h"
#include "templates/kivpolygonliste.h"
#include "templates/kivvorlage.h"
#include "templates/kivvorlagenliste.h"

#include "base/textutil.h"

t_kivpolygonliste::t_kivpolygonliste(const std::string& fileName)
    : t_itemlist(fileName, SortMode::ByName, std::make_unique<t_kivpolygon>(), "Polygons") {}

t_kivvorlagenliste::t_kivvorlagenliste(const std::string& fileName)
    : t_itemlist(fileName, SortMode::ByName, std::make_unique<t_kivvorlage>(), "Messvorlagen") {}

int t_kivvorlagenliste::CountUsers(const t_kivpolygon* polygon) const {
    if (!polygon) return 0;
    int users = 0;
    for (int i = 0; i < Count(); ++i) {
        const auto* t = static_cast<const t_kivvorlage*>(ItemAt(i));
        if (t->HasFlag(t_kivvorlage::PolygonCorrection) &&
            CompareIgnoringCase(t->polygonName, polygon->name) == 0)
            ++users;
    }
    return users;
}

int t_kivvorlagenliste::RequestEditor(int mode, int flags) {
    if (!onEditorRequest) return -1;
    return onEditorRequest(*this, mode * 256 + flags, 0);
}

void t_kivvorlagenliste::ResolvePolygons(const t_itemlist& polygons) {
    for (int i = 0; i < Count(); ++i)
        static_cast<t_kivvorlage*>(ItemAt(i))->ResolvePolygon(std::nullopt, polygons);
}
