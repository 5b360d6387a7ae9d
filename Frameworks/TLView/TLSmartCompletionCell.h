#pragma once

#include "Frameworks/TLView/TLOutlineViewCell.h"

class TLEnumeration;
class TLTreeController;

// A pop-up list value: shows the member's name with a pop-up mark; edits in an editable combo box whose entries
// are the list's members, completing as the user types. A name that matches no member gives no value.
class TLSmartCompletionCell : public TLOutlineViewCell {
public:
    static QString className() { return QStringLiteral("TLSmartCompletionCell"); }
    static double minimumWidthForCell(const TLOutlineViewCell* cell);

    TLEnumeration* enumeration() const { return m_enumeration; }
    void setEnumeration(TLEnumeration* enumeration) { m_enumeration = enumeration; }
    // The completion source: when set, the editor offers the members its root node arranges.
    const std::shared_ptr<TLTreeController>& treeController() const { return m_treeController; }
    void setTreeController(const std::shared_ptr<TLTreeController>& controller) { m_treeController = controller; }
    const QVariant& formatter() const { return m_formatter; }
    void setFormatter(const QVariant& formatter) { m_formatter = formatter; }

    QString cellClassName() const override { return className(); }
    void drawValue(QPainter& painter, const QRectF& frame, const QVariant& value,
                   const TLCellContext& context) const override;
    QString displayString(const QVariant& value, const TLCellContext& context) const override;
    EditKind editKind() const override { return EditKind::Widget; }
    QWidget* newEditor(QWidget* parent, const QVariant& value, const TLCellContext& context) const override;
    QVariant valueFromEditor(QWidget* editor, const TLCellContext& context) const override;

private:
    TLEnumeration* enumeration(const TLCellContext& context) const;
    TLEnumeration* m_enumeration = nullptr; // not owned: the model column's
    std::shared_ptr<TLTreeController> m_treeController;
    QVariant m_formatter;
};

// The prototype a pop-up list column's cell creator copies its cells from.
class TLSmartCompletionPrototypeCell {
public:
    explicit TLSmartCompletionPrototypeCell(TLEnumeration* enumeration = nullptr);
    TLEnumeration* enumeration() const { return m_enumeration; }
    void setEnumeration(TLEnumeration* enumeration) { m_enumeration = enumeration; }
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }
    // Passed on to every cell made.
    const std::shared_ptr<TLTreeController>& treeController() const { return m_treeController; }
    void setTreeController(const std::shared_ptr<TLTreeController>& controller) { m_treeController = controller; }
    const QVariant& formatter() const { return m_formatter; }
    void setFormatter(const QVariant& formatter) { m_formatter = formatter; }
    const QVariant& objectValue() const { return m_objectValue; }
    void setObjectValue(const QVariant& value) { m_objectValue = value; }
    std::unique_ptr<TLSmartCompletionCell> makeCell() const;

private:
    TLEnumeration* m_enumeration;
    bool m_editable = true;
    std::shared_ptr<TLTreeController> m_treeController;
    QVariant m_formatter;
    QVariant m_objectValue;
};
