#pragma once

#include "Platform/Kit/PrintInfo.h"
#include "Platform/Kit/PrintPanel.h"

#include <QPointer>
#include <QRadioButton>
#include <QWidget>

// The print panel's "Content" tab: what of the outline prints. It keeps no options of its own: every control reads
// and writes the print options of the print info it represents (the one the job prints with), so the preview and
// the printed pages follow each change, and the document stores them after the panel, printed or cancelled.
class TLPrintingAccessoryController : public kit::PrintPanelAccessory {
public:
    TLPrintingAccessoryController(kit::PrintInfo* representedObject, bool hasSelectedRows);
    ~TLPrintingAccessoryController() override;

    kit::PrintInfo* representedObject() const { return m_printInfo; }
    bool hasSelectedRows() const { return m_hasSelectedRows; }

    // The derived properties.
    bool includeNotes() const;
    void setIncludeNotes(bool value);
    bool includeNotesAsShownInDocument() const;
    void setIncludeNotesAsShownInDocument(bool value);
    bool printSelectedRowsOnly() const;
    void setPrintSelectedRowsOnly(bool value);
    bool printColumnTitles() const;
    void setPrintColumnTitles(bool value);
    bool expandAll() const;
    void setExpandAll(bool value);
    bool filterRowsByStatus() const;
    void setFilterRowsByStatus(bool value);
    // Checked rows are kept exactly when the mask is 2, as printing reads it.
    bool includeChecked() const;
    void setIncludeChecked(bool value);
    bool standardPrintHeadersAndFooters() const;
    void setStandardPrintHeadersAndFooters(bool value);

    // The radio groups' actions.
    void includeCheckedUnchecked(QAbstractButton* sender);
    void includeNotesRadioButtonClicked(QAbstractButton* sender);
    QRadioButton* includeCheckedRadioButton() const { return m_includeCheckedRadioButton; }
    void setIncludeCheckedRadioButton(QRadioButton* button) { m_includeCheckedRadioButton = button; }
    QRadioButton* includeNotesAsShownInDocumentRadioButton() const { return m_includeNotesAsShownRadioButton; }
    void setIncludeNotesAsShownInDocumentRadioButton(QRadioButton* button) { m_includeNotesAsShownRadioButton = button; }

    // kit::PrintPanelAccessory
    QWidget* accessoryView() override;
    QString title() const override;
    void setRepresentedPrintInfo(kit::PrintInfo* printInfo) override;
    QList<QVariantMap> localizedSummaryItems() const override { return {}; }
    QStringList keyPathsForValuesAffectingPreview() const override;

private:
    void loadView();
    void refreshControls();
    void changed();

    kit::PrintInfo* m_printInfo;
    bool m_hasSelectedRows;
    QPointer<QWidget> m_view;
    QPointer<QRadioButton> m_includeCheckedRadioButton;
    QPointer<QRadioButton> m_includeNotesAsShownRadioButton;
    std::function<void()> m_refresh;
};
