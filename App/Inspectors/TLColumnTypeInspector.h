#pragma once

#include "App/Inspectors/TLInspectorRegistry.h"
#include "Frameworks/TLDataTypes/TLFormatter.h"
#include "Frameworks/TLModel/TLOutlineChange.h"
#include "Frameworks/VeskInspector/VIInspectorSection.h"

#include <QDateTime>
#include <QFont>
#include <QPointer>
#include <QStringList>

#include <functional>

class QCheckBox;
class TLDateEditor;
class TLDateFormatter;
class TLEnumerationEditor;
class TLNumberEditor;
class TLEnumerationOutlineView;
class QPushButton;
class TLColumn;
class TLEditorState;
class TLTableColumn;
class TLWindowController;
class TableColumn;
namespace kit {
class AttributedString;
class MenuItem;
class PopUpButton;
class TextField;
} // namespace kit

// The column section of the selection tab: the type, summary and width of the one selected column, and the values
// of a pop-up list column. Each change goes through the model (or the content pane) and is one undo step.
class TLColumnTypeInspector : public VIInspectorSection,
                              public TLOutlineObjectsInspectorTest,
                              private TLOutlineObserver {
public:
    TLColumnTypeInspector(const QVariantMap& dictionary, VIInspectorRegistry* registry);
    ~TLColumnTypeInspector() override;

    static QString sceneName() { return QStringLiteral("ColumnTypeInspector"); }
    static void registerClass();
    QString nibName() const override { return sceneName(); }

    bool canInspectOutline(const TLOutline* outline, const QList<std::any>& interestingObjects) const override;
    VIObjectPredicate inspectedObjectsPredicate() const override;
    void inspectObjects(const QList<std::any>& objects) override;

    TableColumn* tableColumn() const { return m_tableColumn; }
    TLColumn* column() const;
    bool isEditable() const;

    // The type pop-up's action: asks before a conversion that may delete data; only "Convert Column" converts.
    void changeColumnType(QObject* sender);
    void changeSummaryType(QObject* sender);
    // Refuses an empty width ("Can’t set column width to nothing.", validation code).
    bool validateColumnWidth(const QString& text, kit::Error* error) const;
    void setColumnWidth(double width);
    void computeWidthNow();
    // Automatic sizing of the outline column, kept in the window's editor state.
    bool autosizingEnabled() const;
    void setAutosizingEnabled(bool enabled);

    // The pop-up list values.
    TLEnumerationEditor* enumerationEditor() const { return m_enumerationEditor.get(); }
    void addEnumerationValue();
    void deleteSelectedEnumerationValues();

    void redisplay();

    // The number formats: the standard list, refilled only when it is a new list, and the column's own format as
    // "Custom (…)" above a separator when it matches none of them.
    void rebuildNumberFormatPopUp();
    void setFormatPopup();
    void changeNumberFormat(QObject* sender);

    // Durations: standard work time (tag 0), standard calendar time (1), or whole hours per day, week and month.
    void changeDurationType(QObject* sender);
    void changeDurationFormatter();

    // --- Date formats and locales (date columns)
    // The one date every example of the date pull-down shows: the moment the inspector class was first used.
    static const QDateTime& exampleDate();
    // The locale identifiers offered, process-wide: built from the first inspected schema's date columns, then
    // only extended.
    static const QStringList& localeIdentifiers();
    QString datePopupTitle() const { return m_datePopupTitle; }
    void rebuildDateFormatPopUp();
    void rebuildLocalePopup();
    void updateDatePopupTitle();
    void takeDateStyleFrom(QObject* sender);
    void takeTimeStyleFrom(QObject* sender);
    void takeDateFormatterFrom(QObject* sender);
    void takeDateLocaleFrom(QObject* sender);
    bool validateMenuItem(kit::MenuItem& item) override;
    // The example, two spaces and the label in light grey; the label alone without an example.
    static kit::AttributedString attributedTitleForExampleString(const QString& example, const QString& label,
                                                                 const QFont& baseFont);
    static QString labelForDateFormatter(const TLDateFormatter& formatter);
    // The column's date formatter (the type's default when it has none); null for other columns.
    std::shared_ptr<TLDateFormatter> columnDateFormatter() const;
    // The date format editor and the number format editor, made on first use.
    TLDateEditor* dateEditor();
    TLNumberEditor* numberEditor();
    // Set by the editors: the column's new formatter, one step named "Column Format Change".
    void setNumberFormat(const TLFormatterPtr& formatter) { setColumnFormatter(formatter); }
    void setDateFormat(const std::shared_ptr<TLDateFormatter>& formatter);

    struct Outlets {
        QPointer<kit::PopUpButton> columnTypePopup;
        QPointer<kit::PopUpButton> summaryTypePopup;
        QPointer<kit::TextField> columnWidthTextField;
        QPointer<QPushButton> computeWidthButton;
        QPointer<QCheckBox> autosizeColumnCheckbox;
        QPointer<QWidget> enumerationControls;
        QPointer<TLEnumerationOutlineView> enumerationList;
        QPointer<QPushButton> addValueButton;
        QPointer<QPushButton> removeValueButton;
        QPointer<QWidget> numberControls;
        QPointer<kit::PopUpButton> numberPopup;
        QPointer<QWidget> durationControls;
        QPointer<kit::PopUpButton> durationPopup;
        QPointer<kit::TextField> hoursPerDayTextField;
        QPointer<kit::TextField> hoursPerWeekTextField;
        QPointer<kit::TextField> hoursPerMonthTextField;
        QPointer<QCheckBox> verboseSwitch;
        QPointer<QWidget> dateControls;
        QPointer<kit::PopUpButton> datePopup;
        QPointer<kit::PopUpButton> dateLocalePopup;
    };
    Outlets& outlets() { return m_outlets; }

protected:
    void awakeFromNib() override;

private:
    // A change of the column's type or formatter made elsewhere (undo, a script) shows here.
    void outlineDidChange(const TLOutlineChange& change) override;
    void outlineWillGoAway() override { m_observedOutline = nullptr; }
    void observeOutline(TLOutline* outline);
    void fillDurationControls();
    void setColumnFormatter(const TLFormatterPtr& formatter);
    void addDateFormatItem(const kit::AttributedString& title, const QString& action, const QVariant& object,
                           bool indent = true);
    void addDateFormatItemWithFormatter(const std::shared_ptr<TLDateFormatter>& formatter, const QString& action,
                                        const QVariant& object);
    QString localeFromMenuItem(const kit::MenuItem* item) const;
    QString chosenLocale() const;
    Outlets m_outlets;
    std::unique_ptr<TLEnumerationEditor> m_enumerationEditor;
    std::unique_ptr<TLDateEditor> m_dateEditor;
    std::unique_ptr<TLNumberEditor> m_numberEditor;
    QString m_datePopupTitle;
    TLOutline* m_observedOutline = nullptr;
    TableColumn* m_tableColumn = nullptr;
    TLWindowController* m_windowController = nullptr;
    std::shared_ptr<const void> m_previousFormattersAndExampleNumbers;
};
