#pragma once

#include "App/Inspectors/TLDocumentInspector.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Observable.h"
#include "Platform/Foundation/ObserverToken.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class TLDocumentMetadataInspectorBase;
namespace kit {
class TextField;
}

// The inspected book's metadata as a key-value object: any key reads the book's value, and writing one stores an
// empty text or list as no value and leaves an equal value (or none against none) unwritten. Controls bind to
// "metadata.<key>" of the inspector; a new proxy is made on every redisplay, so each binding reads afresh.
class TLDocumentMetadataProxy : public kit::Observable {
public:
    explicit TLDocumentMetadataProxy(TLDocumentMetadataInspectorBase& inspector)
        : m_inspector(&inspector) {}

    QVariant valueForKey(const QString& key) const override;
    bool setValueForKey(const QString& key, const QVariant& value) override;

private:
    TLDocumentMetadataInspectorBase* m_inspector; // owns the proxy
};

// One entry of the string list being edited; key-value observable as "string". Two entries are equal when their
// strings are.
class TLDocumentMetadataListEntry : public kit::Observable {
public:
    TLDocumentMetadataListEntry(TLDocumentMetadataInspectorBase* inspector, const QString& string)
        : m_inspector(inspector)
        , m_string(string) {}

    const QString& string() const { return m_string; }
    // An equal string changes nothing; another is announced and the inspector writes the list again.
    void setString(const QString& string);
    bool operator==(const TLDocumentMetadataListEntry& other) const { return m_string == other.m_string; }

    QVariant valueForKey(const QString& key) const override;
    bool setValueForKey(const QString& key, const QVariant& value) override;

private:
    TLDocumentMetadataInspectorBase* m_inspector;
    QString m_string;
};

// What the metadata and OPML inspectors share: the "metadata" proxy, the store that marks the inspector's own
// writes (so they do not redisplay it, while a change made elsewhere does), and text fields bound to metadata keys.
class TLDocumentMetadataInspectorBase : public TLDocumentInspector {
public:
    TLDocumentMetadataInspectorBase(const QVariantMap& dictionary, VIInspectorRegistry* registry);
    ~TLDocumentMetadataInspectorBase() override;

    // Made on demand while there is a book; nullptr without one.
    TLDocumentMetadataProxy* metadata() const;
    // Through the proxy, with its rules.
    QVariant metadataValue(const QString& key) const;
    void setMetadataValue(const QVariant& value, const QString& key);
    // Stores one value as one "Change Document Info" step. The mark is cleared also when the store throws; the
    // exception goes on.
    void storeMetadataValue(const QVariant& value, const QString& key);
    bool isChangingMetadata() const { return m_changingMetadata; }
    // The list entries tell the inspector that one of them changed.
    virtual void stringListChanged() {}

    // Every binding through "metadata" reads again through a new proxy.
    void redisplay() override;
    int redisplayCount() const { return m_redisplayCount; }

    kit::Observable* observableForKey(const QString& key) const override;

protected:
    void willChangeBook() override;
    void didChangeBook() override;
    // The field shows the key path's text and writes it when its editing ends with a change.
    void bindTextField(kit::TextField* field, const QString& keyPath);
    static QString metadataKeyPath(const QString& key) { return QStringLiteral("metadata.") + key; }

private:
    mutable std::unique_ptr<TLDocumentMetadataProxy> m_metadataProxy;
    bool m_changingMetadata = false;
    int m_redisplayCount = 0;
    kit::ObserverToken m_metadataObservation;
    std::vector<std::unique_ptr<kit::Binding>> m_bindings;
};
