#pragma once

#include "App/Inspectors/TLInspectorRegistry.h"
#include "Frameworks/VeskInspector/VIInspectorSection.h"
#include "Platform/Foundation/Observable.h"
#include "Platform/Foundation/ObserverToken.h"

class TLBook;
class TLEditorState;
class TLOutline;

// Base of the inspectors that edit the whole document: follows the inspected book, its outline and the window's
// editor state. The editor state is cleared before the book changes, so a new book is never paired with the
// previous window's state. Key-value observable: "book", "outline" and "editorState" lead on (so controls can follow
// "book.outline.alternateColor"), and "canEdit" follows "outline.isEditable".
class TLDocumentInspector : public VIInspectorSection, public TLOutlineInspectorTest, public kit::Observable {
public:
    TLDocumentInspector(const QVariantMap& dictionary, VIInspectorRegistry* registry);
    ~TLDocumentInspector() override;

    TLBook* book() const { return m_book; }
    void setBook(TLBook* book);
    TLOutline* outline() const { return m_outline; }
    void setOutline(TLOutline* outline);
    TLEditorState* editorState() const { return m_editorState; }
    void setEditorState(TLEditorState* editorState);

    bool canInspectOutline(const TLOutline* outline) const override;
    virtual bool canEdit() const;
    VIObjectPredicate inspectedObjectsPredicate() const override;
    void inspectObjects(const QList<std::any>& objects) override;

    virtual void redisplay() {}

    QVariant valueForKey(const QString& key) const override;
    kit::Observable* observableForKey(const QString& key) const override;
    QStringList keyPathsAffectingKey(const QString& key) const override;

protected:
    virtual void willChangeBook() {}
    virtual void didChangeBook() {}
    virtual void willChangeOutline() {}
    virtual void didChangeOutline() {}
    virtual void willChangeEditorState() {}
    virtual void didChangeEditorState() {}

private:
    TLBook* m_book = nullptr;
    TLOutline* m_outline = nullptr;
    TLEditorState* m_editorState = nullptr;
    kit::ObserverToken m_bookOutlineObservation;
    kit::ObserverToken m_bookDestruction;
};
