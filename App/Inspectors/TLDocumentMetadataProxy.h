#pragma once

#include "Platform/Foundation/ObserverToken.h"

#include <QString>
#include <QVariant>

#include <functional>

class TLDocumentInspector;

// The inspected book's metadata, read and written by key as the document inspectors' controls do: an empty text
// or list is stored as no value, an equal value (or none against none) is not written, and each write is one
// "Change Document Info" undo step. A change of the book's metadata made while the proxy writes is its own; any
// other (undo, a script) is told to the inspector.
class TLDocumentMetadataProxy {
public:
    explicit TLDocumentMetadataProxy(TLDocumentInspector& inspector)
        : m_inspector(inspector) {}

    QVariant valueForKey(const QString& key) const;
    void setValueForKey(const QVariant& value, const QString& key);
    bool isChangingMetadata() const { return m_changing; }

    // Follows the metadata notice of the inspector's current book; none while it has no book.
    void followBook(std::function<void()> changedElsewhere);
    void stopFollowingBook() { m_observation.reset(); }

private:
    void store(const QVariant& value, const QString& key);

    TLDocumentInspector& m_inspector;
    bool m_changing = false;
    kit::ObserverToken m_observation;
};
