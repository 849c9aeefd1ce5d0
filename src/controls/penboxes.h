#pragma once
class QComboBox;
class QWidget;

// The combo boxes that choose a line's colour and style wherever a chart curve, the grid or
// a frame is styled, so that every dialog offers the same 16 colours and 5 styles in the
// same order.

// The 16 standard colours with a swatch and their names; the item data is the colour as the
// drawing keeps it (0x00BBGGRR).
QComboBox* NewColourBox(QWidget* parent);
// Selects `colour`; a colour outside the standard ones selects black.
void SelectColour(QComboBox* box, int colour);
// Solid, dash, dot, dash dot, dash dot dot: the item index is the pen style.
QComboBox* NewLineStyleBox(QWidget* parent);
