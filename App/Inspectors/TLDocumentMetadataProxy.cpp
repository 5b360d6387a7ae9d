/*
 * Carries a book's metadata between the inspector's controls and the book. A binding reads through
 * the inspector's "metadata" proxy; a write takes the same route back, is compared with the stored
 * value, and ends in storeMetadataValue(), which writes to the book and registers the undo. The
 * store and the book's notification handler share m_changingMetadata: while it is set the handler
 * does not redisplay, so the proxy is not destroyed in the middle of its own write.
 */
#include "App/Inspectors/TLDocumentMetadataProxy.h"

#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/TextField.h"

namespace {
const QString MetadataKey = QStringLiteral("metadata");

bool isNoValue(const QVariant& value) {
    return !value.isValid() || value.isNull();
}

// Numbers and booleans take the default branch, so 0 and false stay real values and are not turned
// into no value.
bool isEmptyTextOrList(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return value.toString().isEmpty();
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        return value.toList().isEmpty();
    default:
        return false;
    }
}

// Undo and redo go to the book itself, which outlives any inspector showing it.
void registerMetadataUndo(TLBook* book, const QVariant& previous, const QVariant& next, const QString& key) {
    kit::UndoManager* manager = book->undoManager();
    if (!manager)
        return;
    // Running the step registers its mirror image, which gives redo. After "A" became "B", undo
    // writes "A" and registers a step that writes "B". It bypasses the inspector's store, so the
    // mark is not set and a listening inspector redisplays.
    manager->registerUndo(book, [book, previous, next, key] {
        book->setMetadataValue(previous, key);
        registerMetadataUndo(book, next, previous, key);
    });
    setActionNameIfGrouped(*manager, kit::localized(QStringLiteral("Change Document Info")));
}
} // namespace

// --- Proxy

QVariant TLDocumentMetadataProxy::valueForKey(const QString& key) const {
    TLBook* book = m_inspector->book();
    return book ? book->metadataValueForKey(key) : QVariant();
}

bool TLDocumentMetadataProxy::setValueForKey(const QString& key, const QVariant& value) {
    TLBook* book = m_inspector->book();
    if (!book)
        return false;
    const QVariant stored = isEmptyTextOrList(value) ? QVariant() : value;
    const QVariant current = book->metadataValueForKey(key);
    // None against none is tested apart from ==, since an invalid variant and a null one need not
    // compare equal. Clearing a field whose key has no value ends here, with no undo step.
    if ((isNoValue(current) && isNoValue(stored)) || current == stored)
        return true;
    willChange(key);
    try {
        m_inspector->storeMetadataValue(stored, key);
    } catch (...) {
        // Each willChange() needs its didChange(), so a throwing store closes the pair before the
        // exception goes on.
        didChange(key);
        throw;
    }
    didChange(key);
    return true;
}

// --- List entries

void TLDocumentMetadataListEntry::setString(const QString& string) {
    if (string == m_string)
        return;
    setAndAnnounce(QStringLiteral("string"), m_string, string);
    if (m_inspector)
        m_inspector->stringListChanged();
}

QVariant TLDocumentMetadataListEntry::valueForKey(const QString& key) const {
    return key == QLatin1String("string") ? QVariant(m_string) : kit::Observable::valueForKey(key);
}

bool TLDocumentMetadataListEntry::setValueForKey(const QString& key, const QVariant& value) {
    if (key != QLatin1String("string"))
        return false;
    setString(value.toString());
    return true;
}

// --- Inspectors

TLDocumentMetadataInspectorBase::TLDocumentMetadataInspectorBase(const QVariantMap& dictionary,
                                                                 VIInspectorRegistry* registry)
    : TLDocumentInspector(dictionary, registry) {}

TLDocumentMetadataInspectorBase::~TLDocumentMetadataInspectorBase() {
    // The bindings end before the proxy they may observe.
    m_bindings.clear();
}

// The pointer holds until the next redisplay(), which destroys the proxy; ask again rather than
// keep it.
TLDocumentMetadataProxy* TLDocumentMetadataInspectorBase::metadata() const {
    if (!book())
        return nullptr;
    if (!m_metadataProxy)
        m_metadataProxy =
            std::make_unique<TLDocumentMetadataProxy>(const_cast<TLDocumentMetadataInspectorBase&>(*this));
    return m_metadataProxy.get();
}

kit::Observable* TLDocumentMetadataInspectorBase::observableForKey(const QString& key) const {
    if (key == MetadataKey)
        return metadata();
    return TLDocumentInspector::observableForKey(key);
}

QVariant TLDocumentMetadataInspectorBase::metadataValue(const QString& key) const {
    TLDocumentMetadataProxy* proxy = metadata();
    return proxy ? proxy->valueForKey(key) : QVariant();
}

void TLDocumentMetadataInspectorBase::setMetadataValue(const QVariant& value, const QString& key) {
    if (TLDocumentMetadataProxy* proxy = metadata())
        proxy->setValueForKey(key, value);
}

void TLDocumentMetadataInspectorBase::storeMetadataValue(const QVariant& value, const QString& key) {
    TLBook* current = book();
    if (!current)
        return;
    // Read before the write, because the undo step needs the old value. Equal values are not
    // filtered here; the proxy has done that.
    const QVariant previous = current->metadataValueForKey(key);
    struct Mark {
        bool& flag;
        explicit Mark(bool& f)
            : flag(f) {
            flag = true;
        }
        ~Mark() { flag = false; }
    } changing(m_changingMetadata);
    current->setMetadataValue(value, key);
    // Registered after the write, so a store that throws leaves no undo step behind.
    registerMetadataUndo(current, previous, value, key);
}

void TLDocumentMetadataInspectorBase::redisplay() {
    ++m_redisplayCount;
    // Observers hear of the change while the old proxy still exists. The new one is made by
    // metadata() when somebody next asks for it.
    willChange(MetadataKey);
    m_metadataProxy.reset();
    didChange(MetadataKey);
}

void TLDocumentMetadataInspectorBase::willChangeBook() {
    m_metadataObservation.reset();
}

void TLDocumentMetadataInspectorBase::didChangeBook() {
    // Listens to the current book alone; willChangeBook() has dropped the previous book's
    // observation.
    if (TLBook* current = book())
        m_metadataObservation = kit::NotificationCenter::defaultCenter().addObserver(
            TLBookMetadataChangedNotification, current, [this](const kit::Notification&) {
                if (!m_changingMetadata)
                    redisplay();
            });
}

void TLDocumentMetadataInspectorBase::bindTextField(kit::TextField* field, const QString& keyPath) {
    kit::BindableAttribute text;
    text.setValue = [field](const QVariant& value) {
        field->setText(value.typeId() == QMetaType::QString ? value.toString() : QString());
        // Text set by the program must not count as the user's edit, or the next editingFinished
        // would write it back.
        field->setModified(false);
    };
    text.value = [field] { return QVariant(field->text()); };
    auto& binding = m_bindings.emplace_back(
        std::make_unique<kit::Binding>(std::move(text), this, keyPath));
    // The binding lives on the heap, so this pointer stays valid when m_bindings grows and moves
    // its elements.
    kit::Binding* bound = binding.get();
    // Qt emits editingFinished on Return and again on loss of focus, changed or not. Typing "B",
    // Return, then leaving the field commits once, because the modified mark is cleared after the
    // first.
    QObject::connect(field, &QLineEdit::editingFinished, field, [this, field, bound] {
        if (field->isModified() && canEdit())
            bound->commit();
        field->setModified(false);
    });
    // One way: with no value getter, this binding just enables or disables the field.
    kit::BindableAttribute enabled;
    enabled.setValue = [field](const QVariant& value) { field->setEnabled(value.toBool()); };
    m_bindings.push_back(std::make_unique<kit::Binding>(std::move(enabled), this, QStringLiteral("canEdit")));
}
