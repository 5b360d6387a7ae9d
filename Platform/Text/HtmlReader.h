#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Text/AttributedString.h"

#include <QByteArray>
#include <QString>
#include <QTextDocument>

namespace kit {

// A text document that loads no resources: no files, no network, no style sheets, no images by URL.
// Untrusted HTML is read through it so that nothing outside the markup reaches the document.
class SafeTextDocument : public QTextDocument {
    Q_OBJECT
public:
    using QTextDocument::QTextDocument;

    // How many resources the document asked for (and was refused); for tests and diagnostics.
    int refusedResourceCount() const { return m_refused; }

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    int m_refused = 0;
};

// HTML to an attributed string through SafeTextDocument. Bytes are decoded by their BOM or <meta charset>,
// else as UTF-8.
AttributedString attributedStringFromHtml(const QString& html);
AttributedString attributedStringFromHtml(const QByteArray& html, Error* error = nullptr);

} // namespace kit
