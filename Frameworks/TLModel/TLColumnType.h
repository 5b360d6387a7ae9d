#pragma once

#include "Frameworks/TLDataTypes/TLFormatter.h"
#include "Frameworks/TLDataTypes/TLValueClass.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class TLColumn;

// Check box states (TLPopulation's): 0 none, 1 unchecked, 2 indeterminate, 3 checked.
enum TLCheckboxState : int {
    TLCheckboxStateNone = 0,
    TLCheckboxStateUnchecked = 1,
    TLCheckboxStateIndeterminate = 2,
    TLCheckboxStateChecked = 3,
};

// A value prepared once for many comparisons (sorting 100,000 rows compares far more often than it reads).
struct TLSortKey {
    bool empty = true;
    double number = 0;
    std::optional<QByteArray> text; // a collation key: compares bytewise as the texts compare for the user

    // Empty values go after every other value, whatever the order; the caller applies the order to the rest.
    int compare(const TLSortKey& other) const;
};

// Values by class: rich text is a TLTextStoragePtr (kit::AttributedString and QString are read too); numbers and
// durations are doubles; dates QDateTime; check boxes TLPopulation (a state as int is read too); pop-up lists
// TLEnumerationMemberPtr.
//
// A column type: what its values are, when one is empty, how two compare and how the type is named.
// The types are singletons (`columnTypes`); columns point at them and never own them.
class TLColumnType {
public:
    virtual ~TLColumnType() = default;

    virtual QString identifier() const = 0;
    virtual QString displayName() const = 0;
    virtual TLValueClass valueClass() const = 0;
    virtual quint32 scriptCode() const = 0;
    virtual QString ascendingSortDisplayName() const;
    virtual QString descendingSortDisplayName() const;
    // Whether the type's values use a formatter (number, date and duration types).
    virtual bool usesFormatter() const { return false; }
    // A new formatter showing values as a column without one does; none for types without formatters.
    virtual TLFormatterPtr defaultFormatter() const { return nullptr; }

    bool valuesInheritFromClass(TLValueClass valueClass) const { return this->valueClass() == valueClass; }

    virtual bool isEmptyValue(const QVariant& value) const;
    // -1, 0 or 1; empty values sort after the others.
    int compareValues(const QVariant& a, const QVariant& b) const;
    virtual TLSortKey sortKey(const QVariant& value) const = 0;
    // The text shown for a value when no formatter applies.
    virtual QString displayString(const QVariant& value) const;
    // The value for a text typed or imported; an invalid QVariant when the text does not fit the type.
    virtual QVariant valueFromDisplayString(const QString& text, const TLColumn* column) const;
    // A value of this type from a value of another type (a column's type changed); invalid when it does not fit.
    QVariant convertedValue(const QVariant& value, const TLColumnType* from, const TLColumn* column) const;

    int compareByDisplayName(const TLColumnType* other) const;

    static const QList<const TLColumnType*>& columnTypes();
    static const TLColumnType* columnTypeForIdentifier(const QString& identifier);
    static const TLColumnType* columnTypeForScriptCode(quint32 code);
    static const TLColumnType* defaultColumnType();

    // The plain text of any value (rich text, string, number, member name).
    static QString plainString(const QVariant& value);
    // The check box state of a value (TLPopulation or int); none for anything else.
    static TLCheckboxState checkboxState(const QVariant& value);
    static QVariant checkboxValue(TLCheckboxState state);
    // A rich text value holding the text.
    static QVariant richTextValue(const QString& text);
    // The collation key of a text: ignores case, orders numbers inside text by value, in the user's locale.
    static QByteArray textSortKey(const QString& text);
};

inline const QString TLRichTextColumnTypeIdentifier = QStringLiteral("com.veskgroup.tandrel.column-type.rich-text");
inline const QString TLNumberColumnTypeIdentifier = QStringLiteral("com.veskgroup.tandrel.column-type.number");
inline const QString TLDateColumnTypeIdentifier = QStringLiteral("com.veskgroup.tandrel.column-type.date");
inline const QString TLDurationColumnTypeIdentifier = QStringLiteral("com.veskgroup.tandrel.column-type.duration");
inline const QString TLCheckboxColumnTypeIdentifier = QStringLiteral("com.veskgroup.tandrel.column-type.checkbox");
inline const QString TLEnumerationColumnTypeIdentifier =
    QStringLiteral("com.veskgroup.tandrel.column-type.enumeration");

class TLRichTextColumnType : public TLColumnType {
public:
    static const TLRichTextColumnType* shared();
    QString identifier() const override { return TLRichTextColumnTypeIdentifier; }
    QString displayName() const override;
    TLValueClass valueClass() const override { return TLValueClass::TextStorage; }
    quint32 scriptCode() const override;
    bool isEmptyValue(const QVariant& value) const override;
    TLSortKey sortKey(const QVariant& value) const override;
    QVariant valueFromDisplayString(const QString& text, const TLColumn* column) const override;
};

class TLNumberColumnType : public TLColumnType {
public:
    static const TLNumberColumnType* shared();
    QString identifier() const override { return TLNumberColumnTypeIdentifier; }
    QString displayName() const override;
    TLValueClass valueClass() const override { return TLValueClass::Number; }
    quint32 scriptCode() const override;
    QString ascendingSortDisplayName() const override;
    QString descendingSortDisplayName() const override;
    bool usesFormatter() const override { return true; }
    TLSortKey sortKey(const QVariant& value) const override;
    QString displayString(const QVariant& value) const override;
    QVariant valueFromDisplayString(const QString& text, const TLColumn* column) const override;
};

class TLDateColumnType : public TLColumnType {
public:
    static const TLDateColumnType* shared();
    QString identifier() const override { return TLDateColumnTypeIdentifier; }
    QString displayName() const override;
    TLValueClass valueClass() const override { return TLValueClass::Date; }
    quint32 scriptCode() const override;
    QString ascendingSortDisplayName() const override;
    QString descendingSortDisplayName() const override;
    bool usesFormatter() const override { return true; }
    TLFormatterPtr defaultFormatter() const override;
    TLSortKey sortKey(const QVariant& value) const override;
    QString displayString(const QVariant& value) const override;
    QVariant valueFromDisplayString(const QString& text, const TLColumn* column) const override;
};

class TLDurationColumnType : public TLColumnType {
public:
    static const TLDurationColumnType* shared();
    QString identifier() const override { return TLDurationColumnTypeIdentifier; }
    QString displayName() const override;
    TLValueClass valueClass() const override { return TLValueClass::Duration; }
    quint32 scriptCode() const override;
    QString ascendingSortDisplayName() const override;
    QString descendingSortDisplayName() const override;
    bool usesFormatter() const override { return true; }
    TLSortKey sortKey(const QVariant& value) const override;
    QString displayString(const QVariant& value) const override;
    QVariant valueFromDisplayString(const QString& text, const TLColumn* column) const override;
};

class TLCheckboxColumnType : public TLColumnType {
public:
    static const TLCheckboxColumnType* shared();
    QString identifier() const override { return TLCheckboxColumnTypeIdentifier; }
    QString displayName() const override;
    TLValueClass valueClass() const override { return TLValueClass::Population; }
    quint32 scriptCode() const override;
    QString ascendingSortDisplayName() const override;
    QString descendingSortDisplayName() const override;
    bool isEmptyValue(const QVariant& value) const override;
    TLSortKey sortKey(const QVariant& value) const override;
    QString displayString(const QVariant& value) const override;
    QVariant valueFromDisplayString(const QString& text, const TLColumn* column) const override;
};

class TLEnumerationColumnType : public TLColumnType {
public:
    static const TLEnumerationColumnType* shared();
    QString identifier() const override { return TLEnumerationColumnTypeIdentifier; }
    QString displayName() const override;
    TLValueClass valueClass() const override { return TLValueClass::EnumerationMember; }
    quint32 scriptCode() const override;
    bool isEmptyValue(const QVariant& value) const override;
    TLSortKey sortKey(const QVariant& value) const override;
    QString displayString(const QVariant& value) const override;
    // Matches a member of the column's enumeration by name (case-insensitive); no member, no value.
    QVariant valueFromDisplayString(const QString& text, const TLColumn* column) const override;
};
