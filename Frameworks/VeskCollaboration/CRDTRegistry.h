#pragma once

#include "Frameworks/VeskCollaboration/CRDT.h"
#include "Frameworks/VeskCollaboration/CRDTAttributedString.h"
#include "Frameworks/VeskCollaboration/CRDTTree.h"
#include "Frameworks/VeskCollaboration/EditPath.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Text/AttributedString.h"

#include <QByteArray>
#include <QHash>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Collaboration;

// The shared state of a session: one replicated text per cell path, one move tree per tree path (the row tree at
// the root path from the start). Local changes become edit payloads sent through the session; the payloads of the
// others are taken in the session's order. A payload it cannot take (malformed, naming what does not exist) is
// refused with an error and changes nothing; the session then ends.
class CRDTRegistry {
public:
    using Text = CRDT<QChar>;

    CRDTRegistry(std::weak_ptr<Collaboration> collaboration, qint64 localEditor);
    virtual ~CRDTRegistry();

    qint64 localEditor() const { return m_localEditor; }
    CRDTSequenceCounter& counter() { return m_counter; }

    // --- Trees ---
    void addTree(const EditPath& path);
    CRDTTree* tree(const EditPath& path);
    // A new node's location, and a local move of the tree at path (sent to the others); none when the tree refuses.
    CRDTLocation newLocation();
    std::optional<CRDTTree::Move> processMove(const EditPath& path, const CRDTLocation& node,
                                              std::optional<CRDTLocation> parent, std::optional<CRDTLocation> after);

    // --- Texts ---
    // A cell's text as every peer has it when the session starts: the same identities everywhere.
    void setInitialText(const EditPath& path, const QString& text);
    void setInitialText(const EditPath& path, const kit::AttributedString& text);
    // Answers a cell's text as the session began, asked the first time the cell is touched (so texts nobody
    // edits are never copied); none: the cell was empty.
    using InitialTextProvider = std::function<std::optional<kit::AttributedString>(const EditPath& path)>;
    void setInitialTextProvider(InitialTextProvider provider) { m_initialTextProvider = std::move(provider); }
    // The cell's shared text; none for a path without one.
    const Text* text(const EditPath& path) const;
    // The cell's shared text, made from its initial text on first use (none only for a tree's path).
    CRDTAttributedString* attributedString(const EditPath& path);
    // Stands in for the edited cell's string while a remote edit of it is applied: the edit is applied to it too,
    // so a selection anchored to it can be found again afterwards.
    CRDTAttributedString* temporaryString() { return m_temporaryString.get(); }
    void setTemporaryString(std::shared_ptr<CRDTAttributedString> string) { m_temporaryString = std::move(string); }
    QString string(const EditPath& path) const;
    // The edited storage's whole string after an edit of `range` that changed its length by changeInLength.
    void processCharacters(const QString& string, qsizetype rangeStart, qsizetype rangeLength,
                           qsizetype changeInLength, const EditPath& path);
    // A value replaced whole (a number, a date): of concurrent replacements every peer reads the latest first, so
    // valueString answers the same one everywhere.
    void processValue(const QString& string, const EditPath& path);
    // The characters of the change that made the text's first character: a replaced value as its latest writer
    // set it.
    QString valueString(const EditPath& path);
    // The formatting of the characters in range of text (the cell's whole text, as processCharacters last had
    // it): those whose shared formatting differs take it, as one change sent to the others.
    void processStyles(const kit::AttributedString& text, qsizetype rangeStart, qsizetype rangeLength,
                       const EditPath& path);

    virtual bool applyRemoteEdit(const EditPath& path, const QByteArray& payload, std::vector<CRDTTree::Move>* moves,
                                 kit::Error* error);

    static QByteArray encodeTextOperations(const std::vector<Text::Operation>& operations);
    static QByteArray encodeMove(const CRDTTree::Move& move);
    static QByteArray encodeStyles(const QList<std::pair<CRDTElementID, CRDTAttributedString::Style>>& styles);

private:
    void send(const EditPath& path, const QByteArray& payload);
    CRDTAttributedString& sharedText(const EditPath& path);

    std::weak_ptr<Collaboration> m_collaboration;
    qint64 m_localEditor;
    CRDTSequenceCounter m_counter;
    QHash<EditPath, CRDTAttributedString> m_texts;
    std::shared_ptr<CRDTAttributedString> m_temporaryString;
    InitialTextProvider m_initialTextProvider;
    QHash<EditPath, std::shared_ptr<CRDTTree>> m_trees;
};
