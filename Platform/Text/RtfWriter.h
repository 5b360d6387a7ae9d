#pragma once

#include "Platform/Text/AttributedString.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace kit {

// Writes an attributed string as RTF (ASCII, non-ASCII as \uN with a '?' fallback). Output is deterministic:
// the same string always gives the same bytes.
//
// Attachments: with an RTFD target each attachment is written as a reference to a file name (unique within
// the document) and collected in attachments(); for plain RTF, image attachments are embedded as pictures
// (PNG) and other attachments are dropped, keeping their character out of the text.
class RtfWriter {
public:
    enum class Target { Rtf, Rtfd };

    explicit RtfWriter(Target target = Target::Rtf)
        : m_target(target) {}

    QByteArray write(const AttributedString& text, TextRange range);
    QByteArray write(const AttributedString& text) { return write(text, text.fullRange()); }

    // After write() for the RTFD target: file name -> attachment, in the order written.
    const QList<QPair<QString, TextAttachment>>& attachments() const { return m_attachments; }

private:
    Target m_target;
    QList<QPair<QString, TextAttachment>> m_attachments;
};

// Convenience: RtfWriter(Rtf).write(text, range).
QByteArray rtfFromAttributedString(const AttributedString& text, TextRange range);
inline QByteArray rtfFromAttributedString(const AttributedString& text) {
    return rtfFromAttributedString(text, text.fullRange());
}

} // namespace kit
