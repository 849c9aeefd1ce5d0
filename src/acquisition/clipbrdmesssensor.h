#pragma once
#include "acquisition/messsensor.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Readings imported from text that another program puts on the clipboard: three channels,
// looked at every 100 ms; an imported value stays one second unless another import follows.
class t_clipbrd_messsensor : public t_messsensor {
public:
    enum ParseResult { Taken = 0, Repeated = 1, NotReadable = -1 };

    t_clipbrd_messsensor();
    bool GetState(int code) const override;
    void SetState(int code, bool value) override;
    int Open(int port, int parameter) override;
    void LoadSettings(int kind, const std::string& file, const std::string& section) override;
    void SaveSettings(int kind, const std::string& file, const std::string& section) const override;

    // Takes readings from the text; Repeated for a sequence number seen last time.
    virtual int ParseText(std::string_view text);

    // Where the text comes from: the system clipboard unless a test binds something else.
    std::function<std::optional<std::string>()> readClipboard;
    std::function<void()> emptyClipboard;

    std::int32_t lastSequence = 0;
    bool clearAfterImport = false;
    int fractionalMode = 0; // 1: only the fraction of a number, 2: only for degrees

protected:
    void Tick();
};

// The measurement's clipboard sensor: "N:" sequence number, "X:", "Y:", "Z:" readings with
// units, or plain tab-separated columns.
class t_wek_msclipbrd : public t_clipbrd_messsensor {
public:
    explicit t_wek_msclipbrd(int depth);
    int ParseText(std::string_view text) override;
};

// A reading with its unit in seconds of arc ("12.5", "2 MIN", "1,5'", "1.5 MRAD"); nothing when
// the number or the unit cannot be read.
std::optional<double> ClipboardReading(std::string_view field, int fractionalMode);
