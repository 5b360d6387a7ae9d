#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class QToolBar;

namespace kit {

class ToolbarDelegate;
class ToolbarItem;
class Window;

// A window's toolbar on QToolBar: items by identifier from the delegate, validated through the responder chain
// after each event (Application::updateWindows) and on validateVisibleItems. With autosaving on, the user's item
// order, display mode, size mode and visibility are kept in user defaults under the toolbar's identifier.
// Ownership: the items are children of the toolbar; the delegate is not owned; the window owns the QToolBar.
class Toolbar : public QObject {
    Q_OBJECT
public:
    enum class DisplayMode { Default = 0, IconAndLabel = 1, IconOnly = 2, LabelOnly = 3 };
    enum class SizeMode { Default = 0, Regular = 1, Small = 2 };

    explicit Toolbar(const QString& identifier, QObject* parent = nullptr);
    ~Toolbar() override;

    QString identifier() const { return m_identifier; }
    ToolbarDelegate* delegate() const { return m_delegate; }
    // Setting the delegate fills the toolbar: the autosaved configuration when there is one, else the defaults.
    void setDelegate(ToolbarDelegate* delegate);

    QList<ToolbarItem*> items() const;
    QList<ToolbarItem*> visibleItems() const;
    ToolbarItem* itemWithIdentifier(const QString& identifier) const;
    void insertItemWithItemIdentifier(const QString& identifier, int index);
    void removeItemAtIndex(int index);
    // Moves an item to another place (the customisation palette orders items).
    void moveItem(int from, int to);
    QStringList itemIdentifiers() const;
    // The index of the first item with the identifier, or -1.
    int indexOfItemWithIdentifier(const QString& identifier) const;

    void validateVisibleItems();

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    DisplayMode displayMode() const { return m_displayMode; }
    void setDisplayMode(DisplayMode mode);
    SizeMode sizeMode() const { return m_sizeMode; }
    void setSizeMode(SizeMode mode);

    bool allowsUserCustomization() const { return m_allowsCustomization; }
    void setAllowsUserCustomization(bool allows) { m_allowsCustomization = allows; }
    bool autosavesConfiguration() const { return m_autosaves; }
    void setAutosavesConfiguration(bool autosaves);
    // The configuration as a dictionary (item identifiers, display mode, size mode, shown), and back.
    QVariantMap configurationDictionary() const;
    void setConfigurationFromDictionary(const QVariantMap& configuration);
    // The user defaults key of the autosaved configuration.
    QString autosaveKey() const;

    // Opens the customisation palette (ToolbarCustomizationPalette, or the runner tests install) when the toolbar
    // allows customisation and no palette runs; the flag tells whether one runs.
    void runCustomizationPalette(QObject* sender = nullptr);
    bool customizationPaletteIsRunning() const { return m_paletteRunning; }
    void setCustomizationPaletteIsRunning(bool running) { m_paletteRunning = running; }
    static void setCustomizationPaletteRunner(std::function<void(Toolbar&)> runner);

    Window* window() const;
    QToolBar* qToolBar() const;

signals:
    void itemsChanged();

private:
    friend class Window;
    void attachToWindow(Window* window, QToolBar* bar);
    void rebuildBar();
    void setItemsFromIdentifiers(const QStringList& identifiers);
    void saveConfiguration();
    ToolbarItem* makeItem(const QString& identifier, bool willBeInserted);

    QString m_identifier;
    ToolbarDelegate* m_delegate = nullptr;
    QList<ToolbarItem*> m_items;
    bool m_visible = true;
    DisplayMode m_displayMode = DisplayMode::Default;
    SizeMode m_sizeMode = SizeMode::Default;
    bool m_allowsCustomization = false;
    bool m_autosaves = false;
    bool m_paletteRunning = false;
    bool m_applyingConfiguration = false;
    QPointer<Window> m_window;
    QPointer<QToolBar> m_bar;
};

} // namespace kit
