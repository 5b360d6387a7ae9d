/*
 * Keeps up to six header and footer texts with a mirroring flag, compares and copies them, and
 * turns them into a property list and back. An unused place is a null pointer, and setText holds
 * to that for empty texts too. The header and footer tests, the comparison and the saving all rely
 * on it.
 */
#include "Frameworks/TLViewTypes/TLPageAdornment.h"

#include "Platform/Foundation/Error.h"

namespace {

// Indexed by Position, so the order must follow the enum. These are also the keys in saved lists:
// after renaming one, text saved under the old key would no longer be found.
const char* const positionKeys[TLPageAdornment::PositionCount] = {"header-left", "header-center", "header-right",
                                                                  "footer-left", "footer-center", "footer-right"};
const QString mirrorKey = QStringLiteral("mirror-margins");

} // namespace

TLPageAdornment::TLPageAdornment(const TLPageAdornment& other)
    : m_mirrorMargins(other.m_mirrorMargins) {
    for (int i = 0; i < PositionCount; ++i)
        if (other.m_texts[i])
            m_texts[i] = other.m_texts[i]->copy();
}

TLPageAdornment& TLPageAdornment::operator=(const TLPageAdornment& other) {
    if (this != &other) {
        // The copy is complete before this object changes, so a copy that throws leaves the old
        // texts in place.
        TLPageAdornment copy(other);
        m_texts = std::move(copy.m_texts);
        m_mirrorMargins = copy.m_mirrorMargins;
    }
    return *this;
}

void TLPageAdornment::setText(Position position, TLTextStoragePtr text) {
    // The storage is shared with the caller, not copied; one emptied later through another pointer
    // still counts as present.
    m_texts[int(position)] = text && !text->isEmpty() ? std::move(text) : nullptr;
}

bool TLPageAdornment::hasHeader() const {
    return m_texts[int(Position::HeaderLeft)] || m_texts[int(Position::HeaderCenter)] ||
           m_texts[int(Position::HeaderRight)];
}

bool TLPageAdornment::hasFooter() const {
    return m_texts[int(Position::FooterLeft)] || m_texts[int(Position::FooterCenter)] ||
           m_texts[int(Position::FooterRight)];
}

TLPageAdornment::Position TLPageAdornment::positionOnPage(Position position, int pageNumber) const {
    // With mirroring on, HeaderLeft stays left on page 3 and becomes HeaderRight on page 4.
    if (!m_mirrorMargins || pageNumber % 2 != 0)
        return position;
    switch (position) {
    case Position::HeaderLeft:
        return Position::HeaderRight;
    case Position::HeaderRight:
        return Position::HeaderLeft;
    case Position::FooterLeft:
        return Position::FooterRight;
    case Position::FooterRight:
        return Position::FooterLeft;
    // The centre places are their own mirror image.
    default:
        return position;
    }
}

bool TLPageAdornment::isEqualToPageAdornment(const TLPageAdornment& other) const {
    if (m_mirrorMargins != other.m_mirrorMargins)
        return false;
    for (int i = 0; i < PositionCount; ++i) {
        const auto& a = m_texts[i];
        const auto& b = other.m_texts[i];
        // The pointers must agree before the contents are compared; otherwise b could be null
        // where it is dereferenced.
        if (bool(a) != bool(b) || (a && !a->isEqualToStorage(*b)))
            return false;
    }
    return true;
}

QVariantMap TLPageAdornment::propertyList() const {
    QVariantMap list{{mirrorKey, m_mirrorMargins}};
    for (int i = 0; i < PositionCount; ++i)
        if (m_texts[i])
            list.insert(QString::fromLatin1(positionKeys[i]), m_texts[i]->xmlPasteboardData());
    return list;
}

std::shared_ptr<TLPageAdornment>
TLPageAdornment::fromPropertyList(const QVariantMap& list, std::shared_ptr<VSStyle> baseStyle, kit::Error* error) {
    auto adornment = std::make_shared<TLPageAdornment>();
    adornment->m_mirrorMargins = list.value(mirrorKey).toBool();
    for (int i = 0; i < PositionCount; ++i) {
        const QVariant data = list.value(QString::fromLatin1(positionKeys[i]));
        if (!data.isValid())
            continue;
        // One unreadable text rejects the whole adornment, so a caller gets all the saved texts or
        // none.
        TLTextStoragePtr text = TLTextStorage::fromXMLPasteboardData(data.toByteArray(), baseStyle, error);
        if (!text)
            return nullptr;
        adornment->setText(Position(i), text);
    }
    return adornment;
}
