#pragma once
#include <string>
#include <string_view>
#include <vector>

// Record templates (*.PVL) as files: Windows-1252 text, lines ended by CR LF (a bare LF is
// taken as well).

// The name under which the program's own template is installed and configured.
inline constexpr char kStandardRecordTemplateName[] = "STANDARD.PVL";

// Largest template read; a bigger file is not a template.
inline constexpr std::size_t kMaxRecordTemplateSize = 16u << 20;

// The lines of a template text, without their line ends; a final line end starts no line.
std::vector<std::string> SplitTemplateLines(std::string_view text);
// The lines joined with CR LF after each.
std::string JoinTemplateLines(const std::vector<std::string>& lines);
// False when the file cannot be read or is larger than kMaxRecordTemplateSize.
bool ReadRecordTemplate(const std::string& path, std::vector<std::string>& lines);

// The lines of the template a measurement names (`stored`, as the measurement holds it,
// without surrounding blanks), looked for where the document window looks: as written (a bare
// name in `templateFolder`), then under its bare name in `templateFolder` and in the program
// folder; an empty `templateFolder` is the program folder. The shipped template stands in for
// kStandardRecordTemplateName where it is missing and for measurements that name none. False
// when none is found.
bool FindRecordTemplate(const std::string& stored, std::string templateFolder,
                        std::vector<std::string>& lines);

// The bytes of the template the program ships with.
std::string_view StandardRecordTemplate();
// Puts the shipped template into `folder` under kStandardRecordTemplateName unless a file of
// that name is already there (an operator's edits are never overwritten). False only when it
// had to be written and could not.
bool InstallStandardRecordTemplate(const std::string& folder);
