#include "controls/penboxes.h"

#include "charts/drawobject.h"

#include <QColor>
#include <QComboBox>
#include <QIcon>
#include <QPixmap>

namespace {

// Names of the standard colours (0x00BBGGRR values, so index 1 is navy, 4 maroon).
const char* const kColourNames[16] = {"Black", "Navy",    "Green",  "Teal", "Maroon", "Purple",
                                      "Olive", "Silver",  "Gray",   "Blue", "Lime",   "Aqua",
                                      "Red",   "Fuchsia", "Yellow", "White"};
const char* const kStyleNames[5] = {"Solid", "Dash", "Dot", "Dash dot", "Dash dot dot"};

} // namespace

QComboBox* NewColourBox(QWidget* parent) {
    auto* box = new QComboBox(parent);
    for (int i = 0; i < 16; ++i) {
        const int c = kStandardColours[static_cast<size_t>(i)];
        QPixmap swatch(14, 14);
        swatch.fill(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        box->addItem(QIcon(swatch), QString::fromLatin1(kColourNames[i]), c);
    }
    return box;
}

void SelectColour(QComboBox* box, int colour) {
    const int index = box->findData(colour);
    box->setCurrentIndex(index >= 0 ? index : 0);
}

QComboBox* NewLineStyleBox(QWidget* parent) {
    auto* box = new QComboBox(parent);
    for (const char* name : kStyleNames)
        box->addItem(QString::fromLatin1(name));
    return box;
}
