#pragma once

#include <QString>

// A test of a bit word with three values per bit: must be set, must be clear, or either. `matches` is true when
// every must-be-set bit is set and every must-be-clear bit is clear.
class VFThreeValuedMask {
public:
    static VFThreeValuedMask maskWithSetBitsClearBits(quint64 setBits, quint64 clearBits, const QString& label);
    static VFThreeValuedMask maskWithSetBits(quint64 setBits, const QString& label);
    static VFThreeValuedMask maskWithClearBits(quint64 clearBits, const QString& label);

    bool matches(quint64 word) const { return (word & m_set) == m_set && (word & m_clear) == 0; }
    quint64 setBits() const { return m_set; }
    quint64 clearBits() const { return m_clear; }
    const QString& label() const { return m_label; }

private:
    VFThreeValuedMask(quint64 setBits, quint64 clearBits, QString label);
    quint64 m_set;
    quint64 m_clear;
    QString m_label;
};
