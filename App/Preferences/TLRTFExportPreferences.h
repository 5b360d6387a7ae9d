#pragma once

#include "Frameworks/VeskAppKit/VAPreferenceClient.h"
#include "Platform/Text/AttributedString.h"

#include <memory>

class QLineEdit;
class TLLengthFormatter;
class TLRTFExportStyle;
class TLRichTextLineField;

// The RTF export pane: the rich texts written for a row's handle and check box, and the widths of handles and
// check boxes, the indent per level and the space between columns. Lengths are shown in the user's unit and
// stored in whole points.
class TLRTFExportPreferences : public VAPreferenceClient {
    Q_OBJECT
public:
    TLRTFExportPreferences(const QString& title, const QStringList& defaultsArray, VAPreferenceController* controller);
    ~TLRTFExportPreferences() override;

    void updateUI() override;
    void updateMinimumWidths();
    void setAttributedStringOnTextField(const kit::AttributedString& text, TLRichTextLineField* field);
    void setValueForSender(QObject* sender);

    TLRichTextLineField* textField(int index) const { return m_textFields[index]; }
    TLRichTextLineField* checkedTextField() const { return m_textFields[3]; }
    QLineEdit* mimimumBulletWidthTextField() const { return m_mimimumBulletWidthTextField; }
    QLineEdit* bulletWidthTextField() const { return m_bulletWidthTextField; }
    QLineEdit* mimimumCheckboxWidthTextField() const { return m_mimimumCheckboxWidthTextField; }
    QLineEdit* checkboxWidthTextField() const { return m_checkboxWidthTextField; }
    QLineEdit* indentWidthPerLevelTextField() const { return m_indentWidthPerLevelTextField; }
    QLineEdit* spaceBetweenColumnsTextField() const { return m_spaceBetweenColumnsTextField; }
    TLLengthFormatter* widthFormatter() const { return m_widthFormatter.get(); }

    // A length as stored: the formatter's value in points, rounded to whole points with halves to even.
    static double storedLength(double points);

protected:
    QWidget* loadControlBox() override;
    void awakeFromNib() override;

private:
    void showLength(QLineEdit* field, double points);

    TLRichTextLineField* m_textFields[6] = {};
    QLineEdit* m_mimimumBulletWidthTextField = nullptr;
    QLineEdit* m_bulletWidthTextField = nullptr;
    QLineEdit* m_mimimumCheckboxWidthTextField = nullptr;
    QLineEdit* m_checkboxWidthTextField = nullptr;
    QLineEdit* m_indentWidthPerLevelTextField = nullptr;
    QLineEdit* m_spaceBetweenColumnsTextField = nullptr;
    std::shared_ptr<TLRTFExportStyle> m_defaultExportStyle;
    std::unique_ptr<TLLengthFormatter> m_widthFormatter;
};
