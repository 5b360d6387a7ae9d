/*
 * Holds the texts and widths that rows take in RTF exports, kept as plain members that are filled
 * from the user defaults in one pass. Construction runs takeDefaultValues, which reads each key
 * and uses the built-in table where a stored value is missing or unusable. A later call reads
 * everything again and overwrites whatever the setters changed. The minimum widths are measured
 * from the current texts on each call, so they follow the setters at once.
 */
#include "Frameworks/TLModel/TLRTFExportStyle.h"

#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Text/RtfReader.h"
#include "Platform/Text/RtfWriter.h"
#include "Platform/Text/TextLayout.h"

#include <algorithm>
#include <initializer_list>

namespace {

const QString NoChildrenKey = QStringLiteral("TLRTFNoChildrenHandleString");
const QString ExpandedKey = QStringLiteral("TLRTFExpandedChildrenHandleString");
const QString CollapsedKey = QStringLiteral("TLRTFCollapsedChildrenHandleString");
const QString CheckedKey = QStringLiteral("TLRTFCheckedItemString");
const QString UncheckedKey = QStringLiteral("TLRTFUncheckedItemString");
const QString IndeterminateKey = QStringLiteral("TLRTFIndeterminateItemString");
const QString HandleWidthKey = QStringLiteral("TLRTFHandleWidth");
const QString CheckboxWidthKey = QStringLiteral("TLRTFCheckboxWidth");
const QString IndentWidthKey = QStringLiteral("TLRTFIndentWidthPerLevel");
const QString ColumnDistanceKey = QStringLiteral("TLRTFDistanceBetweenColumns");

QByteArray rtf(const QString& text) {
    return kit::rtfFromAttributedString(kit::AttributedString(text));
}

// Lays out each text by itself and keeps the largest width. Empty texts are skipped, so a group
// with no text at all gives 0.
double widest(std::initializer_list<const kit::AttributedString*> texts) {
    double width = 0;
    for (const kit::AttributedString* text : texts)
        if (!text->isEmpty())
            width = std::max(width, kit::TextLayout(*text).size().width());
    return width;
}

} // namespace

// The pointer is kept for later calls of takeDefaultValues, so the defaults object must outlive
// the style.
TLRTFExportStyle::TLRTFExportStyle(kit::UserDefaults* defaults)
    : m_defaults(defaults) {
    takeDefaultValues();
}

// Created on first use and then shared: a setter called through one holder changes what the others
// see.
std::shared_ptr<TLRTFExportStyle> TLRTFExportStyle::defaultStyle() {
    static const std::shared_ptr<TLRTFExportStyle> style = std::make_shared<TLRTFExportStyle>();
    return style;
}

// The texts are stored as RTF data so that takeDefaultValues can read them through the same parser
// as the user's own values.
QVariantMap TLRTFExportStyle::registrationDefaults() {
    return {{NoChildrenKey, rtf(QStringLiteral("\u2022"))},
            {ExpandedKey, rtf(QStringLiteral("\u25BE"))},
            {CollapsedKey, rtf(QStringLiteral("\u25B8"))},
            {UncheckedKey, rtf(QStringLiteral("\u2610"))},
            {IndeterminateKey, rtf(QStringLiteral("\u229F"))},
            {CheckedKey, rtf(QStringLiteral("\u2611"))},
            {HandleWidthKey, 14.0},
            {CheckboxWidthKey, 16.0},
            {IndentWidthKey, 18.0},
            {ColumnDistanceKey, 12.0}};
}

void TLRTFExportStyle::takeDefaultValues() {
    const kit::UserDefaults& defaults = m_defaults ? *m_defaults : kit::UserDefaults::standard();
    const QVariantMap fallback = registrationDefaults();
    auto text = [&](const QString& key) {
        const QVariant value = defaults.value(key);
        // A plain string is taken as it stands, without RTF parsing and without the fallback.
        if (value.metaType() == QMetaType::fromType<QString>())
            return kit::AttributedString(value.toString());
        // A damaged value falls back to the built-in text rather than to nothing.
        for (const QVariant& candidate : {value, fallback.value(key)}) {
            // A key with no value skips straight to the built-in text instead of having empty data
            // parsed as RTF.
            if (!candidate.isValid())
                continue;
            kit::Error error;
            kit::AttributedString read = kit::attributedStringFromRtf(candidate.toByteArray(), &error);
            if (error.isNull())
                return read;
        }
        return kit::AttributedString();
    };
    auto length = [&](const QString& key) {
        bool ok = false;
        const double value = defaults.value(key).toDouble(&ok);
        // Zero is a valid width. Negative, NaN and non-numeric values take the built-in one: a
        // stored -3 for the handle width gives 14, while a stored 20 stays 20.
        return ok && value >= 0 ? value : fallback.value(key).toDouble();
    };
    m_noChildren = text(NoChildrenKey);
    m_expanded = text(ExpandedKey);
    m_collapsed = text(CollapsedKey);
    m_unchecked = text(UncheckedKey);
    m_indeterminate = text(IndeterminateKey);
    m_checked = text(CheckedKey);
    m_handleWidth = length(HandleWidthKey);
    m_checkboxWidth = length(CheckboxWidthKey);
    m_indentWidthPerLevel = length(IndentWidthKey);
    m_distanceBetweenColumns = length(ColumnDistanceKey);
}

bool TLRTFExportStyle::hasNonEmptyStringForAnyHandleType() const {
    return !m_noChildren.isEmpty() || !m_expanded.isEmpty() || !m_collapsed.isEmpty();
}

bool TLRTFExportStyle::hasNonEmptyStringForAnyCheckboxType() const {
    return !m_unchecked.isEmpty() || !m_indeterminate.isEmpty() || !m_checked.isEmpty();
}

double TLRTFExportStyle::minimumHandleWidth() const {
    return widest({&m_noChildren, &m_expanded, &m_collapsed});
}

double TLRTFExportStyle::minimumCheckboxWidth() const {
    return widest({&m_unchecked, &m_indeterminate, &m_checked});
}
