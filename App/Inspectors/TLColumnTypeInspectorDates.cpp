// The date part of the column section: the pull-down of date and time styles, technical and custom formats, and
// the locale pop-up.
#include "App/Inspectors/TLColumnTypeInspector.h"

#include "App/Inspectors/TLDateEditor.h"
#include "Frameworks/TLDataTypes/TLDateFormatter.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/PopUpButton.h"
#include "Platform/Text/TextAttributes.h"


#include <stdexcept>

namespace {
// These strings are both the actions given to the menu items and the keys validateMenuItem()
// compares, so an item gets a check mark only if its action is one of these three.
const QString TakeDateStyle = QStringLiteral("takeDateStyleFrom:");
const QString TakeTimeStyle = QStringLiteral("takeTimeStyleFrom:");
const QString TakeDateFormatter = QStringLiteral("takeDateFormatterFrom:");
// Nothing answers this action: headings show disabled.
const QString HeadingAction = QStringLiteral("disabledBlahBlahBlah:");

QString styleName(int style) {
    switch (style) {
    case TLDateFormatter::NoStyle:
        return kit::localized(QStringLiteral("None"));
    case TLDateFormatter::ShortStyle:
        return kit::localized(QStringLiteral("Short"));
    case TLDateFormatter::MediumStyle:
        return kit::localized(QStringLiteral("Medium"));
    case TLDateFormatter::LongStyle:
        return kit::localized(QStringLiteral("Long"));
    case TLDateFormatter::FullStyle:
        return kit::localized(QStringLiteral("Full"));
    default:
        return kit::localized(QStringLiteral("Other"));
    }
}

// One list for the whole process, shared by the inspectors. rebuildLocalePopup() appends to it
// through this reference, while localeIdentifiers() hands it out read-only.
QStringList& mutableLocaleIdentifiers() {
    static QStringList identifiers;
    return identifiers;
}
// Tells whether the one scan of a schema's columns has run. A separate flag is needed because the
// list also grows with each inspected column, so its contents don't show whether the scan took
// place.
bool& localeListBuilt() {
    static bool built = false;
    return built;
}

// Null when the variant holds something else, such as the plain style number of a Date or Time
// item, or nothing, as for "Custom Format...". takeDateFormatterFrom() relies on that null to tell
// the custom item from the technical ones.
std::shared_ptr<TLDateFormatter> dateFormatterOf(const QVariant& object) {
    return std::dynamic_pointer_cast<TLDateFormatter>(object.value<TLFormatterPtr>());
}

// An action may arrive from the pop-up, whose selected item then counts, or from the menu item
// itself. Other senders give null, which the take… methods treat as nothing to do.
kit::MenuItem* itemOf(QObject* sender) {
    if (auto* popUp = qobject_cast<kit::PopUpButton*>(sender))
        return popUp->selectedItem();
    return qobject_cast<kit::MenuItem*>(sender);
}
} // namespace

// The static is set on the first call and then stays fixed, so the button title and the examples
// in the menu print the same moment even when they are rebuilt at different times.
const QDateTime& TLColumnTypeInspector::exampleDate() {
    static const QDateTime date = QDateTime::currentDateTime();
    return date;
}

const QStringList& TLColumnTypeInspector::localeIdentifiers() {
    return mutableLocaleIdentifiers();
}

// Falls back to the type's default both when the column has no formatter and when its formatter is
// not a date formatter. The result can be the very object the column or its type holds, so copy it
// before changing it, as takeDateLocaleFrom() does.
std::shared_ptr<TLDateFormatter> TLColumnTypeInspector::columnDateFormatter() const {
    TLColumn* model = column();
    if (!model || !model->type() || model->type()->valueClass() != TLValueClass::Date)
        return nullptr;
    if (auto formatter = std::dynamic_pointer_cast<TLDateFormatter>(model->formatterObject()))
        return formatter;
    return std::dynamic_pointer_cast<TLDateFormatter>(model->type()->defaultFormatter());
}

// --- The pull-down

kit::AttributedString TLColumnTypeInspector::attributedTitleForExampleString(const QString& example,
                                                                            const QString& label,
                                                                            const QFont& baseFont) {
    kit::TextAttributes font{{kit::TextAttribute::FontFamily, baseFont.family()},
                             {kit::TextAttribute::FontSize, baseFont.pointSizeF()}};
    if (example.isEmpty())
        return label.isEmpty() ? kit::AttributedString() : kit::AttributedString(label, font);
    kit::AttributedString title(example, font);
    if (!label.isEmpty())
        title.append(kit::AttributedString(QStringLiteral("  %1").arg(label),
                                           {{kit::TextAttribute::ForegroundColor, QColor(Qt::lightGray)}}));
    return title;
}

// A technical format is recognised by its pattern alone: each description is turned into a
// formatter and the patterns are compared. A pattern that matches none of them is "Custom".
QString TLColumnTypeInspector::labelForDateFormatter(const TLDateFormatter& formatter) {
    if (formatter.hasSpecificFormat()) {
        // A technical format keeps its name in any locale.
        for (const QVariantMap& description : TLDateFormatter::specificFormatterDescriptions())
            if (auto technical = TLDateFormatter::newSpecificFormatterFromDescription(description);
                technical && technical->dateFormat() == formatter.dateFormat())
                return TLDateFormatter::nameFromFormatterDescription(description);
        return kit::localized(QStringLiteral("Custom"));
    }
    // The date style wins when there is one: Short date with Medium time gives "Short", while no
    // date with Medium time gives "Medium". That is why the items under "Time" are labelled by
    // their time style.
    return styleName(formatter.dateStyle() != TLDateFormatter::NoStyle ? formatter.dateStyle() : formatter.timeStyle());
}

// Appends at the end, so the order of calls is the order of the menu. It uses the pop-up without a
// check; rebuildDateFormatPopUp() makes sure there is one before the first call.
void TLColumnTypeInspector::addDateFormatItem(const kit::AttributedString& title, const QString& action,
                                              const QVariant& object, bool indent) {
    kit::Menu* menu = m_outlets.datePopup->menu();
    auto* item = new kit::MenuItem;
    item->setAttributedTitle(title);
    item->setAction(action);
    item->setTarget(this);
    item->setRepresentedObject(object);
    if (indent)
        item->setIndentationLevel(1);
    menu->addItem(item);
}

// Sets the locale on the formatter it is given. For technical items that same instance is also
// inside the represented object, so the item carries the column's locale too, and
// validateMenuItem() can find it equal to the column's formatter.
void TLColumnTypeInspector::addDateFormatItemWithFormatter(const std::shared_ptr<TLDateFormatter>& formatter,
                                                           const QString& action, const QVariant& object) {
    // Each example uses the column's locale (an empty one follows the user's), so that the item of the column's
    // own format is equal to it.
    if (const auto current = columnDateFormatter())
        formatter->setLocale(current->locale());
    QString example = formatter->stringFromDate(exampleDate());
    if (example.isEmpty())
        example = kit::localized(QStringLiteral("None"));
    addDateFormatItem(attributedTitleForExampleString(example, labelForDateFormatter(*formatter),
                                                      m_outlets.datePopup->menu()->font()),
                      action, object);
}

void TLColumnTypeInspector::rebuildDateFormatPopUp() {
    kit::PopUpButton* popUp = m_outlets.datePopup;
    if (!popUp)
        return;
    popUp->removeAllItems();
    // Item 0 is the pull-down's title, not a choice, and updateDatePopupTitle() later rewrites it
    // by index. Keep it first.
    popUp->addItemWithTitle(m_datePopupTitle);
    auto heading = [&](const char* title) {
        addDateFormatItem(kit::AttributedString(kit::localized(QString::fromUtf8(title))), HeadingAction, {}, false);
    };
    heading("Date");
    // The represented object is the bare style number, not the example's formatter, so that
    // choosing it can be combined with the column's other style. A column with Full date style
    // finds no equal here and shows no date item checked.
    for (int style : {TLDateFormatter::ShortStyle, TLDateFormatter::MediumStyle, TLDateFormatter::LongStyle})
        addDateFormatItemWithFormatter(std::make_shared<TLDateFormatter>(style, TLDateFormatter::NoStyle),
                                       TakeDateStyle, style);
    heading("Time");
    for (int style : {TLDateFormatter::NoStyle, TLDateFormatter::ShortStyle, TLDateFormatter::MediumStyle,
                      TLDateFormatter::LongStyle})
        addDateFormatItemWithFormatter(std::make_shared<TLDateFormatter>(TLDateFormatter::NoStyle, style),
                                       TakeTimeStyle, style);
    const QList<QVariantMap>& descriptions = TLDateFormatter::specificFormatterDescriptions();
    if (!descriptions.isEmpty()) {
        heading("Technical");
        // Descriptions that yield no formatter are left out. The pointer is wrapped as
        // TLFormatterPtr because a QVariant is read back by its stored type, and dateFormatterOf()
        // asks for exactly that one.
        for (const QVariantMap& description : descriptions)
            if (auto formatter = TLDateFormatter::newSpecificFormatterFromDescription(description))
                addDateFormatItemWithFormatter(formatter, TakeDateFormatter,
                                               QVariant::fromValue(TLFormatterPtr(formatter)));
    }
    popUp->menu()->addSeparatorItem();
    // Shares its action with the technical items; the empty represented object is what sends
    // takeDateFormatterFrom() to the editor instead.
    addDateFormatItem(kit::AttributedString(kit::localized(QStringLiteral("Custom Format..."))), TakeDateFormatter, {},
                      false);
}

void TLColumnTypeInspector::updateDatePopupTitle() {
    const auto formatter = columnDateFormatter();
    m_datePopupTitle = formatter ? formatter->stringFromDate(exampleDate()) : QString();
    if (kit::PopUpButton* popUp = m_outlets.datePopup; popUp && popUp->numberOfItems() > 0) {
        popUp->itemAtIndex(0)->setTitle(m_datePopupTitle);
        // Button text treats a single ampersand as a shortcut marker, so it is doubled here: "Q&A"
        // is set as "Q&&A". The replacement works on a copy, which leaves m_datePopupTitle and the
        // item's title as they are.
        popUp->setText(QString(m_datePopupTitle).replace(QLatin1Char('&'), QLatin1String("&&")));
    }
}

// Check marks are worked out at validation rather than when the menu is built, so they follow the
// column's current formatter. A column with styles can have one date item and one time item on
// together; with a specific format, only a technical item can be on. Whether the item is enabled
// is left to the base class.
bool TLColumnTypeInspector::validateMenuItem(kit::MenuItem& item) {
    const QString action = item.action();
    if (action == TakeDateStyle || action == TakeTimeStyle || action == TakeDateFormatter) {
        if (const auto formatter = columnDateFormatter()) {
            bool on = false;
            if (action == TakeDateFormatter) {
                const auto represented = dateFormatterOf(item.representedObject());
                // "Custom Format..." holds no formatter, so it is never checked, even while the
                // column uses a custom pattern.
                on = formatter->hasSpecificFormat() && represented && formatter->isEqualToFormatter(*represented);
            } else {
                const int style = action == TakeDateStyle ? formatter->dateStyle() : formatter->timeStyle();
                on = !formatter->hasSpecificFormat() && item.representedObject().toInt() == style;
            }
            item.setState(on ? kit::ControlState::On : kit::ControlState::Off);
        }
    }
    return VIInspectorSection::validateMenuItem(item);
}

// --- Choosing

void TLColumnTypeInspector::takeDateStyleFrom(QObject* sender) {
    kit::MenuItem* item = itemOf(sender);
    const auto current = columnDateFormatter();
    if (!item || !current || !isEditable())
        return;
    // A specific format has no styles to keep: the type's default time style then.
    const auto defaults = std::dynamic_pointer_cast<TLDateFormatter>(column()->type()->defaultFormatter());
    const int timeStyle = current->hasSpecificFormat() && defaults ? defaults->timeStyle() : current->timeStyle();
    // Only the date half changes: with Short date and Medium time, choosing Long gives Long date
    // and Medium time.
    setDateFormat(std::make_shared<TLDateFormatter>(item->representedObject().toInt(), timeStyle));
}

void TLColumnTypeInspector::takeTimeStyleFrom(QObject* sender) {
    kit::MenuItem* item = itemOf(sender);
    const auto current = columnDateFormatter();
    if (!item || !current || !isEditable())
        return;
    const auto defaults = std::dynamic_pointer_cast<TLDateFormatter>(column()->type()->defaultFormatter());
    // The mirror of takeDateStyleFrom(): the date style is kept, or taken from the type's default
    // when a specific format has none to keep.
    const int dateStyle = current->hasSpecificFormat() && defaults ? defaults->dateStyle() : current->dateStyle();
    setDateFormat(std::make_shared<TLDateFormatter>(dateStyle, item->representedObject().toInt()));
}

void TLColumnTypeInspector::takeDateFormatterFrom(QObject* sender) {
    kit::MenuItem* item = itemOf(sender);
    const auto current = columnDateFormatter();
    if (!item || !current || !isEditable())
        return;
    if (const auto represented = dateFormatterOf(item->representedObject())) {
        // The represented formatter stays in the menu, so the column gets a copy; setting the
        // locale on the original would change the menu item as well.
        auto copy = std::static_pointer_cast<TLDateFormatter>(represented->copy());
        copy->setLocale(chosenLocale());
        setDateFormat(copy);
        return;
    }
    TLDateEditor* editor = dateEditor();
    const QString locale = chosenLocale();
    // The handler runs after a modal session, during which the pop-up may be destroyed; the
    // QPointer then turns null and the answer is dropped. The locale is read before the run, so
    // the result uses the one chosen when the editor opened.
    QPointer<kit::PopUpButton> alive = m_outlets.datePopup;
    editor->runModalForFormat(current->dateFormat(), [this, alive, locale](const std::optional<QString>& format) {
        if (!format || !alive)
            return; // cancelled: the column keeps its format
        // Empty calendar and time zone: the current ones.
        const TLDateFormatterBasicSettings settings(QString(), locale, QString());
        if (auto formatter = TLDateFormatter::newSpecificFormatterWithSettings(settings, *format))
            setDateFormat(formatter);
    });
}

// The editor is loaded once and reused for later runs. A failed load throws and leaves
// m_dateEditor null, so the next call tries again.
TLDateEditor* TLColumnTypeInspector::dateEditor() {
    if (!m_dateEditor) {
        m_dateEditor = TLDateEditor::load();
        if (!m_dateEditor)
            throw std::invalid_argument("Could not load TLDateEditor");
    }
    return m_dateEditor.get();
}

// The common end of each date choice: it puts the formatter into the model, names the undo step if
// the model has an undo manager, then refreshes the section.
void TLColumnTypeInspector::setDateFormat(const std::shared_ptr<TLDateFormatter>& formatter) {
    TLColumn* model = column();
    if (!model || !formatter)
        return;
    model->setFormatter(QVariant::fromValue(TLFormatterPtr(formatter)));
    if (kit::UndoManager* undo = model->undoManager())
        setActionNameIfGrouped(*undo, kit::localized(QStringLiteral("Column Format Change")));
    redisplay();
}

// --- Locales

QString TLColumnTypeInspector::localeFromMenuItem(const kit::MenuItem* item) const {
    return item ? item->representedObject().toString() : QString(); // none: the current locale
}

QString TLColumnTypeInspector::chosenLocale() const {
    return m_outlets.dateLocalePopup ? localeFromMenuItem(m_outlets.dateLocalePopup->selectedItem()) : QString();
}

void TLColumnTypeInspector::rebuildLocalePopup() {
    kit::PopUpButton* popUp = m_outlets.dateLocalePopup;
    TLColumn* model = column();
    if (!popUp || !model)
        return;
    QStringList& identifiers = mutableLocaleIdentifiers();
    // Drops empty identifiers, which mean the current locale and have their own item, and
    // duplicates. The rest keep the order in which they were first met.
    auto add = [&identifiers](const QString& identifier) {
        if (!identifier.isEmpty() && !identifiers.contains(identifier))
            identifiers << identifier;
    };
    if (!localeListBuilt()) {
        // Set before the schema is looked at, so the scan is not repeated even if this first
        // column has no schema.
        localeListBuilt() = true;
        if (TLSchema* schema = model->schema())
            for (const auto& other : schema->columns())
                if (other->type() && other->type()->valueClass() == TLValueClass::Date)
                    if (auto formatter = std::dynamic_pointer_cast<TLDateFormatter>(other->formatterObject()))
                        add(formatter->locale());
    }
    const auto formatter = columnDateFormatter();
    const QString own = formatter ? formatter->locale() : QString();
    // Added on each rebuild, not only on the first, so that the column's own locale has an item
    // for the selection below to find.
    add(own);
    add(TLDateFormatter::currentLocaleIdentifier());

    popUp->removeAllItems();
    popUp->addItemWithTitle(kit::localized(QStringLiteral("Use Current Locale")));
    if (!identifiers.isEmpty())
        popUp->menu()->addSeparatorItem();
    for (const QString& identifier : identifiers)
        popUp->addItemWithTitle(TLDateFormatter::displayNameForLocaleIdentifier(identifier))
            ->setRepresentedObject(identifier);
    // A formatter following the current locale has no identifier of its own.
    popUp->selectItemAtIndex(0);
    // The search starts past "Use Current Locale". The separator carries no identifier and reads
    // as an empty string, which can't equal a non-empty one. With "de_DE" as the column's locale,
    // the item representing "de_DE" is selected instead of item 0.
    if (!own.isEmpty())
        for (int i = 1; i < popUp->numberOfItems(); ++i)
            if (popUp->itemAtIndex(i)->representedObject().toString() == own)
                popUp->selectItemAtIndex(i);
}

void TLColumnTypeInspector::takeDateLocaleFrom(QObject* sender) {
    kit::MenuItem* item = itemOf(sender);
    const auto current = columnDateFormatter();
    if (!item || !current || !isEditable())
        return;
    auto copy = std::static_pointer_cast<TLDateFormatter>(current->copy());
    copy->setLocale(localeFromMenuItem(item));
    setDateFormat(copy);
    // Must follow setDateFormat(): the examples and the technical items take their locale from the
    // column's formatter, so an earlier rebuild would still use the old one.
    rebuildDateFormatPopUp();
}
