#pragma once
#include "templates/itemlist.h"

// The polygons, sorted by name, in section "Polygons" of the polygon file.
class t_kivpolygonliste : public t_itemlist {
public:
    explicit t_kivpolygonliste(const std::string& fileName);
};
