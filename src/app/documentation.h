#pragma once
#include <string>

// Where the Help menu finds the user manual: the file named by "Dokumentation" in
// [Application] of the settings; else kiv.PDF in the program folder, where an installation may
// put its own; else the manual that comes with kiv, in share/doc/kiv beside the program's bin
// folder (so in the build tree as in an installation). Empty when none of them exists.
std::string DocumentationFile(const std::string& configured, const std::string& programFolderPdf,
                              const std::string& executableFolder);

// The manual of DocumentationFile for the running program, opened with the desktop's viewer;
// message 7990 when there is none or the desktop cannot open it.
void OpenDocumentation();
