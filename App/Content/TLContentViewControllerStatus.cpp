// The status line of the content pane: the row, word and character counts, refreshed a moment after the tree
// controller's counters change, and the status bar commands.

#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItemSet.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/SceneRegistry.h"
#include "Platform/Kit/StackView.h"
#include "Platform/Kit/TextField.h"

#include <QFontDatabase>
#include <QLocale>

#include <chrono>

namespace {

// Names the delayed update. Scheduling and cancelling must pass the same object, key and empty
// argument, or a direct update would leave the scheduled one waiting.
const QString UpdateStatusTextFieldKey = QStringLiteral("_updateStatusTextField");
constexpr kit::Interval StatusUpdateDelay{0.2};

// The counts are grouped by the current locale ("1,234" or "1.234").
QString formattedCount(quint64 count) {
    return QLocale().toString(qulonglong(count));
}

// The small system font; its figures keep their width as the counts change.
const QFont& statusFont() {
    // Built on the first call and kept for the life of the program, so a later change of the
    // system font is not picked up.
    static const QFont font = [] {
        QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        // Scales the system font by 11/13: 13 points become 11, and 10 become about 8.5. Qt
        // reports -1 as the point size of a font set in pixels, in which case 11 is used.
        const double size = f.pointSizeF() > 0 ? f.pointSizeF() * 11.0 / 13.0 : 11.0;
        f.setPointSizeF(size);
        f.setWeight(QFont::Normal);
        f.setStyleHint(QFont::SansSerif);
        return f;
    }();
    return font;
}

// Makes a text field that behaves as a label: no editing, no bezel, no background and no keyboard
// focus. It is made without a parent, so the caller has to place it in a view that takes it over.
kit::TextField* makeCountField(const QString& name) {
    auto* field = new kit::TextField;
    field->setObjectName(name);
    field->setEditable(false);
    field->setBezeled(false);
    field->setFocusPolicy(Qt::NoFocus);
    field->setAlignment(Qt::AlignCenter);
    field->setFont(statusFont());
    field->setDrawsBackground(false);
    return field;
}

} // namespace

QString TLContentViewController::statusStackViewSceneName() {
    return QStringLiteral("StatusStackView");
}

// Registers the scene once; later calls find it by name and return. The builder runs when the
// scene is instantiated, so the fields belong to that instance and not to the registration.
void TLContentViewController::registerStatusStackViewScene() {
    kit::SceneRegistry& registry = kit::SceneRegistry::shared();
    if (registry.hasScene(statusStackViewSceneName()))
        return;
    // The root is a kit::StackView* that the owner takes (or the caller deletes when there is no owner).
    registry.registerScene(statusStackViewSceneName(), [](const kit::SceneContext& context) -> std::any {
        auto* stack = new kit::StackView(Qt::Horizontal);
        stack->setSpacing(6);
        kit::TextField* rows = makeCountField(QStringLiteral("rowCountTextField"));
        kit::TextField* words = makeCountField(QStringLiteral("wordCountTextField"));
        kit::TextField* characters = makeCountField(QStringLiteral("characterCountTextField"));
        // The order here is the order on screen: rows, words, characters. The word and character
        // texts start with a bullet that separates them from the field before, so the row count
        // has to stay first.
        stack->addArrangedSubview(rows);
        stack->addArrangedSubview(words);
        stack->addArrangedSubview(characters);
        // With an owner of another type, or none, the outlets are not connected. The argument
        // order is words, characters, rows, unlike the order on screen; the three share one type,
        // so the compiler would not notice a swap.
        if (auto* owner = context.ownerAs<TLContentViewController>())
            owner->setStatusStackViewOutlets(stack, words, characters, rows);
        // The std::any holds exactly a kit::StackView pointer, and std::any_cast has to name that
        // same type to get it back.
        return stack;
    });
}

void TLContentViewController::setStatusStackViewOutlets(kit::StackView* stackView, kit::TextField* wordCount,
                                                        kit::TextField* characterCount, kit::TextField* rowCount) {
    m_statusStackView = stackView;
    m_wordCountTextField = wordCount;
    m_characterCountTextField = characterCount;
    m_rowCountTextField = rowCount;
}

// The paddings are read back from the stack view's insets, where updateStatusMargins puts the
// outline's margins, so no second copy is kept. Without a stack view they are 0.
double TLContentViewController::statusLeftPadding() const {
    return m_statusStackView ? m_statusStackView->edgeInsets().left() : 0;
}

double TLContentViewController::statusRightPadding() const {
    return m_statusStackView ? m_statusStackView->edgeInsets().right() : 0;
}

// --- Counts

void TLContentViewController::_queueUpdateStatusTextField() {
    // Requests made while an update is waiting are dropped rather than postponing it: changes at
    // 0, 0.05 and 0.15 seconds lead to one update at about 0.2. The second flag covers the reading
    // of the counters, so a change announced during that reading does not schedule another update.
    if (m_queuedStatusUpdate || m_updatingStatus)
        return;
    kit::performAfterDelay(static_cast<const QObject*>(this), UpdateStatusTextFieldKey, QVariant(), StatusUpdateDelay,
                           [this](const QVariant&) { _updateStatusTextField(); });
    m_queuedStatusUpdate = true;
}

// Serves both as the delayed call and as an immediate refresh. In either case the queued flag is
// cleared first, so a change that comes later can schedule a new update.
void TLContentViewController::_updateStatusTextField() {
    if (m_queuedStatusUpdate) {
        // A direct call takes the place of the scheduled one.
        m_queuedStatusUpdate = false;
        kit::cancelPerforms(static_cast<const QObject*>(this), UpdateStatusTextFieldKey, QVariant());
    }
    // Marks just the reading of the counters; see the test in _queueUpdateStatusTextField. The
    // flag must be lowered again straight after, or no later change would be scheduled.
    m_updatingStatus = true;
    const TLItemTreeCounters counters = m_treeController ? m_treeController->itemTreeCounters() : TLItemTreeCounters{};
    m_updatingStatus = false;

    // One of a thing reads in the singular ("1 row"), as the plural rules of the language would have it.
    const auto counted = [](const char* one, const char* many, auto count) {
        // The chosen English text is the key for the translation, and the grouped number fills its
        // placeholder. 1 gives "1 row", while 0 and 1234 take the plural key.
        return kit::localizedFormat(QString::fromUtf8(count == 1 ? one : many), {formattedCount(count)});
    };
    const QString words = counted("• %@ word", "• %@ words", counters.words);
    const QString characters = counted("• %@ character", "• %@ characters", counters.characters);
    const QString rows = counted("%@ row", "%@ rows", counters.rows);
    for (const auto& [field, text] :
         {std::pair{m_wordCountTextField.data(), words}, std::pair{m_characterCountTextField.data(), characters},
          std::pair{m_rowCountTextField.data(), rows}}) {
        // The outlets are tested one by one, since the fields exist only once the status scene has
        // been built and connected.
        if (field) {
            // The font is set before measuring, because the width below comes from the field's own
            // font metrics. A text 40 wide with a left margin of 2 gives 40 + 4 + 6 = 50.
            field->setFont(statusFont());
            field->setStringValue(text);
            // The line is centred as a whole, so each field is as wide as its text.
            field->setFixedWidth(field->fontMetrics().horizontalAdvance(text) + 2 * field->textMargins().left() + 6);
        }
    }
}

// Acts on the editor state of this pane's own window and ignores notifications from others.
// Senders are compared by address, so the notification must carry that very object. The refresh is
// immediate instead of waiting for the delay.
void TLContentViewController::_focusItemIDsDidChange(const kit::Notification& notification) {
    TLWindowController* windowController = m_parentWindowController.data();
    if (windowController && notification.object() == static_cast<const void*>(windowController->editorState()))
        _updateStatusTextField();
}

// The same filter by address, here for the focus set that belongs to the current tree controller.
void TLContentViewController::_itemSetDidUnfocus(const kit::Notification& notification) {
    if (m_treeController && notification.object() == static_cast<const void*>(&m_treeController->focusItemSet()))
        _updateStatusTextField();
}

void TLContentViewController::updateStatusMargins() {
    if (!m_statusStackView || !m_outlineView)
        return;
    // Starts from the present insets so that top and bottom are kept. The outline's margins lose
    // their fraction on the way: 12.7 becomes 12.
    QMargins insets = m_statusStackView->edgeInsets();
    insets.setLeft(int(unsigned(m_outlineView->leftMarginWidth())));
    insets.setRight(int(unsigned(m_outlineView->rightMarginWidth())));
    m_statusStackView->setEdgeInsets(insets);
}

// --- Commands

void TLContentViewController::toggleCountsBar(QObject*) {
    setShowingCountsBar(!showingCountsBar());
}

bool TLContentViewController::validateToggleCountsBarMenuItem(kit::MenuItem& item) {
    item.setTitle(
        kit::localized(showingCountsBar() ? QStringLiteral("Hide Status Bar") : QStringLiteral("Show Status Bar")));
    return true;
}

// Visibility is kept in the editor state per schema, so the base schema is passed both for reading
// and for writing the opposite value.
void TLContentViewController::toggleStatusCheckboxes(QObject*) {
    TLOutline* outline = m_treeController ? m_treeController->outline() : nullptr;
    if (!m_editorState || !outline)
        return;
    const TLSchema* schema = outline->baseSchema();
    m_editorState->setStatusColumnVisible(!m_editorState->isStatusColumnVisibleInSchema(schema), schema);
}

// Without an editor state or outline the title falls back to "Show Status Checkboxes". The command
// is enabled by whether the outline's structure may change, a different test from the content test
// used for sorting.
bool TLContentViewController::validateToggleStatusCheckboxesMenuItem(kit::MenuItem& item) {
    TLOutline* outline = m_treeController ? m_treeController->outline() : nullptr;
    const bool visible =
        m_editorState && outline && m_editorState->isStatusColumnVisibleInSchema(outline->baseSchema());
    item.setTitle(
        kit::localized(visible ? QStringLiteral("Hide Status Checkboxes") : QStringLiteral("Show Status Checkboxes")));
    return m_outlineView && m_outlineView->canChangeOutlineStructure();
}

void TLContentViewController::showFullRowText(QObject*) {
    if (m_editorState)
        m_editorState->setFoldedEditingEnabled(false);
}

// This item and the one for foldRowText show one setting from its two sides, so exactly one of
// them is checked. Without an editor state, full text counts as the one in force.
bool TLContentViewController::validateShowFullRowTextMenuItem(kit::MenuItem& item) {
    const bool folded = m_editorState && m_editorState->foldedEditingEnabled();
    item.setState(folded ? kit::ControlState::Off : kit::ControlState::On);
    return true;
}

void TLContentViewController::foldRowText(QObject*) {
    if (m_editorState)
        m_editorState->setFoldedEditingEnabled(true);
}

bool TLContentViewController::validateFoldRowTextMenuItem(kit::MenuItem& item) {
    const bool folded = m_editorState && m_editorState->foldedEditingEnabled();
    item.setState(folded ? kit::ControlState::On : kit::ControlState::Off);
    return true;
}

// Ties an action name to a method and, when one is given, to a validator. The validator goes under
// a name derived from the action for menu items; passing null for it registers the action alone.
void TLContentViewController::addMenuCommand(const QString& action, void (TLContentViewController::*perform)(QObject*),
                                             bool (TLContentViewController::*validate)(kit::MenuItem&)) {
    addAction(action, [this, perform](QObject* sender) { (this->*perform)(sender); });
    if (!validate)
        return;
    addValidator(derivedValidatorName(action, kit::UserInterfaceItem::Kind::MenuItem),
                 [this, validate](kit::UserInterfaceItem& item) {
                     auto* menuItem = dynamic_cast<kit::MenuItem*>(&item);
                     // An item that is not a menu item counts as valid, since the validators here
                     // set titles and check marks that belong to menu items.
                     return menuItem ? (this->*validate)(*menuItem) : true;
                 });
}

// Registers the status and row text commands; the sorting commands and the copy link command are
// added by registerSortingActions.
void TLContentViewController::registerActions() {
    addMenuCommand(QStringLiteral("toggleCountsBar:"), &TLContentViewController::toggleCountsBar,
                   &TLContentViewController::validateToggleCountsBarMenuItem);
    addMenuCommand(QStringLiteral("toggleStatusCheckboxes:"), &TLContentViewController::toggleStatusCheckboxes,
                   &TLContentViewController::validateToggleStatusCheckboxesMenuItem);
    addMenuCommand(QStringLiteral("showFullRowText:"), &TLContentViewController::showFullRowText,
                   &TLContentViewController::validateShowFullRowTextMenuItem);
    addMenuCommand(QStringLiteral("foldRowText:"), &TLContentViewController::foldRowText,
                   &TLContentViewController::validateFoldRowTextMenuItem);
}
