/*
 * Supplies the base of a settings pane: the view is made by the subclass's loadControlBox when
 * controlBox() is first called, and values go to the standard user defaults.
 */
#include "Frameworks/VeskAppKit/VAPreferenceClient.h"

#include "Frameworks/VeskAppKit/VAPreferenceController.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/Window.h"

#include <QWidget>

VAPreferenceClient::VAPreferenceClient(const QString& title, const QStringList& defaultsArray,
                                       VAPreferenceController* controller)
    : m_title(title)
    , m_defaultsArray(defaultsArray)
    , m_controller(controller) {}

VAPreferenceClient::~VAPreferenceClient() {
    // The QPointer is null if the view was already deleted, for instance by its parent widget, so
    // it is not deleted twice.
    delete m_controlBox.data();
}

kit::UserDefaults& VAPreferenceClient::defaults() const {
    return kit::UserDefaults::standard();
}

QWidget* VAPreferenceClient::controlBox() {
    if (!m_controlBox) {
        m_controlBox = loadControlBox();
        // The identifier is read only here, so setIdentifier must come before the first
        // controlBox().
        m_controlBox->setObjectName(m_identifier);
        awakeFromNib();
    }
    return m_controlBox;
}

kit::Window* VAPreferenceClient::window() const {
    // Asking for the window does not build the view.
    if (!m_controlBox)
        return nullptr;
    return qobject_cast<kit::Window*>(m_controlBox->window());
}

void VAPreferenceClient::valuesHaveChanged() {
    defaults().synchronize();
}
