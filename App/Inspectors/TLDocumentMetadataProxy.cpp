#include "App/Inspectors/TLDocumentMetadataProxy.h"

#include "App/Inspectors/TLDocumentInspector.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UndoManager.h"

namespace {
bool isNoValue(const QVariant& value) {
    return !value.isValid() || value.isNull();
}

// Undo and redo go to the book itself, which outlives any inspector showing it.
void registerMetadataUndo(TLBook* book, const QVariant& previous, const QVariant& next, const QString& key) {
    kit::UndoManager* manager = book->undoManager();
    if (!manager)
        return;
    manager->registerUndo(book, [book, previous, next, key] {
        book->setMetadataValue(previous, key);
        registerMetadataUndo(book, next, previous, key);
    });
    setActionNameIfGrouped(*manager, kit::localized(QStringLiteral("Change Document Info")));
}
} // namespace

QVariant TLDocumentMetadataProxy::valueForKey(const QString& key) const {
    TLBook* book = m_inspector.book();
    return book ? book->metadataValueForKey(key) : QVariant();
}

void TLDocumentMetadataProxy::setValueForKey(const QVariant& value, const QString& key) {
    TLBook* book = m_inspector.book();
    if (!book)
        return;
    QVariant stored = value;
    if (stored.metaType().id() == QMetaType::QString && stored.toString().isEmpty())
        stored = QVariant();
    else if ((stored.metaType().id() == QMetaType::QStringList || stored.metaType().id() == QMetaType::QVariantList) &&
             stored.toList().isEmpty())
        stored = QVariant();
    const QVariant current = book->metadataValueForKey(key);
    if ((isNoValue(current) && isNoValue(stored)) || current == stored)
        return;
    store(stored, key);
    registerMetadataUndo(book, current, stored, key);
}

void TLDocumentMetadataProxy::store(const QVariant& value, const QString& key) {
    // The flag is cleared also when the store throws.
    struct Flag {
        bool& flag;
        explicit Flag(bool& f)
            : flag(f) {
            flag = true;
        }
        ~Flag() { flag = false; }
    } changing(m_changing);
    m_inspector.book()->setMetadataValue(value, key);
}

void TLDocumentMetadataProxy::followBook(std::function<void()> changedElsewhere) {
    m_observation.reset();
    if (TLBook* book = m_inspector.book())
        m_observation = kit::NotificationCenter::defaultCenter().addObserver(
            TLBookMetadataChangedNotification, book, [this, changedElsewhere](const kit::Notification&) {
                if (!m_changing)
                    changedElsewhere();
            });
}
