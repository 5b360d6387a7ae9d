#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What a rule editor offers for one key: its title, its operators and what kind of value its rules take.
struct PredicateOperatorTemplate {
    QString op;
    QString title;
    bool takesValue = true;
};

struct PredicateKeyTemplate {
    enum class ValueKind { Text, Number, Date, Choice };

    QString key;
    QString title;
    ValueKind valueKind = ValueKind::Text;
    QList<PredicateOperatorTemplate> operators;
    QStringList choices; // the values of a Choice key

    const PredicateOperatorTemplate* operatorNamed(const QString& op) const {
        for (const PredicateOperatorTemplate& candidate : operators)
            if (candidate.op == op)
                return &candidate;
        return nullptr;
    }
};
