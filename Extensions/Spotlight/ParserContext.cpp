/*
 * Gathers text and counts while an XML parser reports elements, then copies the totals into an
 * attribute map. A start tag raises the counters and chooses the buffer for the text that follows,
 * addString appends to that buffer, and the end tag lowers the nesting counters and closes the
 * buffer. The shared state is m_currentText, which names the one open buffer; strings that arrive
 * while it is None are dropped. addMetadata reads the members as they stand, so it belongs after
 * the parse.
 */
#include "Extensions/Spotlight/ParserContext.h"

namespace {

const QString kItem = QStringLiteral("item");
const QString kColumn = QStringLiteral("column");
const QString kText = QStringLiteral("text");
const QString kParagraph = QStringLiteral("p");
const QString kCell = QStringLiteral("cell");
const QString kNamedStyle = QStringLiteral("named-style");
const QString kRoot = QStringLiteral("root");
const QString kItems = QStringLiteral("items");
const QString kOutlineTitle = QStringLiteral("outline-title");

bool isValueElement(const QString& name) {
    return name == QLatin1String("enum") || name == QLatin1String("date") || name == QLatin1String("duration") ||
           name == QLatin1String("number");
}

// Puts one space between neighbouring pieces of text without starting a buffer with a space or
// doubling one.
void appendSpaceUnlessEmptyOrSpaced(QString& text) {
    if (!text.isEmpty() && !text.endsWith(QLatin1Char(' ')))
        text.append(QLatin1Char(' '));
}

} // namespace

// The set is built on the first call and shared by all contexts. An element handled in
// startElementWithQName must also be listed here, or behaviorForElementWithQName asks the parser
// to skip it.
const QSet<QString>& ParserContext::knownElements() {
    static const QSet<QString> elements = {
        QStringLiteral("outline"),     QStringLiteral("root"),          QStringLiteral("items"),
        QStringLiteral("item"),        QStringLiteral("entry"),         QStringLiteral("note"),
        QStringLiteral("columns"),     QStringLiteral("column"),        QStringLiteral("title"),
        QStringLiteral("values"),      QStringLiteral("outline-title"), QStringLiteral("text"),
        QStringLiteral("p"),           QStringLiteral("run"),           QStringLiteral("lit"),
        QStringLiteral("cell"),        QStringLiteral("children"),      QStringLiteral("named-styles"),
        QStringLiteral("named-style"), QStringLiteral("enum"),          QStringLiteral("date"),
        QStringLiteral("duration"),    QStringLiteral("number"),
    };
    return elements;
}

// Returns a pointer into this object, or null when no text is being collected, so callers test it
// before appending.
QString* ParserContext::currentText() {
    switch (m_currentText) {
    case TextTarget::None:
        return nullptr;
    case TextTarget::Other:
        return &m_otherText;
    case TextTarget::Title:
        return &m_documentTitle;
    case TextTarget::Column:
        return &m_columnText;
    }
    return nullptr;
}

// Looks in the single generator first and in the multiple one only if that gave no match. Names
// are compared by local name alone, and the first match wins. *found tells a missing attribute
// from one that is present but empty, since both return an empty string.
QString ParserContext::attributeValue(const QString& localName, const VFXMLMultipleAttributeGenerator* multiple,
                                      const VFXMLSingleAttributeGenerator* single, bool* found) {
    QString value;
    *found = false;
    if (single) {
        single->generateAttributeWithQName([&](const VFXMLQName& name, const QString& attributeValue) {
            if (!*found && name.name() == localName) {
                *found = true;
                value = attributeValue;
            }
        });
    }
    if (!*found && multiple) {
        multiple->generateAttributesWithQNames([&](const QList<VFXMLQName>& names, const QStringList& values) {
            // The bound covers both lists, so a name without a matching value is never read past
            // the end of values.
            for (qsizetype i = 0; i < names.size() && i < values.size(); ++i) {
                if (names[i].name() == localName) {
                    *found = true;
                    value = values[i];
                    return;
                }
            }
        });
    }
    return value;
}

VFXMLParserElementBehavior ParserContext::behaviorForElementWithQName(VFXMLParser& parser, const VFXMLQName& name,
                                                                      const VFXMLMultipleAttributeGenerator* multiple,
                                                                      const VFXMLSingleAttributeGenerator* single) {
    Q_UNUSED(parser);
    Q_UNUSED(multiple);
    Q_UNUSED(single);
    // The first element asked about is taken as the root, and its name is kept even when it is
    // unknown and about to be skipped.
    if (!m_sawRootElement) {
        m_sawRootElement = true;
        m_rootElementName = name.name();
    }
    return knownElements().contains(name.name()) ? VFXMLParserElementBehavior::Normal
                                                 : VFXMLParserElementBehavior::Skip;
}

void ParserContext::startElementWithQName(VFXMLParser& parser, const VFXMLQName& qname,
                                          const VFXMLMultipleAttributeGenerator* multiple,
                                          const VFXMLSingleAttributeGenerator* single) {
    Q_UNUSED(parser);
    const QString& name = qname.name();
    if (name == kItem) {
        bool hasState = false;
        const QString state = attributeValue(QStringLiteral("state"), multiple, single, &hasState);
        // A state other than these three adds to no check-box count, though the item still counts
        // in m_itemCount.
        if (hasState) {
            if (state == QLatin1String("unchecked"))
                ++m_uncheckedCount;
            else if (state == QLatin1String("checked"))
                ++m_checkedCount;
            else if (state == QLatin1String("indeterminate"))
                ++m_indeterminateCount;
        } else if (m_inRootElement > 0) {
            // An item without a state counts as unchecked only inside a "root" element; elsewhere
            // it adds to the item count alone.
            ++m_uncheckedCount;
        }
        ++m_itemCount;
        // The depth is raised before the maximum is taken, so a top-level item has depth 1. An
        // item holding a child that holds another gives a maximum of 3, which stays when the depth
        // falls back to 0.
        ++m_itemDepth;
        m_maxItemDepth = qMax(m_maxItemDepth, m_itemDepth);
    } else if (name == kColumn) {
        ++m_columnCount;
    } else if (name == kOutlineTitle) {
        ++m_openOutlineTitles;
    } else if (name == kText) {
        // An open column takes precedence over an open outline title. The buffer is cleared here
        // so that one column's title does not run into the next.
        if (m_openColumns > 0) {
            m_columnText.clear();
            m_currentText = TextTarget::Column;
            m_collectIntoColumnTitles = true;
        } else {
            m_currentText = m_openOutlineTitles > 0 ? TextTarget::Title : TextTarget::Other;
        }
    } else if (name == kParagraph) {
        // The line break goes before a paragraph, not after it, so paragraphs "A" and "B" give
        // "A\nB" with no break at either end. With no open target the break goes to the body text.
        QString* target = currentText();
        if (!target)
            target = &m_otherText;
        if (!target->isEmpty() && !target->endsWith(QLatin1Char('\n')))
            target->append(QLatin1Char('\n'));
    } else if (name == kCell) {
        ++m_cellCount;
        bool hasName = false;
        const QString cellName = attributeValue(QStringLiteral("name"), multiple, single, &hasName);
        // The cell's name stands in for the cell within the text, set off by spaces: "see"
        // followed by a cell named "Tag" gives "see Tag ". A cell without a name is still counted.
        if (QString* text = currentText(); text && !cellName.isEmpty()) {
            appendSpaceUnlessEmptyOrSpaced(*text);
            text->append(cellName);
            if (!text->endsWith(QLatin1Char(' ')))
                text->append(QLatin1Char(' '));
        }
    } else if (name == kNamedStyle) {
        bool hasName = false;
        const QString styleName = attributeValue(QStringLiteral("name"), multiple, single, &hasName);
        // Repeated and empty names are kept, so the stored count is the number of named-style
        // elements carrying a name.
        if (hasName)
            m_namedStyleNames.append(styleName);
    } else if (isValueElement(name)) {
        // Values go to the body text with a space on either side: "Total" and a number 12 give
        // "Total 12 ". The end tag adds the second space.
        m_currentText = TextTarget::Other;
        appendSpaceUnlessEmptyOrSpaced(m_otherText);
    } else if (name == kRoot) {
        ++m_inRootElement;
    } else if (name == kItems) {
        ++m_inItemsElement;
    }
    if (name == kColumn)
        ++m_openColumns;
    // Each start pushes one name and each end takes one off, which keeps the open-element counters
    // in step.
    m_elementNameStack.append(name);
}

void ParserContext::addString(VFXMLParser& parser, const QString& string) {
    Q_UNUSED(parser);
    if (QString* text = currentText())
        text->append(string);
}

void ParserContext::endElementWithQName(VFXMLParser& parser, const VFXMLQName& qname) {
    Q_UNUSED(parser);
    // The name pushed at the start decides what is closed; the parser's name is used only when the
    // stack is empty.
    const QString name = m_elementNameStack.isEmpty() ? qname.name() : m_elementNameStack.takeLast();
    if (name == kColumn)
        --m_openColumns;
    else if (name == kOutlineTitle)
        --m_openOutlineTitles;
    if (name == kColumn) {
        // If the column's text element has already ended, the target is None and nothing is added,
        // so the title is not listed twice.
        if (QString* text = currentText()) {
            if (!text->isEmpty())
                m_columnTitles.append(*text);
            m_currentText = TextTarget::None;
        }
    } else if (name == kItem) {
        --m_itemDepth;
    } else if (name == kText) {
        if (QString* text = currentText()) {
            if (m_collectIntoColumnTitles) {
                // Empty titles are left out, so m_columnTitles can be shorter than m_columnCount.
                if (!text->isEmpty())
                    m_columnTitles.append(*text);
                m_collectIntoColumnTitles = false;
            }
            m_currentText = TextTarget::None;
        }
    } else if (isValueElement(name)) {
        if (QString* text = currentText())
            appendSpaceUnlessEmptyOrSpaced(*text);
        m_currentText = TextTarget::None;
    } else if (name == kRoot) {
        --m_inRootElement;
    } else if (name == kItems) {
        --m_inItemsElement;
    }
}

// A value already stored under one of these keys is replaced. Nothing is reset, so a second call
// writes the same values.
void ParserContext::addMetadata(QVariantMap& attributes) const {
    attributes.insert(kMDItemTitle, m_documentTitle);
    attributes.insert(kMDItemTextContent, m_otherText);
    attributes.insert(TandrelNamedStylesAttribute, m_namedStyleNames);
    attributes.insert(TandrelNamedStyleCountAttribute, qint64(m_namedStyleNames.size()));
    attributes.insert(TandrelColumnTitlesAttribute, m_columnTitles);
    attributes.insert(TandrelColumnCountAttribute, qint64(m_columnCount));
    attributes.insert(TandrelItemCountAttribute, qint64(m_itemCount));
    attributes.insert(TandrelUncheckedItemCountAttribute, qint64(m_uncheckedCount));
    attributes.insert(TandrelCheckedItemCountAttribute, qint64(m_checkedCount));
    attributes.insert(TandrelIndeterminateItemCountAttribute, qint64(m_indeterminateCount));
    attributes.insert(TandrelMaxItemDepthAttribute, qint64(m_maxItemDepth));
    attributes.insert(TandrelCellCountAttribute, qint64(m_cellCount));
}
