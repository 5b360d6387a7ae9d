#pragma once

#include <QUrl>

// How scripts reach a file that a document links to: the holder gives the URL the file can be opened through now,
// or an empty one when it cannot be reached.
class VJSSecurityScopedBookmarkProvider {
public:
    virtual ~VJSSecurityScopedBookmarkProvider() = default;
    virtual QUrl provideSecurityScopedURLForFileURL(const QUrl& fileURL) const = 0;
};
