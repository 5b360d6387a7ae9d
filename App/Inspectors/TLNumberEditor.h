#pragma once

#include "App/Inspectors/TLTokenProxy.h"
#include "Platform/Kit/TokenField.h"

#include <QPointer>

#include <memory>

class QLabel;
class QPushButton;
class TLColumnTypeInspector;
namespace kit {
class Panel;
class PopUpButton;
} // namespace kit

// The custom number format panel: positive, zero and negative patterns built from tokens (currency, grouping,
// decimal places, percentage) and literal text; on save the inspector gets a number formatter with the
// three-section pattern.
class TLNumberEditor : public kit::TokenFieldDelegate {
public:
    static QString sceneName() { return QStringLiteral("TLNumberEditor"); }
    static void registerScene();
    static std::unique_ptr<TLNumberEditor> load();
    ~TLNumberEditor() override;

    // Runs the panel modally for the inspector (the first one is remembered). The fields keep what the last run
    // left in them.
    void displayPanel(TLColumnTypeInspector* inspector);
    // Sets the pattern on the column; a pattern no formatter can be made from is shown as an error and the panel
    // stays open.
    void doneSettingCustomFormat();
    void cancelSettingCustomFormat();
    void forceTokenFieldUpdate(kit::TokenField* field);
    void updateUI();

    // Each field's tokens as they are and its literal text quoted (an apostrophe becomes a double quotation
    // mark), the three joined as "positive;zero;negative".
    QString pattern() const;
    static QString sectionForObjects(const QVariantList& objects);
    // The four token groups: title (an example) and fragment of each alternative.
    static const QList<std::pair<QString, QList<TLTokenProxy::MenuItem>>>& tokenTable();
    static QString stringFromNumberWithFormat(double number, const QString& format);

    // Token field answers.
    QString displayStringForRepresentedObject(kit::TokenField& field, const QVariant& object) override;
    bool hasMenuForRepresentedObject(kit::TokenField& field, const QVariant& object) override;
    kit::Menu* menuForRepresentedObject(kit::TokenField& field, const QVariant& object) override;
    kit::TokenStyle styleForRepresentedObject(kit::TokenField& field, const QVariant& object) override;
    bool writeRepresentedObjectsToPasteboard(kit::TokenField& field, const QVariantList& objects,
                                             kit::Pasteboard& pasteboard) override;
    std::optional<QVariantList> readFromPasteboard(kit::TokenField& field, const kit::Pasteboard& pasteboard) override;
    static const QString PasteboardType; // "NumberTokens"

    struct Outlets {
        QPointer<kit::Panel> numberFormatPanel;
        QPointer<QPushButton> saveButton;
        QPointer<QPushButton> cancelButton;
        QPointer<kit::TokenField> positiveTokenField;
        QPointer<kit::TokenField> zeroTokenField;
        QPointer<kit::TokenField> negativeTokenField;
        QPointer<kit::TokenField> currencyFormatField;
        QPointer<kit::TokenField> groupingFormatField;
        QPointer<kit::TokenField> decimalPlacesFormatField;
        QPointer<kit::TokenField> percentageFormatField;
        QPointer<kit::PopUpButton> groupingSeparatorCharacter;
        QPointer<kit::PopUpButton> decimalPointCharacter;
        QPointer<QLabel> errorLabel;
    };
    Outlets& outlets() { return m_outlets; }
    TLColumnTypeInspector* inspector() const { return m_inspector; }
    bool isRunning() const { return m_running; }

private:
    TLNumberEditor() = default;
    void awakeFromNib();
    bool isPatternField(const kit::TokenField& field) const;
    void end();

    Outlets m_outlets;
    TLColumnTypeInspector* m_inspector = nullptr; // owns this editor
    bool m_running = false;
};
