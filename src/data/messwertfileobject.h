#pragma once
#include "data/xycomment.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class t_messwertdatei;
class t_kivvorlage;

// What every object kept in a measured-value file has: 32 option flags (bit 0 set from the
// start) and the file operations.
class t_messwertfileobject {
public:
    t_messwertfileobject();
    virtual ~t_messwertfileobject();

    bool Flag(int bit) const;
    // Ignored above bit 31; a real change calls FlagChanged.
    void SetFlag(int bit, bool value);
    std::uint32_t Flags() const { return flags_; }

    // A new file holding this object; the caller owns it.
    virtual std::unique_ptr<t_messwertdatei> BuildFile() const;
    // Takes the object from a file read from disk; false refuses it and changes nothing.
    virtual bool LoadFile(const t_messwertdatei& file);
    // What Prepare prepares the object for.
    struct PrepareKind {
        enum : int { LoadedFile = 2, NewMeasurement = 3 };
    };
    virtual bool Prepare(int kind, int value, const t_kivvorlage* measurementTemplate);

protected:
    virtual void FlagChanged(int, bool) {}
    // Sets flag bits without FlagChanged (taking stored options).
    void SetFlagsQuietly(std::uint32_t mask, std::uint32_t bits) {
        flags_ = (flags_ & ~mask) | (bits & mask);
    }

private:
    std::uint32_t flags_ = 1;
};

// A file object with a measuring record: file name and folder, sample data and two lists of
// remarks.
class t_protocolfileobject : public t_messwertfileobject {
public:
    std::string fileName;
    std::string folder;
    t_xycomment sample;
    std::vector<std::string> remarks1, remarks2;

    // Re-evaluates after a change of the data.
    virtual void Update() {}
};
