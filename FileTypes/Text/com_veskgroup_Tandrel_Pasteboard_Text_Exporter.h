#pragma once

#include "Frameworks/TLModel/TLItemPasteboardExporter.h"

#include <QStringList>

#include <memory>

class TLRTFExporter;

// Makes the plain-text, RTF or RTFD representation of copied rows for the pasteboard (never with column
// titles): a string of tabbed text, or RTF data, or RTFD data in its flattened form. The RTF exporter is the
// single-column one when one shown column is left besides the note and status columns.
class com_veskgroup_Tandrel_Pasteboard_Text_Exporter : public TLItemPasteboardExporter {
public:
    using TLItemPasteboardExporter::TLItemPasteboardExporter;

    static QStringList exportedTypes();
    QString className() const override { return QStringLiteral("com_veskgroup_Tandrel_Pasteboard_Text_Exporter"); }

    std::unique_ptr<TLRTFExporter> makeRTFExporter() const;
    QVariant makePasteboardRepresentation(kit::Error* error) override;
};
