#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

class TLEditorState;
class TLOutline;

// Writes an outline as OPML 2.0 (what TLOPMLReader reads back): topic, note, state and the text columns whose
// titles are attribute names; the metadata's dates, owner and docs, and the first editor state's expansionState.
// The head's title is the outline's title, else the given one (the document's name).
class TLOPMLWriter {
public:
    static QByteArray data(const TLOutline& outline, const QVariantMap& metadata, const TLEditorState* editorState,
                           const QString& titleWhenUntitled = {});
};
