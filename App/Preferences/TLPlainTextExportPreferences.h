/*
 * Declares a settings pane whose six line edits sit in one array, so code can loop over them while
 * named getters pick fixed positions. The widgets and the pop-up controller are null until
 * loadControlBox and then awakeFromNib have run.
 */
#pragma once

#include "Frameworks/VeskAppKit/VAPreferenceClient.h"

#include <memory>

class QLineEdit;
class QPushButton;
class TLNumberFormatter;
class VAHierarchicalPopUpController;

// The plain-text export pane: the texts written for a row's handle and check box, and the default text encoding.
class TLPlainTextExportPreferences : public VAPreferenceClient {
    Q_OBJECT
public:
    TLPlainTextExportPreferences(const QString& title, const QStringList& defaultsArray,
                                 VAPreferenceController* controller);
    // Defined in the source file, where TLNumberFormatter is a complete type, as the unique_ptr
    // needs in order to delete it.
    ~TLPlainTextExportPreferences() override;

    void updateUI() override;
    void setValueForSender(QObject* sender);

    QLineEdit* noChildrenHandleTextField() const { return m_fields[0]; }
    QLineEdit* expandedHandleTextField() const { return m_fields[1]; }
    QLineEdit* collapsedHandleTextField() const { return m_fields[2]; }
    QLineEdit* checkedTextField() const { return m_fields[3]; }
    QLineEdit* uncheckedTextField() const { return m_fields[4]; }
    QLineEdit* indeterminateTextField() const { return m_fields[5]; }
    VAHierarchicalPopUpController* encodingPopUpController() const { return m_encodingPopUpController; }
    QPushButton* encodingPopUp() const { return m_encodingPopUp; }
    TLNumberFormatter* widthFormatter() const { return m_widthFormatter.get(); }

protected:
    QWidget* loadControlBox() override;
    void awakeFromNib() override;

private:
    // Positions 0 to 2 hold handle texts and 3 to 5 check box texts; the order must match
    // TLExportTextFields, which supplies the key suffixes.
    QLineEdit* m_fields[6] = {};
    VAHierarchicalPopUpController* m_encodingPopUpController = nullptr;
    QPushButton* m_encodingPopUp = nullptr;
    std::unique_ptr<TLNumberFormatter> m_widthFormatter;
};
