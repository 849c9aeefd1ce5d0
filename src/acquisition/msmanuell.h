#pragma once
#include "acquisition/messsensor.h"

// Manual input: three channels into which the operator types the readings. It has no
// device; its clock only tells the measurement to refresh its display.
class t_wek_msmanuell : public t_messsensor {
public:
    t_wek_msmanuell();
    bool GetState(int code) const override;
    void SetState(int code, bool value) override;
};
