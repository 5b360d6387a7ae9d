#pragma once

#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/VeskStyle/VSStyleOwner.h"
#include "Platform/Foundation/Observable.h"
#include "Platform/Text/AttributedString.h"

#include <QColor>
#include <QString>
#include <QVariant>

#include <memory>

class TLEnumeration;
class TLFormatter;
using TLFormatterPtr = std::shared_ptr<TLFormatter>;
class TLItem;
class TLSchema;
class VSStyle;

// Text alignment of a column's cells; the numbers of the style framework's paragraph alignment.
enum class TLColumnAlignment { Left = 0, Right = 1, Center = 2, Justified = 3, Natural = 4 };

// What a column is for. The outline column always exists; note and status columns exist once per schema.
enum class TLColumnRole { User, Outline, Note, Status };

// One column of a schema. Owned by its schema (shared: undo steps that re-add a removed column hold it).
// Setters register their undo with the schema's undo manager and announce the key (observable).
// Each column has a slot: the index of its values in a row, fixed for the column's life.
class TLColumn : public std::enable_shared_from_this<TLColumn>, public kit::Observable, public VSStyleOwner {
public:
    using Ptr = std::shared_ptr<TLColumn>;

    // initWithType:schema:identifier:; a new identifier when none is given. The column is not yet in the schema.
    static Ptr create(const TLColumnType* type, TLSchema* schema, const QString& identifier = {},
                      TLColumnRole role = TLColumnRole::User);
    ~TLColumn() override;

    const QString& identifier() const { return m_identifier; }
    TLSchema* schema() const { return m_schema; }
    kit::UndoManager* undoManager() const;
    TLColumnRole role() const { return m_role; }
    bool isOutlineColumn() const { return m_role == TLColumnRole::Outline; }
    bool isNoteColumn() const { return m_role == TLColumnRole::Note; }
    bool isStatusColumn() const { return m_role == TLColumnRole::Status; }
    bool isCreatedColumn() const { return false; }
    bool isModifiedColumn() const { return false; }
    int slot() const { return m_slot; }

    const QString& title() const { return m_title; }
    void setTitle(const QString& title);
    // The title, or for an untitled column its kind ("Topic", "Notes", "Status", "Column").
    QString label() const;

    const TLColumnType* type() const { return m_type; }
    // Converts every row's value to the new type; what does not fit is dropped (undo restores it).
    void setType(const TLColumnType* type);
    TLValueClass valueClass() const { return m_type->valueClass(); }
    bool valuesInheritFromClass(TLValueClass valueClass) const { return m_type->valuesInheritFromClass(valueClass); }
    // Rich text columns edit in the field editor; the others in their cells.
    bool usesFieldEditor() const { return m_type->valueClass() == TLValueClass::TextStorage; }
    // The key under which tree nodes answer this column's value.
    QString valueKey() const { return m_identifier; }

    // The formatter (a TLFormatterPtr in the QVariant) of number, date and duration columns; none is the type's
    // default display.
    const QVariant& formatter() const { return m_formatter; }
    void setFormatter(const QVariant& formatter);
    TLFormatterPtr formatterObject() const;
    bool isFormatterEquivalentToFormatter(const QVariant& other) const;

    // The members of a pop-up list column; made with the column, empty for other types.
    TLEnumeration* enumeration() const { return m_enumeration.get(); }

    TLColumnAlignment alignment() const { return m_alignment; }
    void setAlignment(TLColumnAlignment alignment);
    const QColor& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    bool prints() const { return m_prints; }
    void setPrints(bool prints);
    int plainTextExportWidth() const { return m_plainTextExportWidth; }
    void setPlainTextExportWidth(int width);
    static int defaultTextExportWidth() { return 30; }
    double defaultWidth() const;

    // A check box column whose parent rows show the state of their children (the status column does).
    bool computesStateFromChildren() const { return m_computesStateFromChildren; }
    void setComputesStateFromChildren(bool computes) { m_computesStateFromChildren = computes; }

    std::shared_ptr<VSStyle> style() const { return m_style; }
    void setStyle(const std::shared_ptr<VSStyle>& style) { m_style = style; }

    // Values to and from text.
    QString displayStringForColumnValue(const QVariant& value) const;
    QVariant columnValueFromDisplayString(const QString& text, const TLItem* item) const;
    // A value as rich text (a rich text value's own text; other values' display strings, plain) and back (rich
    // text in the row's cell style for rich text columns, the text read as a display string for the others).
    kit::AttributedString attributedStringValueForColumnValue(const QVariant& value, const TLItem* item) const;
    QVariant columnValueFromAttributedString(const kit::AttributedString& text, const TLItem* item) const;

    // Observable
    QVariant valueForKey(const QString& key) const override;
    bool setValueForKey(const QString& key, const QVariant& value) override;

    // VSStyleOwner
    kit::UndoManager* undoManagerForStyle(const VSStyle* style) const override;
    bool isStyleEditable(const VSStyle* style) const override;

private:
    friend class TLSchema;
    TLColumn(const TLColumnType* type, TLSchema* schema, QString identifier, TLColumnRole role);
    // Tells the outline before (unless the caller already did) and after the change.
    template <class T, class Apply>
    void change(const QString& key, T& member, const T& value, Apply apply, bool tellBefore = true);
    void tellColumnChanging(const QString& key, bool before);

    QString m_identifier;
    TLSchema* m_schema;
    TLColumnRole m_role;
    int m_slot = -1;
    QString m_title;
    const TLColumnType* m_type;
    QVariant m_formatter;
    std::unique_ptr<TLEnumeration> m_enumeration;
    TLColumnAlignment m_alignment = TLColumnAlignment::Natural;
    QColor m_backgroundColor;
    bool m_prints = true;
    bool m_computesStateFromChildren = false;
    int m_plainTextExportWidth = defaultTextExportWidth();
    std::shared_ptr<VSStyle> m_style;
};

Q_DECLARE_METATYPE(const TLColumnType*)
