#pragma once

#include "Frameworks/TLViewTypes/TLPageAdornment.h"
#include "Platform/Kit/PrintInfo.h"
#include "Platform/Kit/PrintPanel.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPointer>

#include <array>
#include <memory>

class VSStyle;

// The print panel's tab for the page headers and footers: the six texts of the page adornment, one line each, with
// a menu that inserts the page variables (shown in the fields as «Name» and stored as variable attachments). Edits
// change the adornment the job prints with; the document stores it after the panel.
class TLPageAdornmentPrintingAccessoryController : public kit::PrintPanelAccessory {
public:
    TLPageAdornmentPrintingAccessoryController();
    ~TLPageAdornmentPrintingAccessoryController() override;

    const std::shared_ptr<TLPageAdornment>& pageAdornment() const { return m_pageAdornment; }
    void setPageAdornment(std::shared_ptr<TLPageAdornment> adornment);
    // The document (opaque here) and the owner of the texts' attachments, kept for the texts' base style.
    void setDocument(void* document) { m_document = document; }
    void setAttachmentOwner(void* owner) { m_attachmentOwner = owner; }
    void setBaseStyle(std::shared_ptr<VSStyle> style) { m_baseStyle = std::move(style); }

    // A field's text as the adornment stores it, and back.
    static QString fieldTextForText(const TLTextStorage* text);
    static TLTextStoragePtr textForFieldText(const QString& field, std::shared_ptr<VSStyle> baseStyle);
    // "«Page Number»" and so on.
    static QString tokenForVariable(const QString& identifier);

    QLineEdit* fieldAt(TLPageAdornment::Position position) const { return m_fields[size_t(position)]; }

    QWidget* accessoryView() override;
    QString title() const override;
    QStringList keyPathsForValuesAffectingPreview() const override;

private:
    void loadView();
    void fieldEdited(TLPageAdornment::Position position);

    std::shared_ptr<TLPageAdornment> m_pageAdornment;
    std::shared_ptr<VSStyle> m_baseStyle;
    void* m_document = nullptr;
    void* m_attachmentOwner = nullptr;
    QPointer<QWidget> m_view;
    std::array<QPointer<QLineEdit>, TLPageAdornment::PositionCount> m_fields;
};

// The print panel's margins tab: the represented print info's four margins in the user's length unit and whether
// the adornment mirrors them on facing pages.
class TLMarginsPrintingAccessoryController : public kit::PrintPanelAccessory {
public:
    TLMarginsPrintingAccessoryController();
    ~TLMarginsPrintingAccessoryController() override;

    void setPageAdornment(std::shared_ptr<TLPageAdornment> adornment);
    // Left, top, right, bottom.
    QDoubleSpinBox* marginField(int index) const { return m_margins[size_t(index)]; }
    QCheckBox* mirrorCheckBox() const { return m_mirror; }
    // Points per unit of what the fields show.
    double pointsPerUnit() const { return m_pointsPerUnit; }

    QWidget* accessoryView() override;
    QString title() const override;
    void setRepresentedPrintInfo(kit::PrintInfo* printInfo) override;
    QStringList keyPathsForValuesAffectingPreview() const override;

private:
    void loadView();
    void refresh();

    kit::PrintInfo* m_printInfo = nullptr;
    std::shared_ptr<TLPageAdornment> m_pageAdornment;
    QPointer<QWidget> m_view;
    std::array<QPointer<QDoubleSpinBox>, 4> m_margins;
    QPointer<QCheckBox> m_mirror;
    double m_pointsPerUnit = 1;
    bool m_refreshing = false;
};
