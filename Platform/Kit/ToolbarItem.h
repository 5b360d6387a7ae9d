#pragma once

#include "Platform/Kit/Responder.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>

class QAction;
class QWidget;

namespace kit {

class MenuItem;
class Toolbar;

inline const QString ToolbarFlexibleSpaceItemIdentifier = QStringLiteral("NSToolbarFlexibleSpaceItem");
inline const QString ToolbarSpaceItemIdentifier = QStringLiteral("NSToolbarSpaceItem");

// One toolbar item, made by the toolbar's delegate for an identifier. Validated through the responder chain like a
// menu item (derived validator, validateToolbarItem, validateUserInterfaceItem). Ownership: its toolbar; a custom
// view belongs to the item.
class ToolbarItem : public QObject, public UserInterfaceItem {
    Q_OBJECT
public:
    explicit ToolbarItem(const QString& itemIdentifier, QObject* parent = nullptr);
    ~ToolbarItem() override;

    QString itemIdentifier() const { return m_identifier; }
    Toolbar* toolbar() const;

    QString label() const { return m_label; }
    void setLabel(const QString& label);
    QString paletteLabel() const { return m_paletteLabel.isEmpty() ? m_label : m_paletteLabel; }
    void setPaletteLabel(const QString& label) { m_paletteLabel = label; }
    QString toolTip() const { return m_toolTip; }
    void setToolTip(const QString& toolTip);
    QImage image() const { return m_image; }
    void setImage(const QImage& image);

    QString action() const override { return m_action; }
    void setAction(const QString& action) { m_action = action; }
    Responder* target() const { return m_target.get(); }
    void setTarget(Responder* target) { m_target = target; }
    int tag() const override { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool autovalidates() const { return m_autovalidates; }
    void setAutovalidates(bool autovalidates) { m_autovalidates = autovalidates; }

    // A custom view shown instead of a button (search fields, segmented controls).
    QWidget* view() const { return m_view.data(); }
    void setView(QWidget* view);
    QSize minSize() const { return m_minSize; }
    void setMinSize(const QSize& size) { m_minSize = size; }
    QSize maxSize() const { return m_maxSize; }
    void setMaxSize(const QSize& size) { m_maxSize = size; }
    int visibilityPriority() const { return m_visibilityPriority; }
    void setVisibilityPriority(int priority) { m_visibilityPriority = priority; }
    bool isNavigational() const { return m_navigational; }
    void setNavigational(bool navigational) { m_navigational = navigational; }
    virtual MenuItem* menuFormRepresentation() const;
    void setMenuFormRepresentation(MenuItem* item); // takes ownership

    // Validates at the item's target (R5); disabled when nobody handles the action. Items without an action keep
    // their state.
    virtual void validate();
    // Sends the action as a click would.
    bool performAction();

    // The button the toolbar shows for this item.
    QAction* qAction() const { return m_qaction; }

    Kind itemKind() const override { return Kind::ToolbarItem; }
    QObject* itemObject() override { return this; }

signals:
    void changed();

private:
    QString m_identifier;
    QString m_label;
    QString m_paletteLabel;
    QString m_toolTip;
    QImage m_image;
    QString m_action;
    ResponderRef m_target;
    int m_tag = 0;
    bool m_enabled = true;
    bool m_autovalidates = true;
    QPointer<QWidget> m_view;
    QSize m_minSize;
    QSize m_maxSize;
    int m_visibilityPriority = 0;
    bool m_navigational = false;
    QPointer<MenuItem> m_menuForm;
    QAction* m_qaction = nullptr;
};

} // namespace kit
