#pragma once

#include <QHash>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QWidget>

class QBoxLayout;

namespace kit {

// Visibility priorities of arranged views: a view at NotVisible is detached (hidden, taking no room); any higher
// priority shows it. Views start at MustHold.
inline constexpr float StackViewVisibilityPriorityMustHold = 1000;
inline constexpr float StackViewVisibilityPriorityNotVisible = 0;

// Lays out its arranged views in a row or column; hidden views take no room. Removing an arranged view keeps it
// as a child (hidden); deleting it removes it everywhere.
class StackView : public QWidget {
    Q_OBJECT
public:
    explicit StackView(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);
    ~StackView() override;

    Qt::Orientation orientation() const { return m_orientation; }
    void setOrientation(Qt::Orientation orientation);
    int spacing() const;
    void setSpacing(int spacing);
    QMargins edgeInsets() const;
    void setEdgeInsets(const QMargins& insets);
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    // Extra space after one arranged view.
    void setCustomSpacing(int spacing, QWidget* afterView);

    QList<QWidget*> arrangedSubviews() const;
    void addArrangedSubview(QWidget* view);
    void insertArrangedSubview(QWidget* view, int index);
    void removeArrangedSubview(QWidget* view);

    float visibilityPriorityForView(const QWidget* view) const;
    void setVisibilityPriority(float priority, QWidget* view);

private:
    void relayout();

    Qt::Orientation m_orientation;
    Qt::Alignment m_alignment;
    QBoxLayout* m_layout;
    QList<QPointer<QWidget>> m_arranged; // a view deleted elsewhere drops out
    QHash<const QWidget*, int> m_customSpacing;
    QHash<const QWidget*, float> m_visibilityPriority;
};

} // namespace kit
