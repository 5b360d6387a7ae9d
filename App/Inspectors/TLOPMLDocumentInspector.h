#pragma once

#include "App/Inspectors/TLDocumentMetadataProxy.h"

#include <QDateTime>
#include <QPointer>

class QCheckBox;
namespace kit {
class PopUpButton;
class TextField;
} // namespace kit

// The head of an OPML document: title, owner, owner's e-mail and address, docs, date created, whether a
// modification date is written, and the text encoding. Each change is one undo step of the document.
class TLOPMLDocumentInspector : public TLDocumentMetadataInspectorBase {
public:
    TLOPMLDocumentInspector(const QVariantMap& dictionary, VIInspectorRegistry* registry);
    ~TLOPMLDocumentInspector() override;

    static QString sceneName() { return QStringLiteral("TLOPMLDocumentInspector"); }
    static void registerClass();
    QString nibName() const override { return sceneName(); }

    bool canInspectOutline(const TLOutline* outline) const override;
    bool canEdit() const override;

    // The encodings offered, in order; an empty name stands for a separator.
    static const QStringList& encodingNames();
    void selectEncoding(const QString& name);
    void changeShouldUseDateModified(bool on);
    // A date as OPML heads write it: "Sun, 27 Dec 2026 18:00:00 GMT".
    static QString httpDate(const QDateTime& date);

    void redisplay() override;

    struct Outlets {
        QPointer<kit::TextField> titleTextField;
        QPointer<kit::TextField> ownerTextField;
        QPointer<kit::TextField> ownerEmailTextField;
        QPointer<kit::TextField> ownerURLTextField;
        QPointer<kit::TextField> docsTextField;
        QPointer<kit::TextField> dateCreatedTextField;
        QPointer<QCheckBox> shouldUseDateModifiedButton;
        QPointer<kit::PopUpButton> encodingPopUpButton;
    };
    Outlets& outlets() { return m_outlets; }

protected:
    void awakeFromNib() override;

private:
    QList<std::pair<kit::TextField*, QString>> textFields() const;
    void fillEncodings();

    Outlets m_outlets;
};
