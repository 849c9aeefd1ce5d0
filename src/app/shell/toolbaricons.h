#pragma once
#include <QIcon>

// The pictures of the tool bars (the main window's, then the document windows' file
// commands), drawn for kiv at every size the screen asks for.
enum class ToolIcon {
    Open,
    NewMeasurement,
    Templates,
    StatusWindow,
    Settings,
    Exit,
    Save,
    Copy,
    Print,
    Close
};

QIcon ToolBarIcon(ToolIcon which);
