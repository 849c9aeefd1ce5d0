#pragma once
#include "records/protocolentrylist.h"

#include <array>
#include <string>

class t_kivdaten;
class t_protokollzusatz;

// The wildcards of a rotary-table measuring record, in the order the template editor lists
// them: file name and folder, the sample data, the times, one datum per additional title, the
// positioning procedure, cycles, positions, the angle difference and the nominal positions.
//
// The record lives in the layer below the record entries and cannot make its own list, so
// whoever produces its record creates one: t_kivprotocolentrylist(record, additional,
// record.RecordLayout1()). The list refers to the record, which must outlive it, and copies the
// titles of the additional record data.
class t_kivprotocolentrylist : public t_protocoleditorentrylist {
public:
    t_kivprotocolentrylist(const t_kivdaten& record, const t_protokollzusatz& additional,
                           int maxTableLines);

    // The descriptions of @MS_MODE@, @MS_ZYKL@, @MP_ANZ@, @MP_DIST@ and @P[0]@ are the texts
    // from this one on.
    static constexpr int kFirstResultText = 305;

    // 1 … 11 the file and sample entries, 12 … 11 + n the additional data, then @MS_MODE@,
    // @MS_ZYKL@, @MP_ANZ@, @MP_DIST@ and @P[0]@.
    std::string Description(int number) const override;
    int AdditionalCount() const { return additionalCount_; }

private:
    void supplyValue(const t_protocolentry& entry, std::optional<std::string>& value) const;

    const t_kivdaten& record_;
    int additionalCount_ = 0;
    std::array<std::string, 10> titles_;
};
