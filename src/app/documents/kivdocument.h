#pragma once
#include "data/nuvfilecontrol.h"

#include <memory>
#include <string>
#include <vector>

class t_elcglobalobject;
class t_kivprotocolentrylist;
class t_protocoleditor;
class t_protokollzusatz;

// A measured-value file (*.ASC) as a document of this program: its data are a rotary-table
// measurement with the defaults of the program settings, and its record editor produces the
// measuring record from the measurement's record template.
class t_kivdocumentcontrol : public t_nuvfilecontrol {
public:
    t_kivdocumentcontrol(const t_elcglobalobject* settings, const t_protokollzusatz* additional,
                         t_foldermemory* folders, t_nuvfilelist* list);
    ~t_kivdocumentcontrol() override;

    std::unique_ptr<t_messwertfileobject> CreateData() override;
    void SetData(std::unique_ptr<t_messwertfileobject> data) override;
    bool Clear(const std::string& name = {}) override;
    int Notify(unsigned flags, int value) override;

    // The record editor of the measurement; none without data.
    t_protocoleditor* Editor();
    // Reloads the measurement's record template and, as the settings say, the record.
    void ReloadRecord();
    std::string RecordsFolder() const;

private:
    const t_elcglobalobject* settings_;
    const t_protokollzusatz* additional_;
    std::unique_ptr<t_protokollzusatz> noAdditionalData_;
    std::unique_ptr<t_kivprotocolentrylist> entries_;
    std::unique_ptr<t_protocoleditor> editor_;
    std::string recordFileName_; // the file the record was made for ("" unnamed)
};
