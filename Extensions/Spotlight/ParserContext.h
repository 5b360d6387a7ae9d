#pragma once

#include "Frameworks/VeskFoundation/VFXMLParser.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// Attribute keys the importer writes.
inline const QString kMDItemTitle = QStringLiteral("kMDItemTitle");
inline const QString kMDItemTextContent = QStringLiteral("kMDItemTextContent");
inline const QString TandrelNamedStylesAttribute = QStringLiteral("com_veskgroup_Tandrel_NamedStyles");
inline const QString TandrelNamedStyleCountAttribute = QStringLiteral("com_veskgroup_Tandrel_NamedStyleCount");
inline const QString TandrelColumnTitlesAttribute = QStringLiteral("com_veskgroup_Tandrel_ColumnTitles");
inline const QString TandrelColumnCountAttribute = QStringLiteral("com_veskgroup_Tandrel_ColumnCount");
inline const QString TandrelItemCountAttribute = QStringLiteral("com_veskgroup_Tandrel_ItemCount");
inline const QString TandrelUncheckedItemCountAttribute = QStringLiteral("com_veskgroup_Tandrel_UncheckedItemCount");
inline const QString TandrelCheckedItemCountAttribute = QStringLiteral("com_veskgroup_Tandrel_CheckedItemCount");
inline const QString TandrelIndeterminateItemCountAttribute =
    QStringLiteral("com_veskgroup_Tandrel_IndeterminateItemCount");
inline const QString TandrelMaxItemDepthAttribute = QStringLiteral("com_veskgroup_Tandrel_MaxItemDepth");
inline const QString TandrelCellCountAttribute = QStringLiteral("com_veskgroup_Tandrel_CellCount");

// Gathers the indexable parts of a document's "contents.xml" as the parser reads it: title, body text, column
// titles, named styles and the counts of rows, check-box states, columns and cells. Elements it does not know are
// skipped with their contents. One context per document.
class ParserContext : public VFXMLParserTarget {
public:
    VFXMLParserElementBehavior behaviorForElementWithQName(VFXMLParser& parser, const VFXMLQName& name,
                                                           const VFXMLMultipleAttributeGenerator* multiple,
                                                           const VFXMLSingleAttributeGenerator* single) override;
    void startElementWithQName(VFXMLParser& parser, const VFXMLQName& name,
                               const VFXMLMultipleAttributeGenerator* multiple,
                               const VFXMLSingleAttributeGenerator* single) override;
    void addString(VFXMLParser& parser, const QString& string) override;
    void endElementWithQName(VFXMLParser& parser, const VFXMLQName& name) override;

    // Stores the twelve attributes (counts as 64-bit numbers; title and text even when empty).
    void addMetadata(QVariantMap& attributes) const;

    // The element names read; any other element is skipped.
    static const QSet<QString>& knownElements();
    // The name of the document's root element ("outline" in our documents); empty before the parse.
    const QString& rootElementName() const { return m_rootElementName; }

private:
    enum class TextTarget { None, Other, Title, Column };
    QString* currentText();
    static QString attributeValue(const QString& localName, const VFXMLMultipleAttributeGenerator* multiple,
                                  const VFXMLSingleAttributeGenerator* single, bool* found);

    QStringList m_elementNameStack;
    QString m_rootElementName;
    bool m_sawRootElement = false;
    TextTarget m_currentText = TextTarget::None; // otherText and documentTitle are targets by reference
    QString m_columnText;                        // the buffer of TextTarget::Column
    bool m_collectIntoColumnTitles = false;      // currentTextArray: columnTitles, or none
    QString m_otherText;
    QString m_documentTitle;
    QStringList m_namedStyleNames;
    qint32 m_columnCount = 0;
    QStringList m_columnTitles;
    qint32 m_itemCount = 0;
    qint32 m_itemDepth = 0;
    qint32 m_maxItemDepth = 0;
    qint32 m_uncheckedCount = 0;
    qint32 m_checkedCount = 0;
    qint32 m_indeterminateCount = 0;
    qint32 m_cellCount = 0;
    qint32 m_inRootElement = 0;
    qint32 m_inItemsElement = 0;
    // How many "column" and "outline-title" elements are open: the stack need not be searched for them, which
    // keeps deeply nested hostile files linear.
    qint64 m_openColumns = 0;
    qint64 m_openOutlineTitles = 0;
};
