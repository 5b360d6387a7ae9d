#pragma once

#include "Frameworks/VeskUI/VUIConnectedFolderResourcePicker.h"

#include <QString>
#include <QStringList>
#include <QUrl>

class VUIConnectedFolderRegistry;

// Where templates come from for new documents and themes: the built-in templates shipped with the program, those of
// the connected folders with the templates use, whether New uses the default template without the picker, the
// default template and the theme every OPML document gets.
//
// The three choices are user defaults under the keys below (the General settings pane writes them through the
// setters, and watches them there); each is read when asked, so a change takes effect with the next use. Main thread.
class OutlinerResourcePickerSourceProvider : public VUIConnectedFolderResourcePickerSourceProvider {
public:
    static OutlinerResourcePickerSourceProvider& shared();

    // Whether New opens the default template at once (bool, off by default: New shows the picker).
    static inline const QString UseDefaultTemplateKey = QStringLiteral("TLNewDocumentsUseDefaultTemplate");
    // The default template's absolute path (string); the built-in blank template while none is set.
    static inline const QString DefaultTemplateKey = QStringLiteral("TLDefaultDocumentTemplate");
    // The template last chosen as OPML theme (string, absolute path).
    static inline const QString OPMLThemeTemplateKey = QStringLiteral("TLOPMLThemeTemplate");
    // The built-in blank template's file name.
    static inline const QString BlankTemplateName = QStringLiteral("Blank");

    // --- The choices ---
    bool usesDefaultTemplate() const;
    void setUsesDefaultTemplate(bool uses);
    // The chosen template while its file exists, else the built-in blank one; empty when neither exists.
    QUrl defaultTemplateURL() const;
    // An empty URL goes back to the built-in blank template.
    void setDefaultTemplateURL(const QUrl& url);
    // The OPML theme's file; empty when none is chosen or the chosen file is gone.
    QUrl defaultOPMLThemeURL() const;
    void setDefaultOPMLThemeURL(const QUrl& url);

    // --- The templates ---
    // The folder of the built-in templates: set, else the program's (installed beside it under
    // share/tandrel/Templates, or <build>/Templates for a program of the build tree).
    QString builtInTemplatesFolder() const;
    void setBuiltInTemplatesFolder(const QString& folder) { m_builtInFolder = folder; }
    static QString builtInTemplatesFolderForProgram(const QString& programFolder);
    // The registry whose folders with the templates use are listed (not owned; may be null).
    void setFolderRegistry(VUIConnectedFolderRegistry* registry) { m_registry = registry; }
    // Template files of a folder, by name; hidden files and folders that are no template are left out.
    static QList<PickerItem> templatesInFolder(const QString& folder);
    // "Built-in Templates" (always, first), then each connected templates folder that exists.
    QList<VUIPickerSection> pickerSections() const override;

private:
    QString m_builtInFolder;
    VUIConnectedFolderRegistry* m_registry = nullptr;
};
