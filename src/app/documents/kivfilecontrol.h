#pragma once
#include "app/documents/kivdocument.h"

#include <cstdint>
#include <functional>

class t_kivdaten;

// The controller of a measurement document shown in its document window: the measured-value
// document with the checks the window needs before it closes — a record template chosen in
// the record editor, or a standard, view or report choice changed since the window opened,
// is a change of the document that must not be lost without the save question.
class t_kivfilecontrol : public t_kivdocumentcontrol {
public:
    t_kivfilecontrol(t_elcglobalobject* settings, t_protokollzusatz* additional,
                     t_foldermemory* folders, t_nuvfilelist* list);

    t_kivdaten* Record() const;
    t_elcglobalobject* Settings() const { return settings_; }
    // The additional record data the file settings edit; none when the program has none.
    t_protokollzusatz* AdditionalData() const { return additional_; }

    // After loading and after a new measurement: the record template resolved against the
    // template folder, and the option word as it is now.
    void WindowOpened(int mode) override;
    bool CanClose(bool keep = false) override;
    // A change of the program settings only repaints the charts in their colours; anything
    // else is the framework's notification.
    int Notify(unsigned flags, int value) override;

    std::uint32_t KeptOptionWord() const { return keptOptions_; }
    // Called for a settings change in place of the framework's update.
    std::function<void()> onSettingsChanged;

private:
    t_elcglobalobject* settings_;
    t_protokollzusatz* additional_;
    std::uint32_t keptOptions_ = 0;
};
