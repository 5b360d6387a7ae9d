/*
 * Turns the inspected objects into a list of target styles and sends reads, writes and undo naming
 * through that list. inspectObjects has to run first, since it fills the outline and item styles
 * the other methods use; before that, canEdit is false because there is no outline. The targets
 * are worked out again on each call rather than stored, so a change in the text selection counts
 * at the next read or write. Each write that finds targets names its undo step and then redisplays
 * the controls.
 */
#include "App/Inspectors/TLStyleInspector.h"

#include "App/Inspectors/VSStyleTLExtensions.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"
#include "Frameworks/VeskInspector/VIPredicate.h"
#include "Frameworks/VeskStyle/Inspectors/VSSimpleStyleInspector.h"
#include "Platform/Foundation/Bundle.h"

#include <QSet>

TLStyleInspector::TLStyleInspector(const QVariantMap& dictionary, VIInspectorRegistry* registry)
    : VSSimpleStyleInspector(dictionary, registry) {}

TLStyleInspector::~TLStyleInspector() = default;

// A node whose item is missing yields null, so callers must test the result. Objects other than
// nodes take the base class's rule.
VSStyle* TLStyleInspector::styleForInspectedObject(const std::any& object) const {
    if (TLItemTreeNode* node = VIObjectAs<TLItemTreeNode>(object)) {
        TLItem* item = node->directlyRepresentedObject();
        return item ? item->style().get() : nullptr;
    }
    return VSSimpleStyleInspector::styleForInspectedObject(object);
}

void TLStyleInspector::inspectObjects(const QList<std::any>& objects) {
    // Cleared first, so a selection without an outline doesn't keep the previous one. The first
    // outline found wins.
    m_outline = nullptr;
    for (const std::any& object : objects)
        if ((m_outline = VIObjectAs<TLOutline>(object)))
            break;
    // Selected rows come as their nodes: their styles count as row styles, once each.
    QSet<const VSStyle*> listed;
    // Styles inspected directly are collected before any node is looked at, so the order of the
    // objects doesn't matter. With node(A), A, node(B), node(B), only B is appended, and only
    // once.
    for (const std::any& object : objects)
        if (VSStyle* style = VSSimpleStyleInspector::styleFromObject(object))
            listed.insert(style);
    // The row styles go into a copy; the base class still receives the original objects below.
    QList<std::any> styleObjects = objects;
    for (const std::any& object : objects) {
        if (!VIObjectAs<TLItemTreeNode>(object))
            continue;
        VSStyle* style = styleForInspectedObject(object);
        if (style && !listed.contains(style)) {
            listed.insert(style);
            styleObjects.append(style);
        }
    }
    m_itemStyles = itemStylesFrom(styleObjects);
    VSSimpleStyleInspector::inspectObjects(objects);
}

VSStyleList TLStyleInspector::mostSpecificStyles() const {
    return mostSpecificStyles(*this, m_itemStyles);
}

// The text selection is chosen by hasTextSelectionStyles, not by whether its list has entries, so
// item styles are not a fallback once that flag holds.
VSStyleList TLStyleInspector::mostSpecificStyles(const VSSimpleStyleInspector& inspector,
                                                 const VSStyleList& itemStyles) {
    if (inspector.hasTextSelectionStyles())
        return inspector.textSelectionStyles();
    if (!itemStyles.isEmpty())
        return itemStyles;
    return inspector.inspectedStyles();
}

// The explicit empty test matters because the loop below would otherwise pass with no styles. The
// loop checks the inspected styles, which can differ from the target styles a write goes to.
bool TLStyleInspector::canEdit() const {
    if (!m_outline || !m_outline->isEditable() || !m_outline->supportedFeatures() ||
        !m_outline->supportedFeatures()->supportsStyling() || inspectedStyles().isEmpty())
        return false;
    for (const auto& style : inspectedStyles())
        if (!style->isEditable())
            return false;
    return true;
}

bool TLStyleInspector::updatedEnabledness() {
    return canEdit();
}

QVariantList TLStyleInspector::valuesForAttribute(const VSStyleAttribute* attribute) const {
    return VSStyle::valuesForAttribute(attribute, mostSpecificStyles());
}

QList<int> TLStyleInspector::enumValuesForAttribute(const VSStyleAttribute* attribute) const {
    return VSStyle::enumValuesForAttribute(attribute, mostSpecificStyles());
}

void TLStyleInspector::setValuesForAttribute(const VSStyleAttribute* attribute, const QVariantList& values,
                                             const QString& actionName) {
    // Without targets nothing is written, named or redisplayed. For the values 4 and 6, each
    // target gets 6; an empty list passes an invalid QVariant.
    const VSStyleList targets = mostSpecificStyles();
    if (targets.isEmpty())
        return;
    VSStyle::setValueInStyles(values.isEmpty() ? QVariant() : values.last(), attribute, targets, true);
    nameUndoAction(actionName);
    redisplay();
}

void TLStyleInspector::setEnumValuesForAttribute(const VSStyleAttribute* attribute, const QList<int>& values,
                                                 const QString& actionName) {
    const VSStyleList targets = mostSpecificStyles();
    if (targets.isEmpty())
        return;
    // An int has no invalid state, so an empty list writes 0 here.
    VSStyle::setEnumValue(values.isEmpty() ? 0 : values.last(), attribute, targets, true);
    nameUndoAction(actionName);
    redisplay();
}

// Called after the write, and stops at the first target that has an undo manager. If none has one,
// the step stays unnamed.
void TLStyleInspector::nameUndoAction(const QString& actionName) const {
    for (const auto& style : mostSpecificStyles())
        if (kit::UndoManager* manager = style->undoManagerIfUndoIsEnabled()) {
            setActionNameIfGrouped(*manager, kit::localized(actionName));
            return;
        }
}

// The text is kept for the life of the process, so a later language change doesn't reach it.
const QString& TLStyleInspector::multipleText() {
    static const QString text = kit::localized(QStringLiteral("Multiple"));
    return text;
}

// With the values 1 and 2, asking for 1 gives Mixed and asking for 3 gives Off; with 1 alone, 1
// gives On. The values must be distinct, as 1 listed twice would show Mixed.
kit::ControlState TLStyleInspector::cellState(const QVariant& value, const QVariantList& values) {
    if (!values.contains(value))
        return kit::ControlState::Off;
    return values.size() <= 1 ? kit::ControlState::On : kit::ControlState::Mixed;
}

// The callback runs only when there is exactly one value; an empty callback falls back to the
// variant's own string form.
QString TLStyleInspector::displayText(const QVariantList& values, const std::function<QString(const QVariant&)>& text) {
    if (values.size() > 1)
        return multipleText();
    if (values.isEmpty())
        return {};
    return text ? text(values.first()) : values.first().toString();
}

// Target order is kept: S1 with paragraphs P1 and P2, followed by S2 with none, gives P1, P2, S2.
// Duplicates are not removed.
VSStyleList TLStyleInspector::bestStylesForParagraphAttributes() const {
    VSStyleList styles;
    for (const auto& style : mostSpecificStyles()) {
        const VSStyleList paragraphs = style->selectedParagraphStyles();
        if (paragraphs.isEmpty())
            styles.append(style);
        else
            styles.append(paragraphs);
    }
    return styles;
}
