#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Text/AttributedString.h"

#include <QByteArray>
#include <QHash>

#include <functional>

namespace kit {

// Reads RTF into an attributed string: fonts, sizes, weight and italics, underline and strike-through styles,
// colours and highlight, super- and subscript, baseline, paragraph alignment, indents, spacing, tab stops,
// HYPERLINK fields, embedded pictures, file attachments by name (RTFD) and \trowd tables as table-cell blocks.
//
// The input is untrusted: nesting depth, control-word parameters, \bin lengths, picture sizes, and the total
// text are bounded; anything damaged gives an error (FoundationErrorDomain, FileReadCorruptFile or
// FileReadTooLarge), never a crash or partial result.
class RtfReader {
public:
    struct Limits {
        int maxGroupDepth = 200;
        qsizetype maxInputSize = 256 * 1024 * 1024;
        qsizetype maxTextLength = 64 * 1024 * 1024;
        qsizetype maxPictureSize = 64 * 1024 * 1024;
        int maxTableColumns = 1024;
    };

    // Resolves an attachment named in the text (RTFD) to its file; return a null attachment when missing.
    using AttachmentResolver = std::function<TextAttachment(const QString& fileName)>;

    RtfReader() = default;
    explicit RtfReader(Limits limits)
        : m_limits(limits) {}

    void setAttachmentResolver(AttachmentResolver resolver) { m_resolver = std::move(resolver); }

    AttributedString read(const QByteArray& rtf, Error* error = nullptr) const;

    // Whether data looks like RTF (begins with "{\rtf", after optional white space).
    static bool looksLikeRtf(const QByteArray& data);

private:
    Limits m_limits;
    AttachmentResolver m_resolver;
};

// Convenience: RtfReader().read(rtf, error).
AttributedString attributedStringFromRtf(const QByteArray& rtf, Error* error = nullptr);

} // namespace kit
