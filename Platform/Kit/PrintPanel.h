#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QStringList>
#include <QWidget>

#include <functional>

class QPrinter;

namespace kit {

class PrintInfo;

// An accessory of the print panel: a view shown in the panel (as a tab named by its title), editing the print info
// it represents, with summary items (each a map with "name" and "description"). When one of the values its
// keyPathsForValuesAffectingPreview names changes, it calls previewDidChange, and the panel redraws its preview.
class PrintPanelAccessory {
public:
    virtual ~PrintPanelAccessory() = default;
    virtual QWidget* accessoryView() = 0;
    virtual QString title() const { return {}; }
    virtual void setRepresentedPrintInfo(PrintInfo* printInfo) { (void)printInfo; }
    virtual QList<QVariantMap> localizedSummaryItems() const { return {}; }
    virtual QStringList keyPathsForValuesAffectingPreview() const { return {}; }

    // Set by the panel while it shows the accessory.
    void setPreviewChangeHandler(std::function<void()> handler) { m_previewChangeHandler = std::move(handler); }

protected:
    void previewDidChange() const {
        if (m_previewChangeHandler)
            m_previewChangeHandler();
    }

private:
    std::function<void()> m_previewChangeHandler;
};

// The print panel's options and accessories.
class PrintPanel {
public:
    enum Option : unsigned {
        ShowsCopies = 0x01,
        ShowsPageRange = 0x02,
        ShowsPaperSize = 0x04,
        ShowsOrientation = 0x08,
        ShowsScaling = 0x10,
        ShowsPrintSelection = 0x20,
        ShowsPageSetupAccessory = 0x100,
        ShowsPreview = 0x20000,
    };

    unsigned options() const { return m_options; }
    void setOptions(unsigned options) { m_options = options; }
    // Not owned: the accessory's maker keeps it for the operation's run.
    void addAccessoryController(PrintPanelAccessory* accessory) { m_accessories.append(accessory); }
    void removeAccessoryController(PrintPanelAccessory* accessory) { m_accessories.removeAll(accessory); }
    const QList<PrintPanelAccessory*>& accessoryControllers() const { return m_accessories; }
    QString jobStyleHint() const { return m_jobStyleHint; }
    void setJobStyleHint(const QString& hint) { m_jobStyleHint = hint; }
    // Draws the job's pages onto a preview printer (set by the print operation for ShowsPreview).
    using PreviewPainter = std::function<void(QPrinter& printer)>;
    const PreviewPainter& previewPainter() const { return m_previewPainter; }
    void setPreviewPainter(PreviewPainter painter) { m_previewPainter = std::move(painter); }

private:
    PreviewPainter m_previewPainter;
    unsigned m_options = ShowsCopies | ShowsPageRange;
    QList<PrintPanelAccessory*> m_accessories;
    QString m_jobStyleHint;
};

} // namespace kit
