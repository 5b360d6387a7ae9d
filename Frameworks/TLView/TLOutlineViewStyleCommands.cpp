// Copy Style, Paste Style and Clear Style of the selected rows, and the Font menu's traits. A copied style travels
// on a private pasteboard of its own, so the general pasteboard (the rows' text) is left alone.

#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLView/TLFieldEditor.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/MenuItem.h"

#include <QDataStream>
#include <QIODevice>

namespace {

const QString StylePasteboardName = QStringLiteral("org.tandrel.pasteboard.style");
// Copying writes and pasting reads under this one type, so the two sides have to change together.
const QString StyleAttributesType = QStringLiteral("org.tandrel.style-attributes");

// Nodes without an item of their own are left out, so the list can be empty although something is
// selected. Its order is that of selectedNodeArray(), which decides the row copyStyle() reads.
QList<TLItem*> selectedRows(const TLOutlineView& view) {
    QList<TLItem*> items;
    for (TLItemTreeNode* node : view.selectedNodeArray())
        if (TLItem* item = node->directlyRepresentedObject())
            items << item;
    return items;
}

} // namespace

std::shared_ptr<kit::Pasteboard> TLOutlineView::stylePasteboard() {
    return kit::Pasteboard::pasteboardWithName(StylePasteboardName);
}

// Three commands share validateStyleAction(), which tells them apart by name. The trait action is
// registered by hand because both its handler and its validator need the tag of the item that was
// used.
void TLOutlineView::registerStyleActions() {
    const QList<Command> actions = {
        {QStringLiteral("copyFont:"), &TLOutlineView::copyStyle},
        {QStringLiteral("pasteFont:"), &TLOutlineView::pasteStyle},
        {QStringLiteral("deleteLocalStyles:"), &TLOutlineView::deleteLocalStyles},
    };
    registerCommands(actions, &TLOutlineView::validateStyleAction);

    const QString addFontTraitAction = QStringLiteral("addFontTrait:");
    Responder::addAction(addFontTraitAction, [this](QObject* sender) {
        if (auto* item = qobject_cast<kit::MenuItem*>(sender))
            addFontTrait(item->tag());
    });
    for (const auto kind : {kit::UserInterfaceItem::Kind::MenuItem, kit::UserInterfaceItem::Kind::ToolbarItem})
        addValidator(derivedValidatorName(addFontTraitAction, kind), [this, addFontTraitAction](kit::UserInterfaceItem& item) {
            const bool enabled = validateAction(addFontTraitAction);
            // The item is checked while the whole selection has its trait (choosing it then takes the trait away).
            if (auto* menuItem = qobject_cast<kit::MenuItem*>(item.itemObject()))
                menuItem->setState(enabled && selectionHasFontTrait(item.tag()) ? kit::ControlState::On
                                                                                : kit::ControlState::Off);
            return enabled;
        });
}

// A mixed selection counts as not having the trait: with two of three rows bold the answer is
// false, so addFontTrait() makes all three bold, and choosing it again clears all three. An open
// field editor answers for its own text selection instead. An empty selection or any other trait
// value gives false.
bool TLOutlineView::selectionHasFontTrait(int trait) const {
    if (trait != ItalicFontTrait && trait != BoldFontTrait)
        return false;
    if (m_fieldEditor)
        return m_fieldEditor->selectionHasFontTrait(trait);
    const VSStyleList styles = effectiveSelectedStyles();
    if (styles.isEmpty())
        return false;
    for (const auto& style : styles) {
        const bool has = trait == BoldFontTrait ? style->isBold()
                                                : style->valueForAttribute(VSStyleAttribute::fontItalic()).toBool();
        if (!has)
            return false;
    }
    return true;
}

void TLOutlineView::addFontTrait(int trait) {
    if ((trait != ItalicFontTrait && trait != BoldFontTrait) || !validateAction(QStringLiteral("addFontTrait:")))
        return;
    // Decided once, before any row changes; asking again inside the loop would count rows that
    // were already switched.
    const bool on = !selectionHasFontTrait(trait);
    if (m_fieldEditor) {
        m_fieldEditor->setFontTraitOfSelection(trait, on);
        return;
    }
    TLOutline* o = outline();
    kit::UndoManager* undo = o->undoManager();
    // The group makes the rows' changes one undo step, and the inner block ends the batch before
    // the group is closed. Without an undo manager the changes are still made.
    if (undo)
        undo->beginUndoGrouping();
    {
        TLOutline::ChangeBatch batch(o);
        for (const auto& style : effectiveSelectedStyles()) {
            if (trait == BoldFontTrait) {
                // A row already in the wanted state is skipped, so one that merely inherits its
                // boldness gets no value of its own.
                if (style->isBold() != on)
                    style->setValue(on ? VSStyle::BoldFontWeight : VSStyle::RegularFontWeight,
                                    VSStyleAttribute::fontWeight(), true);
            } else if (style->valueForAttribute(VSStyleAttribute::fontItalic()).toBool() != on) {
                style->setValue(on, VSStyleAttribute::fontItalic(), true);
            }
        }
    }
    if (undo) {
        undo->setActionName(kit::localized(trait == BoldFontTrait ? QStringLiteral("Change Bold Setting")
                                                                  : QStringLiteral("Change Italic Setting")));
        undo->endUndoGrouping();
    }
    viewport()->update();
}

// The order of the tests matters. Copying needs only a selected row, so it is answered before the
// editing checks and works in a read-only outline. The name that is left at the end is Clear
// Style. pasteStyle() and deleteLocalStyles() call this again themselves, so the rules also hold
// when no menu validated the action first.
bool TLOutlineView::validateStyleAction(const QString& action) const {
    const QList<TLItem*> rows = selectedRows(*this);
    TLOutline* o = outline();
    if (rows.isEmpty() || !o)
        return false;
    if (action == QLatin1String("copyFont:"))
        return true;
    if (!o->isEditable() || !m_canChangeStyle)
        return false;
    // Only the presence of data is tested here; pasteStyle() finds out whether it can be decoded.
    if (action == QLatin1String("pasteFont:"))
        return !stylePasteboard()->dataForType(StyleAttributesType).isEmpty();
    // Clear Style: some selected row has values of its own.
    for (TLItem* item : rows)
        if (const auto style = item->style(); style && style->hasLocallyDefinedAttributes())
            return true;
    return false;
}

// Takes the first selected row only, and just the attributes set on that row itself, so inherited
// values do not travel. A row without a style leaves the pasteboard as it was.
void TLOutlineView::copyStyle() {
    const QList<TLItem*> rows = selectedRows(*this);
    const auto style = rows.isEmpty() ? nullptr : rows.first()->style();
    if (!style)
        return;
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << style->copyLocallyDefinedAttributes();
    const std::shared_ptr<kit::Pasteboard> board = stylePasteboard();
    board->declareTypes({StyleAttributesType}, this);
    board->setData(data, StyleAttributesType);
}

void TLOutlineView::pasteStyle() {
    if (!validateStyleAction(QStringLiteral("pasteFont:")))
        return;
    QDataStream in(stylePasteboard()->dataForType(StyleAttributesType));
    VSAttributeValues values;
    in >> values;
    // The values are read completely before any row is touched, so damaged data changes nothing.
    if (in.status() != QDataStream::Ok)
        return;
    const QList<TLItem*> rows = selectedRows(*this);
    performTreeEdit(QStringLiteral("Paste Style"), [&] {
        // The predicate names what to keep. If a row has its own colour and size and the copied
        // style holds size and weight, the colour is dropped, the size overwritten and the weight
        // added. Copied keys that match no known attribute are skipped.
        for (TLItem* item : rows) {
            const auto style = item->style();
            if (!style)
                continue;
            // The row takes the copied values in place of its own.
            style->filterLocallyDefinedAttributesUsingPredicate(
                [&](const VSStyleAttribute* attribute, const QVariant&) { return values.contains(attribute->key()); },
                true);
            for (auto it = values.begin(); it != values.end(); ++it)
                if (const VSStyleAttribute* attribute = VSStyleAttribute::attributeForKey(it.key()))
                    style->setValue(it.value(), attribute, true);
        }
    });
    viewport()->update();
}

void TLOutlineView::deleteLocalStyles() {
    if (!validateStyleAction(QStringLiteral("deleteLocalStyles:")))
        return;
    const QList<TLItem*> rows = selectedRows(*this);
    // The predicate keeps nothing, so each selected row with a style falls back to what it
    // inherits.
    performTreeEdit(QStringLiteral("Clear Style"), [&] {
        for (TLItem* item : rows)
            if (const auto style = item->style())
                style->filterLocallyDefinedAttributesUsingPredicate(
                    [](const VSStyleAttribute*, const QVariant&) { return false; }, true);
    });
    viewport()->update();
}
