/*
 * Manual input sensor: three channels at depth 1 and a 400 ms clock that only sends NewData with
 * first = false, with the Running state mapped straight onto that clock.
 */
#include "acquisition/msmanuell.h"

t_wek_msmanuell::t_wek_msmanuell() : t_messsensor("", 3) {
    SetDepth(1);
    Clock().SetInterval(400);
    Clock().SetTickHandler([this] {
        if (OnData) OnData(*this, NewData, false);
    });
}

bool t_wek_msmanuell::GetState(int code) const {
    if (code == StateCode::Running) return const_cast<t_wek_msmanuell*>(this)->Clock().Running();
    return t_messsensor::GetState(code);
}

void t_wek_msmanuell::SetState(int code, bool value) {
    if (code == StateCode::Running)
        Clock().SetRunning(value);
    else
        t_messsensor::SetState(code, value);
}
