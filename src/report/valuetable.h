#pragma once
#include <string>
#include <vector>

class t_kivdaten;
class t_kivscandaten;

// One grid of measured values of a channel, as the document window, the report page and the
// measurement status window show it. Column 0 holds the row captions in caption markup, the
// other columns one position each; row 0 is the header.
struct ValueTable {
    enum class RowKind { Header, Real, Difference, Mean, Characteristic };

    int columns = 0;                             // positions shown + 1
    std::vector<std::vector<std::string>> cells; // [row][column], program text (Windows-1252)
    std::vector<RowKind> rowKinds;               // one per row

    int Rows() const { return static_cast<int>(cells.size()); }
};

// The grid of `channel` (0 X, 1 Y) for `count` positions from position `first` (1-based): the
// header, the real values (option bit 14, or always when `live`), the difference values (option
// bit 15), the means and, when not live, the characteristic rows of the record's standard.
// Units and decimals follow option bits 18 and 19. A cell without a figure (a reading not taken,
// a difference to one, a result the evaluation left empty) shows "-"; the scatter row of a
// channel with one cycle shows " --- ". No columns but the captions when the range holds no
// position; no rows at all for a channel that is not measured.
// The decimals of the column headings (nominal positions in degrees): the fewest, 1 to 4, that
// write every position of the channel exactly, else the fewest that tell every two neighbours
// apart.
int PositionDecimals(const t_kivscandaten& channel);

ValueTable FillValueTable(const t_kivdaten& record, int channel, bool live, int count, int first);

// The whole grid as clipboard text: cells of a row joined by tabs, rows by CR LF, any CR or LF
// inside a cell replaced by a blank; captions keep their markup.
std::string ValueTableText(const ValueTable& table);
