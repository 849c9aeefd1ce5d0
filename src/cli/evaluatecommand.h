#pragma once
#include <iosfwd>
#include <string>
#include <vector>

class t_kivdaten;

// kiv evaluate FILE.ASC [--standard N] [--json]: reads a measured-value file as the document
// window does, evaluates it and prints the results. Returns the exit code.
int RunEvaluate(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// The evaluated record as text tables or as JSON.
void PrintEvaluation(const t_kivdaten& record, const std::string& fileName, std::ostream& out);
void PrintEvaluationJson(const t_kivdaten& record, const std::string& fileName, std::ostream& out);

// Reads the measured-value file into `record` as the document window does (LoadMeasurement),
// evaluated under `standard` (1 … 3) or, with 0, under the one the file stores. On failure the
// "error reading file" text goes to `err` and the exit code is returned; 0 otherwise.
int LoadMeasurementFile(const std::string& path, t_kivdaten& record, std::ostream& err,
                        int standard = 0);

// A Windows-1252 text as a JSON string (UTF-8, quoted and escaped).
std::string JsonText(const std::string& text);

// 1, 2, 3 or vdi3441, vdi2617, iso230-2; 0 when the text names no standard.
int ParseStandard(const std::string& text);
