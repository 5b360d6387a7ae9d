#pragma once

#include <QString>

class QFormLayout;
class QWidget;

// The six handle and check box texts of the export panes: the field's object name, label and the end of its
// user-defaults key ("TLPTE" or "TLRTF" goes before it).
struct TLExportTextField {
    const char* name;
    const char* label;
    const char* keySuffix;
};
inline constexpr TLExportTextField TLExportTextFields[6] = {
    {"noChildrenHandleTextField", "Row without children:", "NoChildrenHandleString"},
    {"expandedHandleTextField", "Expanded row:", "ExpandedChildrenHandleString"},
    {"collapsedHandleTextField", "Collapsed row:", "CollapsedChildrenHandleString"},
    {"checkedTextField", "Checked:", "CheckedItemString"},
    {"uncheckedTextField", "Unchecked:", "UncheckedItemString"},
    {"indeterminateTextField", "Mixed:", "IndeterminateItemString"},
};

// Adds the field under its label, with the "Handles" and "Check boxes" headings before the first of each.
void TLAddExportTextFieldRow(QFormLayout* form, int index, QWidget* field);
