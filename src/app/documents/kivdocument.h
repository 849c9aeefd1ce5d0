#pragma once
#include "data/nuvfilecontrol.h"

#include <string>
#include <vector>

class t_elcglobalobject;
class t_protokollzusatz;

// A measured-value file (*.ASC) as a document of this program: its data are a rotary-table
// measurement with the defaults of the program settings.
class t_kivdocumentcontrol : public t_nuvfilecontrol {
public:
    t_kivdocumentcontrol(const t_elcglobalobject* settings, const t_protokollzusatz* additional,
                         t_foldermemory* folders, t_nuvfilelist* list);

    std::unique_ptr<t_messwertfileobject> CreateData() override;

    // The measuring record produced from the measurement's record template; empty without
    // data or without a template.
    std::vector<std::string> RecordLines() const;

private:
    const t_elcglobalobject* settings_;
    const t_protokollzusatz* additional_;
};
