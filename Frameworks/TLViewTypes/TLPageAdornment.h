#pragma once

#include "Frameworks/TLDataTypes/TLTextStorage.h"

#include <QVariantMap>

#include <array>
#include <memory>

namespace kit {
class Error;
}

// The headers and footers printed on every page of an outline: rich text at six places, and whether left
// and right swap on even pages (facing pages). Copies are deep.
class TLPageAdornment {
public:
    enum class Position { HeaderLeft, HeaderCenter, HeaderRight, FooterLeft, FooterCenter, FooterRight };
    static constexpr int PositionCount = 6;

    TLPageAdornment() = default;
    TLPageAdornment(const TLPageAdornment& other);
    TLPageAdornment& operator=(const TLPageAdornment& other);

    // Null when nothing is shown there.
    TLTextStoragePtr text(Position position) const { return m_texts[int(position)]; }
    void setText(Position position, TLTextStoragePtr text);
    bool hasHeader() const;
    bool hasFooter() const;

    bool shouldMirrorMargins() const { return m_mirrorMargins; }
    void setShouldMirrorMargins(bool mirror) { m_mirrorMargins = mirror; }
    // Where the text of a position goes on a page (numbered from 1): left and right swap on even pages when
    // the margins are mirrored.
    Position positionOnPage(Position position, int pageNumber) const;

    bool isEqualToPageAdornment(const TLPageAdornment& other) const;

    // For files: each text as styled-text data, and the mirroring flag. Reading makes the texts on baseStyle;
    // a damaged text gives null and an error.
    QVariantMap propertyList() const;
    static std::shared_ptr<TLPageAdornment>
    fromPropertyList(const QVariantMap& list, std::shared_ptr<VSStyle> baseStyle, kit::Error* error = nullptr);

private:
    std::array<TLTextStoragePtr, PositionCount> m_texts;
    bool m_mirrorMargins = false;
};
