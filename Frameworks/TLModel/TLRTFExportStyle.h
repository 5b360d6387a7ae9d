#pragma once

#include "Platform/Text/AttributedString.h"

#include <QString>
#include <QVariantMap>

#include <memory>

namespace kit {
class UserDefaults;
}

// How rows look in RTF exports: the handle and check box texts (rich text) and the widths of the gutter parts,
// in points. The values come from the user defaults ("TLRTF..." keys: the texts as RTF data, the widths as
// numbers), read at creation and again by takeDefaultValues; what the defaults lack takes registrationDefaults.
class TLRTFExportStyle {
public:
    // The user defaults to read (not owned); the standard ones when null.
    explicit TLRTFExportStyle(kit::UserDefaults* defaults = nullptr);

    // The shared style the exporters and the RTF preferences use.
    static std::shared_ptr<TLRTFExportStyle> defaultStyle();
    // The values for keys the user has not set (texts as RTF data).
    static QVariantMap registrationDefaults();

    void takeDefaultValues();

    double indentWidthPerLevel() const { return m_indentWidthPerLevel; }
    void setIndentWidthPerLevel(double width) { m_indentWidthPerLevel = width; }
    double handleWidth() const { return m_handleWidth; }
    void setHandleWidth(double width) { m_handleWidth = width; }
    double checkboxWidth() const { return m_checkboxWidth; }
    void setCheckboxWidth(double width) { m_checkboxWidth = width; }
    double distanceBetweenColumns() const { return m_distanceBetweenColumns; }
    void setDistanceBetweenColumns(double distance) { m_distanceBetweenColumns = distance; }

    const kit::AttributedString& noChildrenHandleString() const { return m_noChildren; }
    void setNoChildrenHandleString(const kit::AttributedString& text) { m_noChildren = text; }
    const kit::AttributedString& expandedChildrenHandleString() const { return m_expanded; }
    void setExpandedChildrenHandleString(const kit::AttributedString& text) { m_expanded = text; }
    const kit::AttributedString& collapsedChildrenHandleString() const { return m_collapsed; }
    void setCollapsedChildrenHandleString(const kit::AttributedString& text) { m_collapsed = text; }
    const kit::AttributedString& uncheckedItemString() const { return m_unchecked; }
    void setUncheckedItemString(const kit::AttributedString& text) { m_unchecked = text; }
    const kit::AttributedString& indeterminateItemString() const { return m_indeterminate; }
    void setIndeterminateItemString(const kit::AttributedString& text) { m_indeterminate = text; }
    const kit::AttributedString& checkedItemString() const { return m_checked; }
    void setCheckedItemString(const kit::AttributedString& text) { m_checked = text; }

    bool hasNonEmptyStringForAnyHandleType() const;
    bool hasNonEmptyStringForAnyCheckboxType() const;
    // The widest handle or check box text as laid out (what the widths should not go below).
    double minimumHandleWidth() const;
    double minimumCheckboxWidth() const;

private:
    kit::UserDefaults* m_defaults;
    double m_indentWidthPerLevel = 0;
    double m_handleWidth = 0;
    double m_checkboxWidth = 0;
    double m_distanceBetweenColumns = 0;
    kit::AttributedString m_noChildren;
    kit::AttributedString m_expanded;
    kit::AttributedString m_collapsed;
    kit::AttributedString m_unchecked;
    kit::AttributedString m_indeterminate;
    kit::AttributedString m_checked;
};
