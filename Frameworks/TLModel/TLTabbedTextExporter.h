#pragma once

#include "Frameworks/TLModel/TLSimpleDocumentExporter.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

// Writes rows as tab-separated text: one line per row, a tab per level, the row's handle text and (when the
// editor state shows the status column) its check box text, then the values of the shown columns separated by
// tabs (trailing empty ones left out). A note follows its row, one line per paragraph, one level deeper. Tabs and
// line breaks inside a value become spaces, so they cannot start a column or a row.
//
// The handle and check box texts are the user defaults "TLPTENoChildrenHandleString",
// "TLPTEExpandedChildrenHandleString", "TLPTECollapsedChildrenHandleString", "TLPTEUncheckedItemString",
// "TLPTEIndeterminateItemString" and "TLPTECheckedItemString"; the encoding is "TLDefaultStringEncoding".
class TLTabbedTextExporter : public TLSimpleDocumentExporter {
public:
    TLTabbedTextExporter(QString type, TLOutline* outline, QList<TLItem*> items = {});

    // The encoding of "TLDefaultStringEncoding", else UTF-8.
    virtual uint32_t defaultStringEncoding() const;
    // The texts used when the user defaults hold none.
    static QVariantMap registrationDefaults();
    // The user's text for the key, else its registration default.
    static QString preferenceString(const QString& key);

    const QString& eolString() const { return m_eolString; }
    void setEOLString(const QString& eol) { m_eolString = eol; }

    // The text of the entries and their shown descendants.
    QString stringRepresentationForEntries(const QList<TLExportEntry>& entries, bool includeColumnTitles);
    // The same, encoded; empty data and an error (code 5) when a character has no form in the encoding.
    QByteArray representationForEntries(const QList<TLExportEntry>& entries, bool includeColumnTitles,
                                        kit::Error* error);
    // A regular file of the root entries (with titles when shouldIncludeColumnTitles).
    std::shared_ptr<kit::FileWrapper> fileWrapper(kit::Error* error) override;

protected:
    void appendString(const QString& string) { m_text += string; }
    virtual void appendHandleForEntry(const TLExportEntry& entry);
    virtual void appendCheckboxForItem(const TLExportEntry& entry);

    void appendColumnTitles() override;
    void appendRepresentationForEntry(const TLExportEntry& entry) override;

private:
    struct ExportTexts {
        QString noChildren, expanded, collapsed, unchecked, indeterminate, checked;
        QList<TLColumn*> columns;
    };
    QList<TLColumn*> valueColumns() const;
    // The text for the key: as read at the start of the export in progress, else from the defaults.
    QString exportText(const QString& key) const;

    std::optional<ExportTexts> m_exportTexts;

    QString m_eolString = QStringLiteral("\n");
    QString m_text;
};
