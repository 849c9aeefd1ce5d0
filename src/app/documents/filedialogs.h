#pragma once

// Lets the documents show Qt's file dialogs: the filter of the program's "Name|*.EXT|…" form
// becomes Qt's, the dialog starts in the remembered folder and counts as a modal dialog.
void InstallQtFileChooser();

#include <string>

// Lets the operator choose a folder, starting at `folder` when it exists. With `check`, a
// folder that does not exist is taken only after the operator confirms it. Returns whether
// the folder changed.
bool FolderDialog(std::string& folder, bool check);
