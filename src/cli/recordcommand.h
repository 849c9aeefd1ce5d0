#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// kiv record FILE.ASC [--template T.PVL] [--decimal-comma|--decimal-point]: prints the
// measuring record of a measured-value file, produced from its record template as the
// document window does. Returns the exit code.
int RunRecord(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

class t_elcglobalobject;
class t_kivdaten;

// The record text of `record`: its record template (or the one at `templatePath`) with the
// wildcards filled in, numbers with `separator`. Formula errors are written to `err` and leave
// their field as the template has it; false (the file's message on `err`) when the template
// cannot be read.
bool FillRecordText(t_kivdaten& record, const t_elcglobalobject& settings,
                    const std::string& templatePath, char separator,
                    std::vector<std::string>& lines, std::ostream& err);
