/*
 * Keeps the inspected book, its outline and the editor state in step, and announces each change so
 * that bound controls can refresh. inspectObjects picks the book and the state out of a selection
 * and passes them to the setters, which skip an unchanged pointer and wrap a real change in the
 * willChange and didChange hooks. The outline is not taken from the selection: it follows the book
 * through an observation. The three pointers are only borrowed, so the book's destruction clears
 * them all.
 */
#include "App/Inspectors/TLDocumentInspector.h"

#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/VeskInspector/VIInspectionSet.h"
#include "Frameworks/VeskInspector/VIPredicate.h"
#include "Platform/Foundation/Observable.h"

TLDocumentInspector::TLDocumentInspector(const QVariantMap& dictionary, VIInspectorRegistry* registry)
    : VIInspectorSection(dictionary, registry) {}

TLDocumentInspector::~TLDocumentInspector() = default;

void TLDocumentInspector::setBook(TLBook* book) {
    if (book == m_book)
        return;
    willChangeBook();
    willChange(QStringLiteral("book"));
    // Both tokens are reset before the pointer moves, so a callback registered on the old book can
    // no longer change the outline or clear the new book.
    m_bookOutlineObservation = {};
    m_bookDestruction = {};
    m_book = book;
    if (book) {
        m_bookOutlineObservation = kit::observe(book, TLBookOutlineBinding, {}, [this](const kit::KeyValueChange&) {
            setOutline(m_book ? m_book->outline() : nullptr);
        });
        // The window may close the document while the inspector still shows it.
        m_bookDestruction = book->observeDestruction([this] {
            // setBook is not used here, as it would replace m_bookDestruction, the token whose
            // callback is running. The pointer is cleared directly, so observers of "book" are
            // told but the willChangeBook and didChangeBook hooks are not called.
            m_bookOutlineObservation = {};
            willChange(QStringLiteral("book"));
            m_book = nullptr;
            didChange(QStringLiteral("book"));
            setEditorState(nullptr);
            setOutline(nullptr);
        });
    }
    // The outline is switched before "book" is announced, so observers and didChangeBook already
    // find the new book's outline.
    setOutline(book ? book->outline() : nullptr);
    didChange(QStringLiteral("book"));
    didChangeBook();
}

void TLDocumentInspector::setOutline(TLOutline* outline) {
    if (outline == m_outline)
        return;
    willChangeOutline();
    setAndAnnounce(QStringLiteral("outline"), m_outline, outline);
    didChangeOutline();
}

void TLDocumentInspector::setEditorState(TLEditorState* editorState) {
    if (editorState == m_editorState)
        return;
    willChangeEditorState();
    setAndAnnounce(QStringLiteral("editorState"), m_editorState, editorState);
    didChangeEditorState();
}

bool TLDocumentInspector::canInspectOutline(const TLOutline* outline) const {
    return outline && outline->supportedFeatures() && outline->supportedFeatures()->supportsDocumentInspector();
}

bool TLDocumentInspector::canEdit() const {
    return m_outline && m_outline->isEditable() && canInspectOutline(m_outline) && m_outline->isValid();
}

QVariant TLDocumentInspector::valueForKey(const QString& key) const {
    if (key == QLatin1String("canEdit"))
        return canEdit();
    return kit::Observable::valueForKey(key);
}

kit::Observable* TLDocumentInspector::observableForKey(const QString& key) const {
    if (key == QLatin1String("book"))
        return m_book;
    if (key == QLatin1String("outline"))
        return m_outline;
    if (key == QLatin1String("editorState"))
        return m_editorState;
    return nullptr;
}

QStringList TLDocumentInspector::keyPathsAffectingKey(const QString& key) const {
    if (key == QLatin1String("canEdit"))
        return {QStringLiteral("outline.isEditable")};
    return {};
}

VIObjectPredicate TLDocumentInspector::inspectedObjectsPredicate() const {
    static const VIObjectPredicate predicate =
        orPredicate({isKindOfClassPredicate<TLBook>(), isKindOfClassPredicate<TLEditorState>()});
    return predicate;
}

void TLDocumentInspector::inspectObjects(const QList<std::any>& objects) {
    VIInspectorSection::inspectObjects(objects);
    TLBook* lastBook = nullptr;
    TLEditorState* lastEditorState = nullptr;
    for (const std::any& object : objects) {
        if (TLBook* book = VIObjectAs<TLBook>(object))
            lastBook = book;
        if (TLEditorState* state = VIObjectAs<TLEditorState>(object))
            lastEditorState = state;
    }
    // Going from book A with state A to book B with state B, the state becomes null, then the book
    // becomes B, then the state becomes B.
    if (lastEditorState && lastEditorState != m_editorState)
        setEditorState(nullptr);
    setBook(lastBook);
    setEditorState(lastEditorState);
    redisplay();
}
