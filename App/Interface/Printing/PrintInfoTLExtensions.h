#pragma once

#include "Platform/Kit/PrintInfo.h"

#include <QList>
#include <QMetaType>

#include <memory>
#include <optional>

class TLColumn;
class VFXMLElement;

// The application's print options, kept in the print info's dictionary so that every copy carries them.

using TLPrintingColumnList = QList<std::weak_ptr<TLColumn>>;
Q_DECLARE_METATYPE(TLPrintingColumnList)

extern const QString TLColumnHeaderPrintBehaviorPrintInfoKey;

namespace TLPrintInfoKey {
inline const QString PrintAlternateRowColors = QStringLiteral("TLPrintAlternateRowColors");
inline const QString PrintOtherBackgroundColors = QStringLiteral("TLShouldPrintOtherBackgroundColors");
inline const QString PageHeaderPrintBehavior = QStringLiteral("TLPageHeaderPrintBehavior");
inline const QString ColumnHeaderPrintBehavior = QStringLiteral("TLColumnHeaderPrintBehavior");
inline const QString StandardPrintHeadersAndFooters = QStringLiteral("TLStandardPrintHeadersAndFooters");
inline const QString PrintScope = QStringLiteral("TLPrintScope");
inline const QString PrintFolded = QStringLiteral("TLPrintFolded");
inline const QString ItemExpansion = QStringLiteral("TLItemExpansion");
inline const QString NoteExpansion = QStringLiteral("TLNoteExpansion");
inline const QString IncludeNotes = QStringLiteral("TLIncludeNotes");
inline const QString ScaleDocumentToFitPageWidth = QStringLiteral("TLScaleDocumentToFitPageWidth");
inline const QString FilterRowsByStatus = QStringLiteral("TLFilterRowsByStatus");
inline const QString StatusFilterMask = QStringLiteral("TLStatusFilterMask");
inline const QString HideHandles = QStringLiteral("TLHideHandles");
inline const QString FlattenRowIndentation = QStringLiteral("TLFlattenRowIndentation");
inline const QString PrintingColumns = QStringLiteral("TLPrintingColumnsPrintInfoKey");
inline const QString TextExportWidthByColumnIdentifier = QStringLiteral("TLTextExportWidthByColumnIdentifier");
} // namespace TLPrintInfoKey

// Booleans. Absent keys answer the defaults (YES for alternate row colours, other background colours and include
// notes, NO otherwise); getters never write.
bool printAlternateRowColors(const kit::PrintInfo& printInfo);
void setPrintAlternateRowColors(kit::PrintInfo& printInfo, bool value);
bool printOtherBackgroundColors(const kit::PrintInfo& printInfo);
void setPrintOtherBackgroundColors(kit::PrintInfo& printInfo, bool value);
bool standardPrintHeadersAndFooters(const kit::PrintInfo& printInfo);
void setStandardPrintHeadersAndFooters(kit::PrintInfo& printInfo, bool value);
bool printFolded(const kit::PrintInfo& printInfo);
void setPrintFolded(kit::PrintInfo& printInfo, bool value);
bool includeNotes(const kit::PrintInfo& printInfo);
void setIncludeNotes(kit::PrintInfo& printInfo, bool value);
bool scaleDocumentToFitPageWidth(const kit::PrintInfo& printInfo);
void setScaleDocumentToFitPageWidth(kit::PrintInfo& printInfo, bool value);
bool filterRowsByStatus(const kit::PrintInfo& printInfo);
void setFilterRowsByStatus(kit::PrintInfo& printInfo, bool value);
bool hideHandles(const kit::PrintInfo& printInfo);
void setHideHandles(kit::PrintInfo& printInfo, bool value);
bool flattenRowIndentation(const kit::PrintInfo& printInfo);
void setFlattenRowIndentation(kit::PrintInfo& printInfo, bool value);

// Integers (0 when absent), stored as 32-bit ints.
int pageHeaderPrintBehavior(const kit::PrintInfo& printInfo);
void setPageHeaderPrintBehavior(kit::PrintInfo& printInfo, int value);
int columnHeaderPrintBehavior(const kit::PrintInfo& printInfo);
void setColumnHeaderPrintBehavior(kit::PrintInfo& printInfo, int value);
int printScope(const kit::PrintInfo& printInfo);
void setPrintScope(kit::PrintInfo& printInfo, int value);
int itemExpansion(const kit::PrintInfo& printInfo);
void setItemExpansion(kit::PrintInfo& printInfo, int value);
int noteExpansion(const kit::PrintInfo& printInfo);
void setNoteExpansion(kit::PrintInfo& printInfo, int value);
// 2 keeps checked rows; anything else keeps unchecked ones.
int statusFilterMask(const kit::PrintInfo& printInfo);
void setStatusFilterMask(kit::PrintInfo& printInfo, int value);

// The columns that print, held weakly: a column removed meanwhile drops out. Transient (never stored).
QList<std::shared_ptr<TLColumn>> printingColumns(const kit::PrintInfo& printInfo);
// An empty list is kept; nullopt removes the key.
void setPrintingColumns(kit::PrintInfo& printInfo, const std::optional<QList<std::shared_ptr<TLColumn>>>& columns);
void addToPrintingColumns(kit::PrintInfo& printInfo, const std::shared_ptr<TLColumn>& column);
// Removes every entry that is this very column.
void removeFromPrintingColumns(kit::PrintInfo& printInfo, const TLColumn* column);

// Plain-text export widths by column identifier. Transient.
void setTextExportWidth(kit::PrintInfo& printInfo, unsigned width, const TLColumn& column);
bool hasTextExportWidthForColumn(const kit::PrintInfo& printInfo, const TLColumn& column);
// The stored width, else TLColumn::defaultTextExportWidth().
unsigned textExportWidthForColumn(const kit::PrintInfo& printInfo, const TLColumn& column);
void clearTextExportWidthsForAllColumns(kit::PrintInfo& printInfo);

// Once per process: the shared print info is not centred, paginates automatically both ways and has margins of
// 36 points on every side.
void setupSharedPrintInfo();

// The stored form: a "print-info" element with one "print-info-key" child (attributes "name" then "type", the
// value as text) per entry that differs from the shared print info; null when nothing differs.
QString tl3_xmlElementName();
std::shared_ptr<VFXMLElement> tl3_printInfoElement(const kit::PrintInfo& printInfo);
// A copy of the shared print info with the element's entries put over it; nullopt for no element or an element
// that holds nothing readable. Only the options, paper, margins, orientation, scale, pagination and centring are
// taken from a document.
std::optional<kit::PrintInfo> tl3_printInfoFromXMLElement(const VFXMLElement* element);
