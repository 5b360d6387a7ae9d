#pragma once

#include "Frameworks/TLDataTypes/TLValueClass.h"
#include "Frameworks/TLModel/TLColumn.h"

#include <QColor>
#include <QString>

#include <memory>

class TLRowLayout;
class TLTableColumnCellCreator;
class TLOutlineViewCell;

// What a view column's values are: the model's value classes, and plain strings (row headings) and numbers used as
// flags (the note icon's "has a note").
enum class TLTableColumnValueClass { TextStorage, Number, Date, Duration, Population, EnumerationMember, String };
TLTableColumnValueClass TLTableColumnValueClassForModel(TLValueClass valueClass);

// One column of a row layout: what it shows (the value key read from each row), how wide it is, its header title
// and the cell creator that makes the cells drawing and editing its values.
//
// Ownership: a layout owns its columns (shared, so callers may keep one across a removal); the layout pointer is a
// back pointer cleared when the column is removed or invalidated.
class TLTableColumn : public std::enable_shared_from_this<TLTableColumn> {
public:
    using Ptr = std::shared_ptr<TLTableColumn>;

    // initWithRowLayout:identifier:valueClass:valueKey:
    TLTableColumn(TLRowLayout* layout, const QString& identifier, TLTableColumnValueClass valueClass,
                  const QString& valueKey);
    // initOutlineColumn:identifier:valueClass:valueKey:
    static Ptr initOutlineColumn(TLRowLayout* layout, const QString& identifier, TLTableColumnValueClass valueClass,
                                 const QString& valueKey);
    // initNoteTextColumn:identifier:valueClass:valueKey:
    static Ptr initNoteTextColumn(TLRowLayout* layout, const QString& identifier, TLTableColumnValueClass valueClass,
                                  const QString& valueKey);
    virtual ~TLTableColumn();
    TLTableColumn(const TLTableColumn&) = delete;
    TLTableColumn& operator=(const TLTableColumn&) = delete;

    // A copy of this column's settings for another layout (printing carries columns over this way).
    virtual Ptr newCopyInLayout(TLRowLayout* layout) const;

    TLRowLayout* rowLayout() const { return m_layout; }
    const QString& identifier() const { return m_identifier; }
    const QString& valueKey() const { return m_valueKey; }
    void setValueKey(const QString& key);
    TLTableColumnValueClass valueClass() const { return m_valueClass; }
    void setValueClass(TLTableColumnValueClass valueClass) { m_valueClass = valueClass; }

    // --- Geometry. Widths are unscaled; the view multiplies by its userScale.
    double width() const { return m_width; }
    void setWidth(double width); // clamped to [minimumWidth, maximumWidth]
    double minimumWidth() const;
    void setMinimumWidth(double width);
    static double maximumWidth() { return 10000; }
    // The outline column takes what the other columns leave when the view fills its width.
    bool isSpringy() const { return m_isOutlineColumn; }
    double userScale() const { return m_userScale; }
    void setUserScale(double scale) { m_userScale = scale > 0 ? scale : 1.0; }

    // --- Header and appearance
    const QString& title() const { return m_title; }
    void setTitle(const QString& title);
    TLColumnAlignment alignment() const { return m_alignment; }
    void setAlignment(TLColumnAlignment alignment) { m_alignment = alignment; }
    const QColor& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);

    // --- Cells
    const std::shared_ptr<TLTableColumnCellCreator>& cellCreator() const { return m_cellCreator; }
    void setCellCreator(const std::shared_ptr<TLTableColumnCellCreator>& creator);
    // The column's drawing cell, made by the cell creator on first request (null without a creator).
    TLOutlineViewCell* dataCell() const;

    // --- Flags
    bool isOutlineColumn() const { return m_isOutlineColumn; }
    bool shouldEditDynamically() const { return m_editDynamically; }
    void setShouldEditDynamically(bool value) { m_editDynamically = value; }
    bool shouldAllowRichText() const { return m_allowRichText; }
    void setShouldAllowRichText(bool value) { m_allowRichText = value; }
    bool usesFieldEditor() const { return m_usesFieldEditor; }
    void setUsesFieldEditor(bool value) { m_usesFieldEditor = value; }
    bool canBeRemoved() const { return m_canBeRemoved; }
    void setCanBeRemoved(bool value) { m_canBeRemoved = value; }
    bool isNoteIconColumn() const { return m_isNoteIconColumn; }
    void setIsNoteIconColumn(bool value) { m_isNoteIconColumn = value; }
    bool isNoteTextColumn() const { return m_isNoteTextColumn; }
    void setIsNoteTextColumn(bool value) { m_isNoteTextColumn = value; }
    bool prints() const { return m_prints; }
    void setPrints(bool value) { m_prints = value; }

    // Detaches the column from its layout and drops its cells.
    virtual void invalidate();

    // The model column the value key names in a schema, cached per schema (null when the key names none).
    TLColumn* modelColumnInSchema(const TLSchema* schema) const;

protected:
    void copySettingsTo(TLTableColumn& copy) const;
    // What initOutlineColumn and initNoteTextColumn set up, for subclasses made with the plain constructor.
    void configureAsOutlineColumn();
    void configureAsNoteTextColumn();

private:
    friend class TLRowLayout;
    void changed(bool geometry);

    TLRowLayout* m_layout;
    QString m_identifier;
    TLTableColumnValueClass m_valueClass;
    QString m_valueKey;
    double m_width = 100;
    double m_minimumWidth = 16;
    double m_userScale = 1.0;
    QString m_title;
    TLColumnAlignment m_alignment = TLColumnAlignment::Natural;
    QColor m_backgroundColor;
    std::shared_ptr<TLTableColumnCellCreator> m_cellCreator;
    mutable std::unique_ptr<TLOutlineViewCell> m_dataCell;
    bool m_isOutlineColumn = false;
    bool m_editDynamically = false;
    bool m_allowRichText = false;
    bool m_usesFieldEditor = false;
    bool m_canBeRemoved = true;
    bool m_isNoteIconColumn = false;
    bool m_isNoteTextColumn = false;
    bool m_prints = true;
    mutable const TLSchema* m_cachedSchema = nullptr;
    mutable TLColumn* m_cachedColumn = nullptr;
};
