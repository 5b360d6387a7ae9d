#pragma once

#include "Platform/Kit/WindowController.h"

#include <QHash>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

class QActionGroup;
class QStackedWidget;
class QToolBar;
class VAPreferenceClient;

// One pane's declaration: its identifier, the class that makes it, its title, toolbar icon and managed keys.
struct VAPreferencePaneDeclaration {
    QString identifier;
    QString className;
    QString title;
    QString iconName;
    QStringList defaults;
};

// The settings window: a toolbar of panes over a stacked area. Panes come from a declaration list (the main
// bundle's "VAPreferencePanes.json" unless set otherwise) and are made by class name through registered factories;
// each pane is made once and kept. The pane last shown is remembered under "VAPreferencesCurrentPane".
class VAPreferenceController : public kit::WindowController {
    Q_OBJECT
public:
    using Factory = std::function<std::unique_ptr<VAPreferenceClient>(const VAPreferencePaneDeclaration&,
                                                                      VAPreferenceController*)>;
    static void registerClientClass(const QString& className, Factory factory);

    // Declarations from a JSON list [{"identifier", "class", "title", "icon", "defaults"}]; damaged entries are
    // skipped with a warning.
    static std::vector<VAPreferencePaneDeclaration> declarationsFromData(const QByteArray& data);
    static std::vector<VAPreferencePaneDeclaration> mainBundleDeclarations();

    explicit VAPreferenceController(std::vector<VAPreferencePaneDeclaration> declarations = mainBundleDeclarations());
    ~VAPreferenceController() override;

    const std::vector<VAPreferencePaneDeclaration>& declarations() const { return m_declarations; }
    // The pane, made when first asked for; null for an unknown identifier or class.
    VAPreferenceClient* clientWithIdentifier(const QString& identifier);
    VAPreferenceClient* currentClient() const { return m_current; }

    // Shows the window with the remembered pane (else the first), brought to the front.
    void showPreferencesPanel(QObject* sender = nullptr);
    // Shows the window with the given pane current.
    void showPaneWithIdentifier(const QString& identifier);
    void setCurrentClient(VAPreferenceClient* client);
    QToolBar* paneToolBar() const { return m_toolBar; }

protected:
    kit::Window* loadWindow() override;
    void windowWillClose() override;

private:
    std::vector<VAPreferencePaneDeclaration> m_declarations;
    QHash<QString, VAPreferenceClient*> m_clients;
    std::vector<std::unique_ptr<VAPreferenceClient>> m_ownedClients;
    VAPreferenceClient* m_current = nullptr;
    QToolBar* m_toolBar = nullptr;
    QActionGroup* m_paneActions = nullptr;
    QStackedWidget* m_stack = nullptr;
};
