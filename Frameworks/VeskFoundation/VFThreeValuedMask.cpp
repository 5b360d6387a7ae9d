/*
 * Makes masks from set bits, clear bits or both; a bit in neither is ignored. With set 5 and clear
 * 2, the word 13 matches but 7 doesn't. A bit given in both makes a mask that matches no word.
 */
#include "Frameworks/VeskFoundation/VFThreeValuedMask.h"

VFThreeValuedMask::VFThreeValuedMask(quint64 setBits, quint64 clearBits, QString label)
    : m_set(setBits), m_clear(clearBits), m_label(std::move(label)) {}

VFThreeValuedMask VFThreeValuedMask::maskWithSetBitsClearBits(quint64 setBits, quint64 clearBits,
                                                              const QString& label) {
    return VFThreeValuedMask(setBits, clearBits, label);
}

VFThreeValuedMask VFThreeValuedMask::maskWithSetBits(quint64 setBits, const QString& label) {
    return VFThreeValuedMask(setBits, 0, label);
}

VFThreeValuedMask VFThreeValuedMask::maskWithClearBits(quint64 clearBits, const QString& label) {
    return VFThreeValuedMask(0, clearBits, label);
}
