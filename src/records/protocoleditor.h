#pragma once
#include "data/nuvfilecontrol.h"

#include <string>
#include <string_view>

class t_protocoleditorentrylist;
class t_protocolfileobject;

// A record template (*.PVL) as a file the operator loads, edits and saves. Its text is kept
// with "\n" line ends, as a text area holds it; on disk the lines end in CR LF.
class t_protocoltemplate : public t_nuvfilecontrol {
public:
    // `templateFolder` is where a template is looked for that is not found under its path.
    explicit t_protocoltemplate(std::string templateFolder);

    bool HasData() const override { return true; }
    bool Clear(const std::string& name = {}) override;
    int LoadFrom(const std::string& name, int mode) override;
    bool SaveTo(const std::string& name) override;
    // The program's own template (kStandardRecordTemplateName) is never saved over: changes
    // to it always go through the save dialog, which proposes another name.
    int Save(const std::string& name, bool askForName, bool reportEmpty) override;
    bool IsStandardTemplate(const std::string& name = {}) const;

    const std::string& Text() const { return text_; }
    void SetText(std::string_view text) { text_ = text; }

private:
    std::string templateFolder_;
    std::string text_;
};

// Ties a document's record to its template: switches the text area between the template and
// the record produced from it, reloads the template, and builds the wildcards the editor
// inserts.
class t_protocoleditor {
public:
    // The line a page break is marked with in a template.
    static constexpr char kPageBreakLine[] = "@\\page";

    // `file` may be none (a template without measurement); `entries` must outlive the editor.
    t_protocoleditor(const t_protocolfileobject* file, t_protocoleditorentrylist& entries,
                     std::string templateFolder);

    t_protocoltemplate& Template() { return template_; }
    const t_protocoleditorentrylist& Entries() const { return entries_; }
    bool TemplateMode() const { return templateMode_; }
    char decimalSeparator = '.';
    bool regenerateAfterLoading = true;

    // The text the text area shows now: the template, or the record made from it.
    const std::string& Shown() const { return shown_; }
    // The template into the text area.
    void RestoreTemplate();
    // The record made from the template into the text area (formula errors are shown).
    void Produce();
    // Produce; without a measurement the changed template is offered for saving first.
    void Update();
    // Loads the template `name` (empty: the template's current file); with the regenerate
    // switch the record follows at once. False when it could not be read (the operator was
    // told) or when there is no name.
    bool LoadTemplateNamed(const std::string& name);
    // The operator edited the text area: in template mode that is the template now.
    void TextChanged(std::string_view text);

    // The wildcard for entry `number` (1-based) as the editor inserts it: the length negated
    // for left-aligned output, the decimals only for numbers. Empty for no entry.
    std::string WildcardText(int number, int index, int length, bool leftAligned,
                             int decimals) const;
    // The text area as a text file (*.TXT) through the save dialog, proposing `proposedName`
    // with the extension .TXT in `recordsFolder`. False when cancelled or not written (the
    // operator was told).
    bool SaveRecordAsText(const std::string& proposedName, const std::string& recordsFolder);
    // `text` with a page-break line put before line `line` (0-based).
    static std::string WithPageBreak(std::string_view text, int line);

private:
    const t_protocolfileobject* file_;
    t_protocoleditorentrylist& entries_;
    t_protocoltemplate template_;
    std::string shown_;
    bool templateMode_ = false;
};
