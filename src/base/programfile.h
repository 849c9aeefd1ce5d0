#pragma once
#include <string>

// Where the program's own files live. The start-up decides the folder once (see the
// platform's program location) and every file of the program is named from it.
void SetProgramLocation(const std::string& folder, const std::string& baseName);

// The folder with a trailing separator.
std::string ProgramFolder();

// The program's file with this extension, e.g. ProgramFile("INI") → ".../kiv.INI".
std::string ProgramFile(const std::string& extension);
