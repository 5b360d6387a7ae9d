#pragma once

#include "Frameworks/TLModel/TLBookErrors.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TLEditorState;
class TLItem;
class TLItemTreeController;
class TLOutline;
class TLSaveConfiguration;
namespace kit {
class FileWrapper;
}

// The base of the exporter plug-ins: writes rows of an outline as a file of a foreign type. items: the rows to
// export (empty: every top row). Subclasses override fileWrapper.
class TLDocumentExporter {
public:
    TLDocumentExporter(QString type, TLOutline* outline, QList<TLItem*> items = {});
    virtual ~TLDocumentExporter();

    const QString& type() const { return m_type; }
    TLOutline* outline() const { return m_outline; }
    // The rows given, or the top rows of the outline.
    QList<TLItem*> items() const;
    void setEditorStates(const QList<TLEditorState*>& editorStates) { m_editorStates = editorStates; }
    const QList<TLEditorState*>& editorStates() const { return m_editorStates; }
    TLEditorState* editorState() const { return m_editorStates.isEmpty() ? nullptr : m_editorStates.first(); }
    // The rows as a window shows them (sorted, filtered, focused), when the exporter asked for one.
    TLItemTreeController* treeController() const { return m_treeController; }
    void setTreeController(TLItemTreeController* treeController) { m_treeController = treeController; }
    const QString& exportingName() const { return m_exportingName; }
    void setExportingName(const QString& name) { m_exportingName = name; }

    virtual std::shared_ptr<kit::FileWrapper> fileWrapper(kit::Error* error) = 0;

private:
    QString m_type;
    TLOutline* m_outline;
    QList<TLItem*> m_items;
    QList<TLEditorState*> m_editorStates;
    TLItemTreeController* m_treeController = nullptr;
    QString m_exportingName;
};

// What a plug-in registers for an exporter, and what TLSaveConfiguration::exporterClass answers.
class TLDocumentExporterClass {
public:
    virtual ~TLDocumentExporterClass() = default;
    virtual QString name() const = 0;
    virtual QStringList types() const = 0;
    // The help entries of the exporter, as data (title, anchor or URL); the application makes the menu items.
    virtual QList<QVariantMap> helpEntries() const { return {}; }
    // Whether the exporter walks the front window's tree controller (save to), or an export tree controller.
    virtual bool needsTreeControllerNavigationForConfiguration(const TLSaveConfiguration&) const { return false; }
    virtual bool needsExportItemTreeControllerNavigationForConfiguration(const TLSaveConfiguration&) const {
        return false;
    }
    // A new exporter; null for the book's own formats (the book writes them).
    virtual std::unique_ptr<TLDocumentExporter> makeExporter(const QString& type, TLOutline* outline) const = 0;
};

// An exporter class made of a factory function (the usual way a plug-in registers one).
class TLSimpleDocumentExporterClass : public TLDocumentExporterClass {
public:
    using Factory = std::function<std::unique_ptr<TLDocumentExporter>(const QString& type, TLOutline* outline)>;
    TLSimpleDocumentExporterClass(QString name, QStringList types, Factory factory, bool needsTreeController = false)
        : m_name(std::move(name))
        , m_types(std::move(types))
        , m_factory(std::move(factory))
        , m_needsTreeController(needsTreeController) {}
    QString name() const override { return m_name; }
    QStringList types() const override { return m_types; }
    bool needsTreeControllerNavigationForConfiguration(const TLSaveConfiguration&) const override {
        return m_needsTreeController;
    }
    std::unique_ptr<TLDocumentExporter> makeExporter(const QString& type, TLOutline* outline) const override {
        return m_factory ? m_factory(type, outline) : nullptr;
    }

private:
    QString m_name;
    QStringList m_types;
    Factory m_factory;
    bool m_needsTreeController;
};
