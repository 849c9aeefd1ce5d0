#include "data/messwertfileobject.h"

#include "values/messwertdatei.h"

t_messwertfileobject::t_messwertfileobject() = default;
t_messwertfileobject::~t_messwertfileobject() = default;

bool t_messwertfileobject::Flag(int bit) const {
    return bit >= 0 && bit <= 31 && ((flags_ >> bit) & 1u);
}

void t_messwertfileobject::SetFlag(int bit, bool value) {
    if (bit < 0 || bit > 31 || Flag(bit) == value) return;
    flags_ ^= 1u << bit;
    FlagChanged(bit, value);
}

std::unique_ptr<t_messwertdatei> t_messwertfileobject::BuildFile() const {
    return nullptr;
}

bool t_messwertfileobject::LoadFile(const t_messwertdatei&) {
    return false;
}

bool t_messwertfileobject::Prepare(int, int, const t_kivvorlage*) {
    return true;
}
