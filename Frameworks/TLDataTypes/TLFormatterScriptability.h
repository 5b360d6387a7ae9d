#pragma once

#include "Frameworks/TLDataTypes/TLFormatter.h"
#include "Platform/Scripting/ScriptValue.h"

#include <QHash>
#include <QString>

#include <memory>

class TLDateFormatter;

// A column's format as scripts see it: a record of the formatter's settings, and a new formatter from such a record.
// Failures are script error 6 on the current command, and the conversion answers none.

inline const QString TLColumnFormatterIdentifierKey = QStringLiteral("id");
inline const QString TLColumnFormatterFormatStringKey = QStringLiteral("format");
inline const QString TLColumnFormatterLocaleKey = QStringLiteral("locale");
inline const QString TLColumnFormatterDateStyleKey = QStringLiteral("dateStyle");
inline const QString TLColumnFormatterTimeStyleKey = QStringLiteral("timeStyle");
inline const QString TLColumnFormatterCalendarKey = QStringLiteral("calendar");
inline const QString TLColumnFormatterTimezoneKey = QStringLiteral("timezone");
inline const QString TLColumnFormatterCurrencyKey = QStringLiteral("currency");

// Every entry's key in the table and its value of the table's class ("text" or "number"; numbers take the
// four-character codes and booleans scripts send for them). False at the first bad entry, with its error set.
bool TLValidateFormatterProperties(const kit::ScriptValue::Record& properties, const QHash<QString, QString>& keysAndClasses);

// The formatter's record (date, number or duration formatter; empty for another kind).
kit::ScriptValue::Record TLFormatterScriptFormatProperties(const TLFormatter& formatter);
// A new formatter of the formatter's kind from the record (a duration formatter takes its own settings where the
// record has none); none, with the error set, when the record can't make one.
TLFormatterPtr TLFormatterWithScriptProperties(const TLFormatter& formatter, const kit::ScriptValue::Record& properties);
// A date formatter of a bare pattern; none for an empty one ("No format string specified.").
std::shared_ptr<TLDateFormatter> TLDateFormatterWithDateFormat(const QString& format);

// The date and time style codes: 1 'TLFS', 2 'TLFM', 3 'TLFL', 4 'TLFF'; 0 (none) and others have none (0).
quint32 TLDateFormatterStyleCode(int style);
int TLDateFormatterStyleForCode(quint32 code);
// The standard number formats by name ("percent-no-decimal" 3, "percent-with-decimal" 4, ...); -1 for none.
int TLNumberFormatterStandardTagForName(const QString& name);
QString TLNumberFormatterNameForStandardTag(int tag);
