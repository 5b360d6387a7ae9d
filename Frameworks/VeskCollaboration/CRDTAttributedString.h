#pragma once

#include "Frameworks/VeskCollaboration/CRDT.h"
#include "Frameworks/VeskCollaboration/CRDTStyles.h"

#include <QByteArray>
#include <QHash>

#include <QString>

#include <optional>

// A cell's shared text. A selection is kept as the characters it follows, not as offsets, so it stays on the same
// text while the others' edits come in around it.
class CRDTAttributedString {
public:
    using Characters = CRDT<QChar>;

    // The first selected character (none for an empty selection) and the one just before the selection's end
    // (none: the start of the text), so text others put in at either edge stays outside. A removed character
    // still anchors: the edge then sits where it was.
    struct Selection {
        std::optional<CRDTElementID> first;
        std::optional<CRDTElementID> beforeEnd;
        bool operator==(const Selection& other) const {
            return first == other.first && beforeEnd == other.beforeEnd;
        }
    };

    // One character's formatting (CRDTStyles' form) and the change that gave it.
    struct Style {
        QByteArray attributes;
        CRDTLocation stamp;
        bool operator==(const Style& other) const { return attributes == other.attributes && stamp == other.stamp; }
    };
    using Styles = QHash<CRDTElementID, Style>;

    CRDTAttributedString() = default;

    const Characters& characters() const { return m_characters; }
    Characters& characters() { return m_characters; }
    void setCharacters(Characters characters) { m_characters = std::move(characters); }

    // By character; a character without one shows the cell's own style.
    const Styles& styles() const { return m_styles; }
    void setStyles(Styles styles) { m_styles = std::move(styles); }
    // Takes a character's formatting unless it holds a later one; false for a character this text never held.
    bool applyStyle(const CRDTElementID& id, const Style& style) {
        if (!m_characters.position(id))
            return false;
        const auto found = m_styles.constFind(id);
        if (found == m_styles.constEnd() || CRDTStyles::isLater(style.stamp, found->stamp))
            m_styles.insert(id, style);
        return true;
    }

    QString string() const {
        QString result;
        result.reserve(m_characters.size());
        for (QChar c : m_characters.values())
            result.append(c);
        return result;
    }

    // The range [location, location + length) of `string`, which must be this text; none otherwise or out of it.
    std::optional<Selection> selection(qsizetype location, qsizetype length, const QString& string) const {
        if (location < 0 || length < 0 || location > string.size() - length || string != this->string())
            return std::nullopt;
        const QList<CRDTElementID> ids = m_characters.ids();
        Selection result;
        if (length > 0)
            result.first = ids[location];
        if (location + length > 0)
            result.beforeEnd = ids[location + length - 1];
        return result;
    }

    // The selection as a range (location, length) of `string`, which must be this text; none when it names
    // characters this text never held.
    std::optional<std::pair<qsizetype, qsizetype>> range(const Selection& selection, const QString& string) const {
        if (string.size() != m_characters.size() || string != this->string())
            return std::nullopt;
        qsizetype end = 0;
        if (selection.beforeEnd) {
            const auto position = m_characters.position(*selection.beforeEnd);
            if (!position)
                return std::nullopt;
            end = position->first + (position->second ? 1 : 0);
        }
        qsizetype start = end;
        if (selection.first) {
            const auto position = m_characters.position(*selection.first);
            if (!position)
                return std::nullopt;
            start = position->first;
        }
        // The edges cross when the selected characters all went and text came in between.
        return std::pair<qsizetype, qsizetype>(std::min(start, end), std::max<qsizetype>(0, end - start));
    }

private:
    Characters m_characters;
    Styles m_styles;
};
