#pragma once

#include "Frameworks/VeskCollaboration/CRDTTree.h"
#include "Platform/Text/AttributedString.h"
#include "Platform/Text/TextAttributes.h"

#include <QByteArray>

// The character formatting a cell's text shares: a fixed set of plain values (font, weight, slant, lines, colours,
// raised or lowered), written in a form of our own so a peer can never make us read an arbitrary value type.
// Links, attachments and paragraph styles stay with the peer that made them.
namespace CRDTStyles {

// The shared keys of attributes; others are left out.
kit::TextAttributes sharedAttributes(const kit::TextAttributes& attributes);
QByteArray encode(const kit::TextAttributes& attributes);
// False (and nothing set) for bytes that are not such a form.
bool decode(const QByteArray& bytes, kit::TextAttributes* attributes);
// The most one character's formatting may take.
constexpr qsizetype maximumEncodedSize = 1024;

// Of two formattings of one character, the later change wins everywhere.
inline bool isLater(const CRDTLocation& stamp, const CRDTLocation& than) {
    return stamp.sequence != than.sequence ? stamp.sequence > than.sequence : stamp.editor > than.editor;
}

// The shared text as a cell that holds `current` shows it: the characters and shared formatting of `shared`, while
// the characters both have in common at either end keep what only this peer knows of them (links, attachments,
// paragraph styles).
kit::AttributedString mergedText(const kit::AttributedString& current, const kit::AttributedString& shared);

} // namespace CRDTStyles
