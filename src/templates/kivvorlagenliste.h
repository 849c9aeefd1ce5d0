#pragma once
#include "templates/itemlist.h"

#include <cstdint>
#include <functional>

class t_kivpolygon;

// The measurement templates, sorted by name, in section "Messvorlagen" of the template file.
class t_kivvorlagenliste : public t_itemlist {
public:
    // (list, code = mode × 256 + flags, extra) → the editor's result.
    using EditorRequest = std::function<int(t_kivvorlagenliste& list, int code, int extra)>;

    explicit t_kivvorlagenliste(const std::string& fileName);

    // Templates whose polygon name equals the polygon's (ignoring case); 0 without polygon.
    int CountUsers(const t_kivpolygon* polygon) const;
    // Mode 0 edit, 1 select the template of a new measurement, 2 show; -1 without editor.
    int RequestEditor(int mode, int flags);
    // Links every template to its polygon of `polygons`.
    void ResolvePolygons(const t_itemlist& polygons);

    EditorRequest onEditorRequest;
};
