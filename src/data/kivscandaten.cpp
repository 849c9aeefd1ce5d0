#include "data/kivscandaten.h"

#include "charts/grafikgroup.h"
#include "charts/messgraph.h"
#include "templates/kivvorlage.h"

#include <cmath>

namespace {
using Value = t_kivvorlage::ValueIndex;
constexpr int kResultColumns = 33;
} // namespace

t_kivscandaten::~t_kivscandaten() {
    raw_->SetOnChange(nullptr);
    results_->SetOnChange(nullptr);
}

int t_kivscandaten::Count(int kind) const {
    const int positions = raw_->Rows();
    const int cycles = std::max(0, (raw_->Columns() - kReservedColumns) / 2);
    const int directions = bidirectional ? 2 : 1;
    switch (kind) {
    case CountKind::Positions:
        return positions;
    case CountKind::Cycles:
        return cycles;
    case CountKind::Readings:
        return positions * cycles * directions;
    case CountKind::ReadingsPerPosition:
        return cycles * directions;
    default:
        return 0;
    }
}

double t_kivscandaten::NominalPosition(int position) const {
    const int positions = Count(CountKind::Positions);
    if (position == -1) position = positions;
    if (position < 1 || position > positions) return -1.0;
    return raw_->Cell(0, position - 1)->Value();
}

MeasuredValue* t_kivscandaten::ResultColumn(int number) {
    if (number >= 0 && number < kReservedColumns) return raw_->ColumnValues(number);
    if (number >= FirstResult && number <= LastResult) return results_->ColumnValues(number - 100);
    return nullptr;
}

const MeasuredValue* t_kivscandaten::ResultColumn(int number) const {
    return const_cast<t_kivscandaten*>(this)->ResultColumn(number);
}

MeasuredValue* t_kivscandaten::CycleColumn(int cycle, int direction) {
    if (direction < 0 || direction > 1 || cycle < 1 || cycle > Count(CountKind::Cycles))
        return nullptr;
    return raw_->ColumnValues(2 * cycle + 2 + direction);
}

const MeasuredValue* t_kivscandaten::CycleColumn(int cycle, int direction) const {
    return const_cast<t_kivscandaten*>(this)->CycleColumn(cycle, direction);
}

double t_kivscandaten::DifferenceValue(int cycle, int position, int direction) const {
    const MeasuredValue* column = CycleColumn(cycle, direction);
    const int positions = Count(CountKind::Positions);
    if (!column || position < 1 || position > positions) return 0.0;
    const int previous = position == 1 ? positions : position - 1;
    return column[position - 1].Value() - column[previous - 1].Value();
}

void t_kivscandaten::Configure(const t_kivvorlage* t, int channelNumber) {
    if (t) {
        active = (channelNumber == 0 && t->HasFlag(t_kivvorlage::LogX)) ||
                 (channelNumber == 1 && t->HasFlag(t_kivvorlage::LogY));
        if (active) {
            const int cycles = t->GetInt(Value::Cycles);
            const int positions = t->GetInt(Value::Positions);
            raw_->SetSize(2 * cycles + kReservedColumns, positions, false);
            // Variable angle differences live only in the template's position list; for the
            // constant kinds start + q × step gives the same numbers.
            const bool listed = t->GetValue(Value::ExplicitPositions) != 0.0 ||
                                t->GetInt(Value::Kind) == t_kivvorlage::VariablePitch;
            for (int q = 0; q < positions && q < raw_->Rows(); ++q) {
                const double nominal =
                    listed ? t->PointValue(q, t_kivvorlage::PointKind::Position)
                           : t->GetValue(Value::FirstPosition) + q * t->GetValue(Value::Step);
                raw_->Cell(0, q)->Store(nominal);
            }
            bidirectional = !t->HasFlag(t_kivvorlage::Unidirectional);
            procedure = t->GetInt(Value::Procedure);
        } else {
            raw_->SetSize(4, 4, false);
        }
    }
    resizeResults();
    rebuildCycleSeries();
}

void t_kivscandaten::resizeResults() {
    results_->SetSize(kResultColumns, raw_->Rows(), true);
}

void t_kivscandaten::WriteToTemplate(t_kivvorlage& t, int channelNumber) const {
    t.SetFlag(channelNumber == 0 ? t_kivvorlage::LogX : t_kivvorlage::LogY, active);
    const int positions = Count(CountKind::Positions);
    if (positions < 2) return;
    const double start = NominalPosition(1);
    const double step = NominalPosition(2) - NominalPosition(1);
    bool evenlySpaced = true;
    for (int p = 3; p <= positions && evenlySpaced; ++p)
        evenlySpaced = std::fabs(NominalPosition(p) - (start + (p - 1) * step)) < 1e-6;
    // The kind decides what the template derives from start and step; a full circle would
    // overwrite both, so a measurement over part of the circle must come back as a pitch
    // circle and one with uneven steps with its own positions.
    const bool fullCircle =
        evenlySpaced && start == 0.0 && std::fabs((positions - 1) * step - 360.0) < 1e-3;
    const int kind = fullCircle
                         ? t_kivvorlage::FullCircle
                         : (evenlySpaced ? t_kivvorlage::PitchCircle : t_kivvorlage::VariablePitch);
    t.SetValue(Value::Kind, kind);
    t.SetValue(Value::Cycles, Count(CountKind::Cycles));
    t.SetValue(Value::Positions, positions);
    t.SetValue(Value::FirstPosition, start);
    t.SetValue(Value::Step, step);
    t.SetFlag(t_kivvorlage::Unidirectional, !bidirectional);
    t.SetValue(Value::Procedure, procedure);
    if (kind == t_kivvorlage::VariablePitch)
        for (int p = 1; p <= positions; ++p)
            t.SetPoint(p - 1, NominalPosition(p), 0.0, 0.0);
}

std::optional<StepPlace> t_kivscandaten::MapIndex(int n) const {
    const int total = Count(CountKind::Readings);
    if (!active || n < 1 || n > total) return std::nullopt;
    const int P = Count(CountKind::Positions), C = Count(CountKind::Cycles);
    const int m = n - 1;
    StepPlace place;
    switch (procedure) {
    case t_kivvorlage::QuasiPilgrim:
        if (!bidirectional) {
            place.position = m / C + 1;
            place.cycle = m % C + 1;
        } else if (n <= C) {
            place = {n, 1, 0};
        } else if (n > total - C) {
            place = {n - total + C, P, 1};
        } else {
            const int a = n - C - 1, k = a / (2 * C), f = a % (2 * C);
            place.direction = f % 2;
            place.position = place.direction == 0 ? k + 2 : k + 1;
            place.cycle = f / 2 + 1;
        }
        break;
    case t_kivvorlage::Pendulum: {
        const int d = Count(CountKind::ReadingsPerPosition);
        place.position = m / d + 1;
        place.cycle = m % d + 1;
        if (place.cycle > C) {
            place.direction = 1;
            place.cycle = d - place.cycle + 1;
        }
        break;
    }
    default: { // t_kivvorlage::Linear
        const int d = bidirectional ? 2 * P : P;
        place.cycle = m / d + 1;
        place.position = m % d + 1;
        if (place.position > P) {
            place.direction = 1;
            place.position = d - place.position + 1;
        }
        break;
    }
    }
    return place;
}
