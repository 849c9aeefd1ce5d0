#pragma once

// Lets the documents show Qt's file dialogs: the filter of the program's "Name|*.EXT|…" form
// becomes Qt's, the dialog starts in the remembered folder and counts as a modal dialog.
void InstallQtFileChooser();
