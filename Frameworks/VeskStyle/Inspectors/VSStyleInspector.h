#pragma once

#include "Frameworks/VeskStyle/Inspectors/VSSimpleStyleInspector.h"

#include <QPointer>
#include <QString>
#include <QTreeView>

#include <memory>
#include <vector>

class QStandardItemModel;
class VSStyleInspector;

// One line of the attribute list: what it shows, how it is cut when too long, and its tool tip.
class VSStyleInspectorItemCell {
public:
    QString text;
    QString toolTip;
    Qt::TextElideMode lineBreakMode = Qt::ElideRight;
};

// The attribute list's view: one column of cells, no header; it asks its inspector before it draws and for each
// row's background.
class VSStyleInspectorOutlineView : public QTreeView {
    Q_OBJECT
public:
    explicit VSStyleInspectorOutlineView(QWidget* parent = nullptr);

    VSStyleInspector* inspector() const { return m_inspector; }
    void setInspector(VSStyleInspector* inspector) { m_inspector = inspector; }
    int numberOfRows() const;
    // The height that shows every row.
    int fittingHeight() const;
    // The view's own background colour.
    QColor backgroundColor() const;
    virtual void setBackgroundColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    VSStyleInspector* m_inspector = nullptr;
};

// An inspector that lists the attributes set on the inspected styles (the text-selection styles while text is
// edited): each named style they inherit and each value of their own, "key: value", once each.
class VSStyleInspector : public VSSimpleStyleInspector {
public:
    VSStyleInspector(const QVariantMap& dictionary, VIInspectorRegistry* registry);
    ~VSStyleInspector() override;

    // The outlet the interface fills; without one a plain list is made.
    VSStyleInspectorOutlineView* outlineView() const { return m_outlineView; }
    void setOutlineView(VSStyleInspectorOutlineView* view);

    // The lines for the styles, in order (inherited named styles first, then the values by attribute).
    static QStringList attributeLinesForStyles(const VSStyleList& styles);
    const std::vector<std::unique_ptr<VSStyleInspectorItemCell>>& cells() const { return m_cells; }
    VSStyleInspectorItemCell* cellAtRow(int row) const;

    void redisplay() override;
    // Whether the frame sizes the inspector to its list after each redisplay (YES); a subclass that sizes itself
    // answers NO.
    virtual bool shouldAutomaticallyResizeForContent() const { return true; }
    virtual std::unique_ptr<VSStyleInspectorItemCell> newInspectorCellForItem(const QString& item);
    // After the list changed: the view's height follows it (when sized automatically) and the frame lays out again.
    virtual void _updateViewFrameForContent();
    // Follows the application's light or dark palette; does nothing when it has not changed.
    void updateThemeIfNeeded();

    // --- The view's delegate
    virtual QString outlineViewToolTipForCell(const VSStyleInspectorItemCell& cell) const;
    virtual void outlineViewWillDraw() { updateThemeIfNeeded(); }
    // Invalid: the view's alternating colours.
    virtual QColor outlineViewBackgroundColorForRow(int row) const;

protected:
    QWidget* makeView() override;
    void awakeFromNib() override;

private:
    QPointer<VSStyleInspectorOutlineView> m_outlineView;
    QStandardItemModel* m_model = nullptr; // the view's child
    std::vector<std::unique_ptr<VSStyleInspectorItemCell>> m_cells;
    QStringList m_lines;
    QRgb m_themeText = 0;
    bool m_themeSet = false;
};
