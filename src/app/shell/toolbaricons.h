#pragma once
#include <QIcon>

// The pictures of the main window's tool bar, drawn for kiv at every size the screen asks for.
enum class ToolIcon { Open, NewMeasurement, Templates, StatusWindow, Settings, Exit };

QIcon ToolBarIcon(ToolIcon which);
