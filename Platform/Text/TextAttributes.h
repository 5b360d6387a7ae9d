#pragma once

#include <QString>
#include <QVariantMap>

namespace kit {

// The attributes of a run of characters: well-known keys (below) to values. Higher layers may add keys
// of their own; attributes this layer does not know are carried along and ignored by the readers and writers.
using TextAttributes = QVariantMap;

// Well-known attribute keys and the type of their values.
namespace TextAttribute {
inline const QString FontFamily = QStringLiteral("FontFamily");                 // QString
inline const QString FontSize = QStringLiteral("FontSize");                     // double, points
inline const QString FontWeight = QStringLiteral("FontWeight");                 // int, 100..900 (QFont::Weight)
inline const QString Italic = QStringLiteral("Italic");                         // bool
inline const QString Underline = QStringLiteral("Underline");                   // int, UnderlineStyle bits
inline const QString UnderlineColor = QStringLiteral("UnderlineColor");         // QColor
inline const QString Strikethrough = QStringLiteral("Strikethrough");           // int, UnderlineStyle bits
inline const QString StrikethroughColor = QStringLiteral("StrikethroughColor"); // QColor
inline const QString ForegroundColor = QStringLiteral("ForegroundColor");       // QColor
inline const QString BackgroundColor = QStringLiteral("BackgroundColor");       // QColor
inline const QString BaselineOffset = QStringLiteral("BaselineOffset");         // double, points up
inline const QString Superscript = QStringLiteral("Superscript");               // int, > 0 up, < 0 down
inline const QString Link = QStringLiteral("Link");                             // QUrl
inline const QString Attachment = QStringLiteral("Attachment");                 // kit::TextAttachment
inline const QString ParagraphStyle = QStringLiteral("ParagraphStyle");         // kit::ParagraphStyle
} // namespace TextAttribute

// Line styles of Underline and Strikethrough: a style in the low byte, a pattern, and a by-word flag.
// The numbers are those stored in documents; keep them.
namespace UnderlineStyle {
inline constexpr int None = 0x00;
inline constexpr int Single = 0x01;
inline constexpr int Thick = 0x02;
inline constexpr int Double = 0x09;
inline constexpr int StyleMask = 0xff;

inline constexpr int PatternSolid = 0x0000;
inline constexpr int PatternDot = 0x0100;
inline constexpr int PatternDash = 0x0200;
inline constexpr int PatternDashDot = 0x0300;
inline constexpr int PatternDashDotDot = 0x0400;
inline constexpr int PatternMask = 0x0f00;

inline constexpr int ByWord = 0x8000;
} // namespace UnderlineStyle

// The character that stands for an attachment in the text.
inline constexpr char16_t AttachmentCharacter = u'\uFFFC';

} // namespace kit
