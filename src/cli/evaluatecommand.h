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

// 1, 2, 3 or vdi3441, vdi2617, iso230-2; 0 when the text names no standard.
int ParseStandard(const std::string& text);
