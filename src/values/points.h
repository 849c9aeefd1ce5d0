#pragma once
#include "values/measuredvalue.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// Points. t_doublecoord holds x and y; the flagged points add a flags byte whose
// bits 0 and 1 mirror ValidBit and StoredBit of a measured value, and further coordinates.
class t_doublecoord {
public:
    explicit t_doublecoord(double x0 = 0.0, double y0 = 0.0) : x(x0), y(y0) {}
    virtual ~t_doublecoord() = default;
    virtual std::unique_ptr<t_doublecoord> Clone() const;

    double x;
    double y;
};

class t_xyval : public t_doublecoord {
public:
    // Created valid (bits 0 and 1 set).
    explicit t_xyval(double x0 = 0.0, double y0 = 0.0) : t_doublecoord(x0, y0) {}

    std::unique_ptr<t_doublecoord> Clone() const override;
    // Clone with the point's own type.
    std::unique_ptr<t_xyval> ClonePoint() const;

    struct CoordinateNumber {
        enum : int { X = 1, Y = 2, Z = 3, W = 4 };
    };
    // 0 for a number the class does not have.
    virtual double Coordinate(int number) const;
    // Sets coordinate `number`; false (nothing changed) for a number the class does not have.
    virtual bool SetCoordinate(int number, double value);
    // Number of coordinates of the class (2, 3 or 4).
    virtual int Dimension() const { return 2; }
    // Called by SetFlag after a bit really changed; nothing here.
    virtual void FlagChanged(int bit, bool value);
    // 0 when the other has the same x, y and flags byte; else -1 (also for none).
    virtual int Compare(const t_xyval* other) const;
    // Coordinate k from cell k − 1; valid when all those cells are valid, bit 1 when all have
    // StoredBit. False (nothing changed) when fewer cells than coordinates are given.
    virtual bool ReadCells(std::span<const MeasuredValue> cells);
    // Stores coordinate k into cell k − 1, then sets or clears the cell's bits 0 and 1 as the
    // point's. False (nothing written) when fewer cells than coordinates are given.
    virtual bool WriteCells(std::span<MeasuredValue> cells) const;
    // The format text applied to x and y like printf, independent of the process locale
    // ("." always). Conversions f F e E g G a A take x, then y; "%%" gives "%"; any other
    // conversion, and a conversion beyond the second, is written as it stands.
    virtual std::string Format(std::string_view format) const;

    // The flag bits a point has the meaning of (the cell bits of MeasuredValue). ValidAndStored
    // is no bit of its own: setting it sets Valid and Stored, clearing it changes nothing.
    struct FlagBit {
        enum : int { Valid = 0, Stored = 1, ValidAndStored = 2 };
    };
    // Bit 0 to 7 of the flags byte; false for other bits.
    bool Flag(int bit) const { return bit >= 0 && bit <= 7 && (flags_ >> bit) & 1; }
    // Stores the bit when it really changes and calls FlagChanged. Bits outside 0..7 are
    // ignored.
    void SetFlag(int bit, bool value);
    std::uint8_t Flags() const { return flags_; }
    bool IsValid() const { return (flags_ & MeasuredValue::ValidBit) != 0; }
    bool HasStoredBit() const { return (flags_ & MeasuredValue::StoredBit) != 0; }
    // Valid and, when required, with bit 1.
    bool IsUsable(bool requireStored) const {
        return IsValid() && (!requireStored || HasStoredBit());
    }

    // One coordinate and both flags (bits 0 and 1) from one cell.
    void ReadX(const MeasuredValue& cell);
    void ReadY(const MeasuredValue& cell);

protected:
    void TakeCellFlags(bool valid, bool stored);

private:
    std::uint8_t flags_ = MeasuredValue::ValidBit | MeasuredValue::StoredBit;
};

class t_3dval : public t_xyval {
public:
    explicit t_3dval(double x0 = 0.0, double y0 = 0.0, double z0 = 0.0) : t_xyval(x0, y0), z(z0) {}
    std::unique_ptr<t_doublecoord> Clone() const override;
    double Coordinate(int number) const override;
    bool SetCoordinate(int number, double value) override;
    int Dimension() const override { return 3; }

    double z;
};

class t_4dval : public t_3dval {
public:
    explicit t_4dval(double x0 = 0.0, double y0 = 0.0, double z0 = 0.0, double w0 = 0.0)
        : t_3dval(x0, y0, z0), w(w0) {}
    std::unique_ptr<t_doublecoord> Clone() const override;
    double Coordinate(int number) const override;
    bool SetCoordinate(int number, double value) override;
    int Dimension() const override { return 4; }

    double w;
};

// printf-like formatting of up to two doubles, see t_xyval::Format.
std::string FormatDoubles(std::string_view format, double first, double second);
