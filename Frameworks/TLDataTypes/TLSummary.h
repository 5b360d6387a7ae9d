#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

// Defined in TLValueClass.h (underlying type int).
enum class TLValueClass;

// A column summary: the value a parent row shows, computed from its children's values. Each kind is a
// small class; a column's editor state holds one instance (std::shared_ptr) or none.
class TLSummary {
public:
    enum class Kind { Total, Minimum, Maximum, Average, State };

    virtual ~TLSummary() = default;

    virtual Kind kind() const = 0;
    QString humanReadableName() const { return humanReadableName(kind()); }
    unsigned scriptCode() const { return scriptCode(kind()); }
    bool validForValueClass(TLValueClass valueClass) const { return validForValueClass(kind(), valueClass); }

    // The summary of the children's values; null values are skipped, and with nothing to summarize the
    // result is null (the parent shows no value). Values of the wrong kind are skipped too.
    virtual QVariant summarize(const QVariantList& values) const = 0;

    // "Class" operations, by kind.
    static std::shared_ptr<TLSummary> make(Kind kind);
    static QList<Kind> validSummariesForValueClass(TLValueClass valueClass);
    static bool validForValueClass(Kind kind, TLValueClass valueClass);
    static QString humanReadableName(Kind kind);
    // Four-character codes of the scripting dictionary; makeSummaryForScriptCode gives null for an unknown code.
    static unsigned scriptCode(Kind kind);
    static std::shared_ptr<TLSummary> makeSummaryForScriptCode(unsigned code);
};

class TLTotalSummary final : public TLSummary {
public:
    Kind kind() const override { return Kind::Total; }
    QVariant summarize(const QVariantList& values) const override;
};

class TLMinimumSummary final : public TLSummary {
public:
    Kind kind() const override { return Kind::Minimum; }
    QVariant summarize(const QVariantList& values) const override;
};

class TLMaximumSummary final : public TLSummary {
public:
    Kind kind() const override { return Kind::Maximum; }
    QVariant summarize(const QVariantList& values) const override;
};

class TLAverageSummary final : public TLSummary {
public:
    Kind kind() const override { return Kind::Average; }
    QVariant summarize(const QVariantList& values) const override;
};

// Check boxes (TLPopulation values or their states as ints): checked when every child with a state is checked,
// unchecked when every one is unchecked, indeterminate otherwise.
class TLStateSummary final : public TLSummary {
public:
    Kind kind() const override { return Kind::State; }
    QVariant summarize(const QVariantList& values) const override;
};
