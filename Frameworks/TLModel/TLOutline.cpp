/*
 * Implements a document model: a tree of rows with shared styles, colours, filters and text
 * replacement. Property setters change a member, announce its key and, for undoable ones, register
 * an undo operation that calls the same setter with the old value. Changes to rows arrive through
 * notifyChange, which tells plain observers at once and gathers the changes for batch observers
 * until the outermost ChangeBatch scope closes. Rows entering or leaving the tree pass through
 * registerSubtree, which keeps the identifier registry and the row count in step with it.
 */
#include "Frameworks/TLModel/TLOutline.h"

#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLBookErrors.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLItemPasteboardImporter.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLModel/TLModelLocalized.h"
#include "Frameworks/TLModel/TLOutlineXMLReader.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/VeskJS/VJSEnvironment.h"
#include "Frameworks/VeskFoundation/VFFindExpression.h"
#include "Frameworks/VeskFoundation/VFXMLDocument.h"
#include "Frameworks/VeskStyle/VSNamedStyle.h"
#include "Frameworks/VeskStyle/VSNamedStyleList.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Text/AttributedString.h"

#include <algorithm>

// The order of the steps matters: styles are made from the style context, and the root row from
// the schema. The root is marked as in the outline directly instead of through registerSubtree, so
// this step neither registers its identifier nor adds it to m_itemCount.
TLOutline::TLOutline(kit::UndoManager* undoManager, kit::NotificationCenter* center)
    : m_undoManager(undoManager)
    , m_center(center)
    , m_styleContext(VSStyleContext::create(this))
    , m_features(TLOutlineSupportedFeatures::tloutlineSupportedFeatures()) {
    m_styleContext->setUndoManager(undoManager);
    m_baseStyle = VSStyle::create(m_styleContext, this);
    m_columnTitleStyle = VSStyle::create(m_styleContext, this);
    // A value the title style does not set itself is looked up in the base style.
    m_columnTitleStyle->setCascadeStyles({m_baseStyle});
    m_schema = std::make_unique<TLSchema>(this);
    m_root = TLItem::create(m_schema.get());
    m_root->m_inOutline = true;
}

// After this body the members go in reverse order of declaration: the root row is released before
// the schema, and both before the style context they were built on.
TLOutline::~TLOutline() {
    forgetAutomationKey();
    // Undo steps of this outline would reach into it: they go with it.
    if (m_undoManager)
        m_undoManager->removeAllActions(this);
    // The list is emptied before the calls, so an observer that removes itself from
    // outlineWillGoAway does not alter the list being walked.
    const auto observers = std::exchange(m_observers, {});
    for (TLOutlineObserver* observer : observers)
        observer->outlineWillGoAway();
    m_batchObservers.clear();
}

kit::NotificationCenter& TLOutline::notificationCenter() const {
    return m_center ? *m_center : kit::NotificationCenter::defaultCenter();
}

// --- Undo

// Every model operation is registered for the outline as target, so that the outline can take them all back
// when it goes (its rows' undo operations must not outlive it).
void TLOutline::registerUndo(const void*, std::function<void()> operation) const {
    // Without an undo manager the operation is dropped and the change simply cannot be undone. The
    // caller's target is ignored in favour of the outline.
    if (m_undoManager)
        m_undoManager->registerUndo(this, std::move(operation));
}

bool TLOutline::isUndoRegistrationEnabled() const {
    return m_undoManager && m_undoManager->isUndoRegistrationEnabled();
}

QString TLOutline::insertColumnUndoActionName() {
    return tlLocalized("Add Column");
}
QString TLOutline::removeColumnUndoActionName() {
    return tlLocalized("Remove Column");
}
// A null column stands for the status column here: the name is then "Change Status", while a
// column labelled Effort gives "Change Effort".
QString TLOutline::changeStateInColumnUndoActionName(const TLColumn* column) {
    return tlLocalizedFormat("Change %@", {column ? column->label() : tlLocalized("Status")});
}
QString TLOutline::changeColumnTextAlignmentUndoActionName() {
    return tlLocalized("Change Alignment");
}

// --- Observers

void TLOutline::addObserver(TLOutlineObserver* observer) {
    // An observer is held once however often it is added, so it hears a change once and one
    // removeObserver call is enough.
    if (observer && !m_observers.contains(observer))
        m_observers << observer;
}

void TLOutline::removeObserver(TLOutlineObserver* observer) {
    m_observers.removeAll(observer);
}

int TLOutline::addBatchObserver(std::function<void(const QList<TLOutlineChange>&)> block) {
    // Tokens count up from 1 and a removed one is not given out again, so a late removal cannot
    // hit another block.
    const int token = m_nextBatchToken++;
    m_batchObservers.append({token, std::move(block)});
    return token;
}

void TLOutline::removeBatchObserver(int token) {
    m_batchObservers.removeIf([token](const auto& entry) { return entry.first == token; });
}

// Scopes nest by counting. A null outline makes a scope that does nothing.
TLOutline::ChangeBatch::ChangeBatch(TLOutline* outline)
    : m_outline(outline) {
    if (m_outline)
        ++m_outline->m_batchDepth;
}

TLOutline::ChangeBatch::~ChangeBatch() {
    // The decrement is part of the condition and must run for each scope with an outline, so it
    // stands before the test for an empty batch. With groupItems holding depth 1, a notifyChange
    // inside it goes to 2 and back to 1 and returns here; when groupItems ends, depth reaches 0
    // and the changes go out together.
    if (!m_outline || --m_outline->m_batchDepth > 0 || m_outline->m_pendingBatch.isEmpty())
        return;
    // The batch is taken out before any block runs. The depth is already 0, so a change made by a
    // block starts and delivers a batch of its own instead of growing the list being handed out.
    QList<TLOutlineChange> batch = std::exchange(m_outline->m_pendingBatch, {});
    // Walking a copy lets a block add or remove batch observers; the new list counts from the next
    // batch on.
    const auto observers = m_outline->m_batchObservers;
    for (const auto& [token, block] : observers)
        block(batch);
}

void TLOutline::notifyChange(const TLOutlineChange& change) {
    // Only changes to the tree's shape raise the generation, so caches of the shape survive edits
    // to a row's values. It is raised before anyone is told, so an observer that compares
    // generations already sees the new one.
    if (change.kind == TLOutlineChange::Kind::ItemInserted || change.kind == TLOutlineChange::Kind::ItemRemoved ||
        change.kind == TLOutlineChange::Kind::ChildrenReordered)
        ++m_structureGeneration;
    // The copy keeps the loop valid when an observer changes the list. The contains test then
    // skips an observer that an earlier one removed and that may no longer exist; it compares the
    // pointer without following it. An observer added during the loop first hears the next change.
    const auto observers = m_observers;
    for (TLOutlineObserver* observer : observers)
        if (m_observers.contains(observer))
            observer->outlineDidChange(change);
    // Nothing is gathered while no block listens, so a block added in the middle of a scope gets
    // only the changes that follow.
    if (m_batchObservers.isEmpty())
        return;
    // The scope must be open before the change is appended, because its destructor does the
    // delivery. Outside any other scope the depth goes 0, 1, 0 and the change is delivered as a
    // batch of one; inside one it waits for the outer scope.
    ChangeBatch batch(this);
    m_pendingBatch << change;
}

// --- Structure

void TLOutline::registerSubtree(TLItem* item, bool inOutline) {
    // Brings a row and the rows below it into the registry and the count, or takes them out,
    // depending on inOutline.
    VSIdentifierRegistry& registry = identifierRegistry();
    auto visit = [&](TLItem* row) {
        // A row already in the wanted state is passed over, so a repeated call neither counts it
        // twice nor registers it again.
        if (row->m_inOutline == inOutline)
            return true;
        row->m_inOutline = inOutline;
        if (inOutline) {
            // A pasted or copied row whose identifier is taken gets a fresh one.
            if (!registry.registerObject(row)) {
                // The identifier is replaced before the second attempt. Without that attempt the
                // row would be in the tree and counted, yet itemForIdentifier could not find it.
                row->m_identifier = registry.makeUniqueIdentifier();
                registry.registerObject(row);
            }
            ++m_itemCount;
        } else {
            registry.unregisterObject(row);
            --m_itemCount;
        }
        return true;
    };
    if (item->hasChildren())
        item->apply(visit);
    else
        visit(item); // the common case, without the walk's set-up
}

VSIdentifierRegistry& TLOutline::identifierRegistry() const {
    return m_styleContext->identifierRegistry();
}

TLItem* TLOutline::itemForIdentifier(const QString& identifier) const {
    // The registry also holds named styles. The cast turns an identifier that belongs to something
    // other than a row into null.
    return dynamic_cast<TLItem*>(identifierRegistry().objectForIdentifier(identifier));
}

QList<TLItem*> TLOutline::itemsForIdentifiers(const QStringList& identifiers) const {
    QList<TLItem*> items;
    for (const QString& identifier : identifiers)
        if (TLItem* item = itemForIdentifier(identifier))
            items << item;
    return items;
}

QList<TLItem*> TLOutline::allItems() const {
    return m_root->descendents();
}

// Among siblings A, B, C, D, grouping D and B makes a new row at B's index 1 and moves B and D
// under it, which leaves A, group, C. Null rows, rows outside the outline and the root are left
// out; when nothing remains the result is null and nothing changes.
TLItem* TLOutline::groupItems(const QList<TLItem*>& items) {
    QList<TLItem*> tops;
    for (TLItem* item : TLItem::topItemsFromArray(items))
        if (item && item->isInOutline() && item != m_root.get())
            tops << item;
    if (tops.isEmpty())
        return nullptr;
    // Callers may pass rows in any order, such as the order of selection. The first row after
    // sorting decides both the parent and the place of the group, and the moved rows keep this
    // order.
    std::stable_sort(tops.begin(), tops.end(), [](TLItem* a, TLItem* b) { return a->rankPath() < b->rankPath(); });
    ChangeBatch batch(this);
    TLItem* parent = tops.first()->parent();
    TLItem* group = parent->makeChildAtIndex(parent->indexOfChild(tops.first()));
    group->moveExistingItems(tops, 0);
    return group;
}

void TLOutline::ungroupItems(const QList<TLItem*>& items) {
    // Batch observers get the moves and deletions for all the given rows together.
    ChangeBatch batch(this);
    for (TLItem* item : items) {
        // The root is skipped because it has no parent that could take its children.
        if (!item || !item->isInOutline() || item == m_root.get())
            continue;
        TLItem* parent = item->parent();
        // The children are listed first, since moving them changes the very list that
        // item->children() walks.
        QList<TLItem*> children;
        for (const auto& child : item->children())
            children << child.get();
        // The children must leave before the row is deleted, or they would go with it. With A, G,
        // B and x, y under G, the move to index 1 gives A, x, y, G, B, and deleting G leaves A, x,
        // y, B.
        parent->moveExistingItems(children, parent->indexOfChild(item));
        item->deleteFromParent();
    }
}

// --- Styles

std::shared_ptr<VSStyle> TLOutline::levelStyleForDepth(int depth) {
    if (depth < 1)
        return nullptr;
    // Missing levels are filled in from the top, so the list has no gaps and index i holds the
    // style for depth i + 1. With one style present, asking for depth 3 makes those for depths 2
    // and 3 and returns index 2.
    while (m_levelStyles.size() < depth) {
        auto style = VSStyle::create(m_styleContext, this);
        style->setCascadeStyles({m_baseStyle});
        m_levelStyles << style;
    }
    return m_levelStyles[depth - 1];
}

QList<std::shared_ptr<VSStyle>> TLOutline::cascadeStylesForItemAtDepth(int depth) {
    QList<std::shared_ptr<VSStyle>> cascade;
    // A depth below 1, such as the root's, is taken as 1, so it shares the style of the top rows.
    // The order is nearest first: the level's style comes before the base style.
    if (auto levelStyle = levelStyleForDepth(std::max(1, depth)))
        cascade << levelStyle;
    cascade << m_baseStyle;
    return cascade;
}

void TLOutline::importerMakeUntitledDocumentWithEditorState(TLEditorState* editorState) const {
    if (editorState)
        m_schema->assignDefaultColumnOrderingWithEditorState(editorState);
}

int TLOutline::depthForLevelStyle(const VSStyle* style) const {
    // Styles are compared by identity, so one with equal values does not match. Index 0 is depth
    // 1, which leaves 0 free to mean no level style.
    for (int i = 0; i < m_levelStyles.size(); ++i)
        if (m_levelStyles[i].get() == style)
            return i + 1;
    return 0;
}

QString TLOutline::selectionRelativeNameForStyle(const VSStyle* style) const {
    // Null is answered first, because it would otherwise match a column that has no style.
    if (!style)
        return {};
    if (style == m_baseStyle.get())
        return tlLocalized("Whole Document");
    if (const int depth = depthForLevelStyle(style); depth > 0)
        return tlLocalizedFormat("Level %d Rows", {depth});
    for (const TLColumn::Ptr& column : m_schema->columns())
        if (column->style().get() == style)
            return tlLocalizedFormat("%@ Column", {column->label()});
    return {};
}

std::shared_ptr<VSNamedStyle> TLOutline::basicNamedStyleNamed(const QString& name) const {
    return m_styleContext->namedStyleList().styleWithName(name);
}

kit::UndoManager* TLOutline::undoManagerForStyle(const VSStyle*) const {
    return m_undoManager;
}
// The answer is the same for any style: a read-only outline has read-only styles.
bool TLOutline::isStyleEditable(const VSStyle*) const {
    return m_isEditable;
}

// --- Editability, features, title

void TLOutline::postOutlineDidChange(const QString& operation, const QVariantMap& extra) {
    QVariantMap userInfo = extra;
    // The operation is inserted last, so it replaces an entry of the same key in extra.
    userInfo.insert(TLOutlineChangeOperationKey, operation);
    notificationCenter().post(TLOutlineDidChangeNotification, this, userInfo);
}

// Key observers are served by setAndAnnounce and notification listeners by the post, which also
// carries the new value. No undo is registered here.
void TLOutline::setIsEditable(bool editable) {
    setAndAnnounce(TLOutlineIsEditableBinding, m_isEditable, editable);
    postOutlineDidChange(TLOutlineChangeIsEditable, {{TLOutlineIsEditableUserInfoKey, editable}});
}

// Null selects the default feature set.
void TLOutline::setSupportedFeatures(const std::shared_ptr<TLOutlineSupportedFeatures>& features) {
    setAndAnnounce(QStringLiteral("supportedFeatures"), m_features,
                   features ? features : TLOutlineSupportedFeatures::tloutlineSupportedFeatures());
}

namespace {
// Shared by all outlines in the process and not owned. It has to be set before an outline is first
// asked for its scripting environment.
TLScriptingContextCreation* contextCreator = nullptr;
} // namespace

void TLOutline::setScriptingContextCreator(TLScriptingContextCreation* creator) {
    contextCreator = creator;
}

TLScriptingContextCreation* TLOutline::scriptingContextCreator() {
    return contextCreator;
}

// Works without an outline too, with an empty title. Otherwise the title is the one the outline
// has at the time of the call.
std::shared_ptr<VJSEnvironment> TLOutline::makeScriptingEnvironmentForOutline(TLOutline* outline) {
    if (!contextCreator)
        return nullptr;
    return std::make_shared<VJSEnvironment>(contextCreator->makeScriptingContextForOutline(outline),
                                            outline ? outline->outlineTitle() : QString());
}

VJSEnvironment* TLOutline::scriptingEnvironment() {
    // Without a creator the member stays null, so a later call tries again once one has been set.
    if (!m_scriptingEnvironment)
        m_scriptingEnvironment = makeScriptingEnvironmentForOutline(this);
    return m_scriptingEnvironment.get();
}

void TLOutline::updateSupportedFeaturesWithNewFileType(const QString& fileType) {
    setSupportedFeatures(TLOutlineSupportedFeatures::supportedFeaturesForFileType(fileType));
}

void TLOutline::noteSave() {
    if (m_saveIdentifierEnabled)
        m_previousSaveIdentifier = VFXMLCreateID();
}

void TLOutline::setOutlineTitle(const QString& title) {
    // The old title is copied before the member is overwritten. Undo runs through this setter, so
    // it announces the title again and registers the opposite step: after "A" becomes "B", undo
    // sets "A" and registers a return to "B".
    const QString old = m_title;
    setAndAnnounce(QStringLiteral("outlineTitle"), m_title, title);
    registerUndo(this, [this, old] { setOutlineTitle(old); });
    postOutlineDidChange(TLOutlineChangeTitle);
}

// --- Colours

void TLOutline::setColor(QColor& member, const QColor& color, const QString& key, const QString& notification,
                         void (TLOutline::*setter)(const QColor&)) {
    // Shared body of the colour setters. The public setter is passed in so that undo repeats its
    // key and notification as well as restoring the colour; an empty notification name posts
    // nothing.
    const QColor old = member;
    setAndAnnounce(key, member, color);
    registerUndo(this, [this, old, setter] { (this->*setter)(old); });
    if (!notification.isEmpty())
        notificationCenter().post(notification, this);
}

void TLOutline::setAlternateColor(const QColor& color) {
    setColor(m_alternateColor, color, QStringLiteral("alternateColor"), TLOutlineAlternateColorDidChangeNotification,
             &TLOutline::setAlternateColor);
}
void TLOutline::setHorizontalGridColor(const QColor& color) {
    setColor(m_horizontalGridColor, color, QStringLiteral("horizontalGridColor"),
             TLOutlineHorizontalGridColorDidChangeNotification, &TLOutline::setHorizontalGridColor);
}
void TLOutline::setVerticalGridColor(const QColor& color) {
    setColor(m_verticalGridColor, color, QStringLiteral("verticalGridColor"),
             TLOutlineVerticalGridColorDidChangeNotification, &TLOutline::setVerticalGridColor);
}
void TLOutline::setMarginColor(const QColor& color) {
    setColor(m_marginColor, color, QStringLiteral("marginColor"), TLOutlineMarginColorDidChangeNotification,
             &TLOutline::setMarginColor);
}
void TLOutline::setBackgroundColor(const QColor& color) {
    // No notification name is given, so this change is announced through its key alone.
    setColor(m_backgroundColor, color, QStringLiteral("backgroundColor"), {}, &TLOutline::setBackgroundColor);
}

void TLOutline::setAutothemingEnabled(bool enabled, bool inDarkMode) {
    // Both values must match for the call to do nothing. Going from (false, false) to (false,
    // true) still registers an undo and posts the notification.
    if (enabled == m_autothemingEnabled && inDarkMode == m_autothemingInDarkMode)
        return;
    const bool oldEnabled = m_autothemingEnabled;
    const bool oldDark = m_autothemingInDarkMode;
    // The dark setting is stored before the key is announced, so an observer that reacts to
    // "isAutothemingEnabled" reads the new pair and not a mix of old and new.
    m_autothemingInDarkMode = inDarkMode;
    setAndAnnounce(QStringLiteral("isAutothemingEnabled"), m_autothemingEnabled, enabled);
    registerUndo(this, [this, oldEnabled, oldDark] { setAutothemingEnabled(oldEnabled, oldDark); });
    notificationCenter().post(TLOutlineAutothemingDidChangeNotification, this);
}

namespace {
// Lightness l becomes 1 - l, while hue, saturation and alpha stay: 0.2 turns into 0.8, white into
// black, and 0.5 stays as it is. Apart from rounding, a second call gives the first colour back.
// An invalid colour has no lightness and is returned unchanged.
QColor withInvertedLightness(const QColor& color) {
    if (!color.isValid())
        return color;
    const QColor hsl = color.toHsl();
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), 1.0 - hsl.lightnessF(), hsl.alphaF());
}
} // namespace

void TLOutline::invertColors() {
    // Getter and setter are paired so that each colour changes through its own setter, with the
    // undo and announcements that brings.
    const std::pair<const QColor& (TLOutline::*)() const, void (TLOutline::*)(const QColor&)> colors[] = {
        {&TLOutline::alternateColor, &TLOutline::setAlternateColor},
        {&TLOutline::horizontalGridColor, &TLOutline::setHorizontalGridColor},
        {&TLOutline::verticalGridColor, &TLOutline::setVerticalGridColor},
        {&TLOutline::marginColor, &TLOutline::setMarginColor},
        {&TLOutline::backgroundColor, &TLOutline::setBackgroundColor},
    };
    // A colour that was not set is skipped and stays unset.
    for (const auto& [getter, setter] : colors)
        if (const QColor color = (this->*getter)(); color.isValid())
            (this->*setter)(withInvertedLightness(color));
    // Only values set on the base style itself are inverted, so a missing one does not turn into a
    // local value. A base style that opts out keeps its colours, while the outline's own colours
    // above are inverted regardless.
    if (m_baseStyle && !m_baseStyle->optsOutOfColorInversion())
        for (const VSStyleAttribute* attribute :
             {VSStyleAttribute::fontFillColor(), VSStyleAttribute::backgroundColor()})
            if (m_baseStyle->hasLocalValueForAttribute(attribute))
                m_baseStyle->setValue(
                    withInvertedLightness(m_baseStyle->localValueForAttribute(attribute).value<QColor>()), attribute,
                    true);
}

bool TLOutline::allowsIndependentAppearanceColors() const {
    return m_styleContext && m_styleContext->allowSettingIndependentAppearanceColors();
}

void TLOutline::setAllowsIndependentAppearanceColors(bool allow) {
    // Past this test the old value is exactly !allow, which is why the undo step needs no saved
    // copy.
    if (!m_styleContext || allow == allowsIndependentAppearanceColors())
        return;
    const QString key = QStringLiteral("allowsIndependentAppearanceColors");
    // The value lives in the style context and not in a member of the outline, so the change is
    // bracketed by hand instead of going through setAndAnnounce.
    willChange(key);
    m_styleContext->setAllowSettingIndependentAppearanceColors(allow);
    didChange(key);
    registerUndo(this, [this, allow] { setAllowsIndependentAppearanceColors(!allow); });
}

void TLOutline::toggleAllowIndependentColors() {
    setAllowsIndependentAppearanceColors(!allowsIndependentAppearanceColors());
}

QString TLOutline::localizedAllowAlternateColorCustomization() {
    return tlLocalized("Separate Light and Dark Colors");
}

// --- Filters

void TLOutline::addFilter(const TLOutlineFilter::Ptr& filter) {
    if (!filter)
        return;
    m_filters.insert(filter->identifier(), filter);
    notificationCenter().post(TLOutlineFiltersDidChangeNotification, this);
}

void TLOutline::removeFilter(const TLOutlineFilter::Ptr& filter) {
    // The filter must be the very object held under its identifier. One that has since been
    // replaced by another of the same identifier is ignored, so its replacement stays.
    if (!filter || m_filters.value(filter->identifier()) != filter)
        return;
    m_filters.remove(filter->identifier());
    notificationCenter().post(TLOutlineFiltersDidChangeNotification, this);
}

// --- Search and replace

int TLOutline::replaceAllOfPattern(const TLFindPattern& pattern, const QList<TLItem*>& items,
                                   const QList<TLColumn*>& columns,
                                   const std::pair<TLItem*, const TLColumn*>& ignoreCell) {
    // Each text cell is read as plain text, its matches are collected, and the replacements are
    // made in a rich text copy that is then stored through setValue. The result counts matches,
    // not cells.
    if (!pattern.isValid())
        return 0;
    const QRegularExpression expression = pattern.expression();
    ChangeBatch batch(this);
    int count = 0;
    for (TLItem* item : items) {
        for (TLColumn* column : columns) {
            if (!column || column->valueClass() != TLValueClass::TextStorage)
                continue;
            // Row and column must both match. The default pair holds null, which no column
            // reaching this line equals, so nothing is skipped.
            if (item == ignoreCell.first && column == ignoreCell.second)
                continue;
            const QVariant value = item->valueForColumn(column);
            // The match positions come from this plain text but are applied to the rich text
            // below, so the two must agree character for character.
            const QString text = TLColumnType::plainString(value);
            if (text.isEmpty())
                continue;
            // Matches first, then replacements from the end so earlier ranges stay valid.
            QList<QRegularExpressionMatch> matches;
            // Empty matches are dropped, as they would insert text where nothing was found. The
            // pattern a* on "bab" also matches the empty string at several places, but only the
            // "a" at position 1 counts.
            for (auto it = expression.globalMatch(text); it.hasNext();) {
                auto match = it.next();
                if (match.capturedLength() > 0)
                    matches << match;
            }
            // A cell without matches does not reach setValue, so it is not rewritten.
            if (matches.isEmpty())
                continue;
            // The replacement keeps the cell's rich text (styles of the surrounding characters).
            TLTextStoragePtr rich;
            // Stored rich text is copied, so the edits below do not touch the cell's current value
            // before setValue takes the new one. Plain values become new storage without styles.
            if (value.metaType() == QMetaType::fromType<TLTextStoragePtr>() && value.value<TLTextStoragePtr>())
                rich = value.value<TLTextStoragePtr>()->copy();
            else if (value.metaType() == QMetaType::fromType<kit::AttributedString>())
                rich = std::make_shared<TLTextStorage>(value.value<kit::AttributedString>(), nullptr);
            else
                rich = std::make_shared<TLTextStorage>(text, nullptr);
            // In "cat cat", with "horse" as the replacement, the matches start at 0 and 4. Going
            // from the front would push the second one to 6 and make its recorded position wrong.
            for (auto it = matches.crbegin(); it != matches.crend(); ++it) {
                // The replacement is expanded for each match on its own, because captured text can
                // differ from one match to the next.
                const QString replacement =
                    VFExpandReplacement(pattern.replaceString, *it, pattern.regularExpression);
                rich->replaceCharacters(kit::TextRange(int(it->capturedStart()), int(it->capturedLength())),
                                        replacement);
            }
            count += int(matches.size());
            item->setValue(QVariant::fromValue(rich), column);
        }
    }
    return count;
}

// --- Observable

QVariant TLOutline::valueForKey(const QString& key) const {
    if (key == TLOutlineIsEditableBinding)
        return m_isEditable;
    if (key == u"outlineTitle")
        return m_title;
    if (key == u"alternateColor")
        return m_alternateColor;
    if (key == u"horizontalGridColor")
        return m_horizontalGridColor;
    if (key == u"verticalGridColor")
        return m_verticalGridColor;
    if (key == u"marginColor")
        return m_marginColor;
    if (key == u"backgroundColor")
        return m_backgroundColor;
    if (key == u"isAutothemingEnabled")
        return m_autothemingEnabled;
    if (key == u"allowsIndependentAppearanceColors")
        return allowsIndependentAppearanceColors();
    // A QVariant remembers the exact type put into it, so the column is stored as kit::Observable*
    // and has to be read back as that type, not as TLColumn*.
    if (key == TLOutlineOutlineColumnBinding)
        return QVariant::fromValue(static_cast<kit::Observable*>(m_schema->outlineColumn()));
    return kit::Observable::valueForKey(key);
}

bool TLOutline::setValueForKey(const QString& key, const QVariant& value) {
    // Values go through the public setters, so a change by key has the same announcements,
    // notifications and undo as a direct call. A value that holds no colour arrives as an invalid
    // QColor, the unset state. False means the key is not settable here, which includes the
    // readable "isAutothemingEnabled", whose setter needs a second value, and the outline column.
    if (key == TLOutlineIsEditableBinding)
        setIsEditable(value.toBool());
    else if (key == u"outlineTitle")
        setOutlineTitle(value.toString());
    else if (key == u"alternateColor")
        setAlternateColor(value.value<QColor>());
    else if (key == u"horizontalGridColor")
        setHorizontalGridColor(value.value<QColor>());
    else if (key == u"verticalGridColor")
        setVerticalGridColor(value.value<QColor>());
    else if (key == u"marginColor")
        setMarginColor(value.value<QColor>());
    else if (key == u"backgroundColor")
        setBackgroundColor(value.value<QColor>());
    else if (key == u"allowsIndependentAppearanceColors")
        setAllowsIndependentAppearanceColors(value.toBool());
    else
        return false;
    return true;
}

