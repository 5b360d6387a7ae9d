#pragma once

#include "Frameworks/TLModel/TLBookErrors.h"
#include "Frameworks/TLModel/TLExportEntryNavigator.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class TLEditorState;
class TLItem;
class TLOutline;
struct TLItemPasteboardExporterClass;

// The base of the pasteboard exporter plug-ins: the value of one pasteboard type (data, or a string for text)
// for copied rows. Subclasses override makePasteboardRepresentation; errors are of TLModelErrorDomain.
//
// Ownership: the outline, rows and editor state belong to the caller and outlive the exporter (it lives for
// one copy).
class TLItemPasteboardExporter {
public:
    TLItemPasteboardExporter(QString type, TLOutline* outline, QList<TLItem*> items,
                             TLEditorState* editorState = nullptr);
    virtual ~TLItemPasteboardExporter();

    const QString& type() const { return m_type; }
    TLOutline* outline() const { return m_outline; }
    const QList<TLItem*>& items() const { return m_items; }
    TLEditorState* editorState() const { return m_editorState; }
    // Made from the outline, rows and editor state when none was set.
    TLExportEntryNavigator* entryNavigator() const;
    const std::shared_ptr<TLExportEntryNavigator>& sharedEntryNavigator() const;
    void setEntryNavigator(std::shared_ptr<TLExportEntryNavigator> navigator) { m_navigator = std::move(navigator); }
    // The class name, for messages.
    virtual QString className() const = 0;

    virtual QVariant makePasteboardRepresentation(kit::Error* error) = 0;

    // The pasteboard exporter classes, by pasteboard type (see TLItemPasteboardImporter).
    static void registerClass(const TLItemPasteboardExporterClass& exporterClass);
    static const TLItemPasteboardExporterClass* classForType(const QString& type);
    static const TLItemPasteboardExporterClass* classNamed(const QString& name);
    static QStringList exportableTypes();

private:
    QString m_type;
    TLOutline* m_outline;
    QList<TLItem*> m_items;
    TLEditorState* m_editorState;
    mutable std::shared_ptr<TLExportEntryNavigator> m_navigator;
};

// What a plug-in registers for a pasteboard exporter: its name, the types it writes and how to make one.
struct TLItemPasteboardExporterClass {
    QString name;
    QStringList types;
    std::function<std::unique_ptr<TLItemPasteboardExporter>(const QString& type, TLOutline* outline,
                                                            const QList<TLItem*>& items, TLEditorState* editorState)>
        make;
};
