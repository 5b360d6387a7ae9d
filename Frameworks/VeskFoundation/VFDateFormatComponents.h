#pragma once

#include <QList>
#include <QString>

// One piece of an ICU date pattern: a run of one pattern letter ("yyyy", "MMM"), or literal text with its quoting
// removed ("'o''clock'" is "o'clock").
struct VFDateFormatComponent {
    QString string;
    bool isLiteral = false;
    bool operator==(const VFDateFormatComponent&) const = default;
};

// The pattern's pieces in order. Adjacent literal text (plain punctuation and quoted parts) is one piece; an
// unterminated quote runs to the end.
QList<VFDateFormatComponent> VFComponentsFromICUDateFormatString(const QString& format);
