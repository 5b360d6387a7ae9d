#pragma once

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;

namespace kit {

class Toolbar;

// The dialog in which the user customises a toolbar: the allowed items on the left, the toolbar's items on the
// right, buttons to add, remove and order them, and the display mode. Every change goes straight to the toolbar,
// which tells its delegate as for any other change. The toolbar's running flag is set while the dialog is open.
// Ownership: the dialog deletes itself when closed; it closes when its toolbar goes.
class ToolbarCustomizationPalette : public QDialog {
    Q_OBJECT
public:
    // Shows the palette for the toolbar (non-modal, over its window) and answers it.
    static ToolbarCustomizationPalette* run(Toolbar& toolbar);
    // The palette open for the toolbar, or null.
    static ToolbarCustomizationPalette* paletteForToolbar(const Toolbar& toolbar);

    Toolbar* toolbar() const { return m_toolbar.data(); }
    QListWidget* allowedList() const { return m_allowed; }
    QListWidget* currentList() const { return m_current; }
    QComboBox* displayModeChooser() const { return m_displayMode; }
    QCheckBox* smallSizeCheckBox() const { return m_smallSize; }

    // What the buttons do, with the lists' selections.
    void addSelectedItem();
    void removeSelectedItem();
    void moveSelectedItem(int delta);

private:
    explicit ToolbarCustomizationPalette(Toolbar& toolbar);
    void reloadCurrent();
    void updateButtons();

    QPointer<Toolbar> m_toolbar;
    QListWidget* m_allowed = nullptr;
    QListWidget* m_current = nullptr;
    QComboBox* m_displayMode = nullptr;
    QCheckBox* m_smallSize = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
};

} // namespace kit
