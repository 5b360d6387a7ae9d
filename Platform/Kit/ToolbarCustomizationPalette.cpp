/*
 * Shows a dialog in which the user adds, removes and orders a toolbar's items and picks its
 * display and size modes. Each change goes straight to the Toolbar, so there is nothing to confirm
 * or cancel. The toolbar answers item edits with itemsChanged, which rebuilds the right-hand list;
 * the handlers then only set the selection. A registry keyed by toolbar keeps one palette open per
 * toolbar, and closing the dialog clears both the registry entry and the toolbar's running flag.
 */
#include "Platform/Kit/ToolbarCustomizationPalette.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/Toolbar.h"
#include "Platform/Kit/ToolbarDelegate.h"
#include "Platform/Kit/ToolbarItem.h"
#include "Platform/Kit/Window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace kit {

namespace {

// Guarded pointers, so a palette destroyed without finishing reads as null instead of dangling.
QHash<const Toolbar*, QPointer<ToolbarCustomizationPalette>>& openPalettes() {
    static QHash<const Toolbar*, QPointer<ToolbarCustomizationPalette>> palettes;
    return palettes;
}

// Holds the identifier behind each entry, since the shown label is localized and may not be
// unique.
const int IdentifierRole = Qt::UserRole + 1;

// The name the palette shows for an identifier: the spaces by kind, others by the item the delegate makes.
QListWidgetItem* paletteEntry(Toolbar& toolbar, const QString& identifier, ToolbarItem* existing) {
    QString label;
    QIcon icon;
    if (identifier == ToolbarFlexibleSpaceItemIdentifier) {
        label = localized(QStringLiteral("Flexible Space"));
    } else if (identifier == ToolbarSpaceItemIdentifier) {
        label = localized(QStringLiteral("Space"));
    } else {
        // Owns an item made only to read its label and image, and deletes it at the end of this
        // block. An existing item stays with the toolbar. Passing false tells the delegate that
        // the item will not be inserted.
        std::unique_ptr<ToolbarItem> made;
        ToolbarItem* item = existing;
        if (!item && toolbar.delegate()) {
            made.reset(toolbar.delegate()->itemForItemIdentifier(toolbar, identifier, false));
            item = made.get();
        }
        // Happens only without an existing item, when there is no delegate or it makes nothing for
        // the identifier.
        if (!item)
            return nullptr;
        label = item->paletteLabel().isEmpty() ? identifier : item->paletteLabel();
        if (!item->image().isNull())
            icon = QIcon(QPixmap::fromImage(item->image()));
    }
    // The entry has no list yet; the caller must add it to one, which then owns it.
    auto* entry = new QListWidgetItem(icon, label);
    entry->setData(IdentifierRole, identifier);
    return entry;
}

} // namespace

// Raises the palette already open for this toolbar or creates one. The returned pointer is valid
// only until the dialog closes, because the dialog deletes itself then.
ToolbarCustomizationPalette* ToolbarCustomizationPalette::run(Toolbar& toolbar) {
    if (ToolbarCustomizationPalette* open = paletteForToolbar(toolbar)) {
        open->raise();
        return open;
    }
    auto* palette = new ToolbarCustomizationPalette(toolbar);
    openPalettes().insert(&toolbar, palette);
    toolbar.setCustomizationPaletteIsRunning(true);
    palette->show();
    return palette;
}

ToolbarCustomizationPalette* ToolbarCustomizationPalette::paletteForToolbar(const Toolbar& toolbar) {
    return openPalettes().value(&toolbar).data();
}

// Fills the controls from the toolbar before connecting them, so that setting their first values
// does not write back to the toolbar.
ToolbarCustomizationPalette::ToolbarCustomizationPalette(Toolbar& toolbar)
    : QDialog(toolbar.window())
    , m_toolbar(&toolbar) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(localized(QStringLiteral("Customize Toolbar")));

    m_allowed = new QListWidget(this);
    m_current = new QListWidget(this);
    m_add = new QPushButton(localized(QStringLiteral("Add")), this);
    m_remove = new QPushButton(localized(QStringLiteral("Remove")), this);
    m_up = new QPushButton(localized(QStringLiteral("Move Up")), this);
    m_down = new QPushButton(localized(QStringLiteral("Move Down")), this);
    m_displayMode = new QComboBox(this);
    m_displayMode->addItem(localized(QStringLiteral("Icon and Text")), int(Toolbar::DisplayMode::IconAndLabel));
    m_displayMode->addItem(localized(QStringLiteral("Icon Only")), int(Toolbar::DisplayMode::IconOnly));
    m_displayMode->addItem(localized(QStringLiteral("Text Only")), int(Toolbar::DisplayMode::LabelOnly));
    // The combo box has no entry for Default, and findData would return -1 for it. Toolbar draws
    // Default like IconAndLabel, so that entry stands for both.
    const Toolbar::DisplayMode mode = toolbar.displayMode() == Toolbar::DisplayMode::Default
                                          ? Toolbar::DisplayMode::IconAndLabel
                                          : toolbar.displayMode();
    m_displayMode->setCurrentIndex(m_displayMode->findData(int(mode)));
    m_smallSize = new QCheckBox(localized(QStringLiteral("Use small size")), this);
    m_smallSize->setChecked(toolbar.sizeMode() == Toolbar::SizeMode::Small);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(localized(QStringLiteral("Done")));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(localized(QStringLiteral("Available items:")), this), 0, 0);
    grid->addWidget(new QLabel(localized(QStringLiteral("Toolbar items:")), this), 0, 2);
    grid->addWidget(m_allowed, 1, 0);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    for (QPushButton* button : {m_add, m_remove, m_up, m_down})
        middle->addWidget(button);
    middle->addStretch();
    grid->addLayout(middle, 1, 1);
    grid->addWidget(m_current, 1, 2);
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(new QLabel(localized(QStringLiteral("Show:")), this));
    modeRow->addWidget(m_displayMode);
    modeRow->addWidget(m_smallSize);
    modeRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(modeRow);
    layout->addWidget(buttons);

    if (ToolbarDelegate* delegate = toolbar.delegate()) {
        // This list is built once and keeps its contents while the dialog is open. Identifiers for
        // which no item can be made are left out.
        for (const QString& identifier : delegate->allowedItemIdentifiers(toolbar))
            if (QListWidgetItem* entry = paletteEntry(toolbar, identifier, nullptr))
                m_allowed->addItem(entry);
    }
    reloadCurrent();

    connect(m_add, &QPushButton::clicked, this, &ToolbarCustomizationPalette::addSelectedItem);
    connect(m_allowed, &QListWidget::itemDoubleClicked, this, &ToolbarCustomizationPalette::addSelectedItem);
    connect(m_remove, &QPushButton::clicked, this, &ToolbarCustomizationPalette::removeSelectedItem);
    connect(m_up, &QPushButton::clicked, this, [this] { moveSelectedItem(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveSelectedItem(1); });
    connect(m_allowed, &QListWidget::currentRowChanged, this, &ToolbarCustomizationPalette::updateButtons);
    connect(m_current, &QListWidget::currentRowChanged, this, &ToolbarCustomizationPalette::updateButtons);
    connect(m_displayMode, &QComboBox::currentIndexChanged, this, [this] {
        if (m_toolbar)
            m_toolbar->setDisplayMode(static_cast<Toolbar::DisplayMode>(m_displayMode->currentData().toInt()));
    });
    connect(m_smallSize, &QCheckBox::toggled, this, [this](bool small) {
        // Clearing the box gives Regular, not Default, though both draw icons at the same size.
        if (m_toolbar)
            m_toolbar->setSizeMode(small ? Toolbar::SizeMode::Small : Toolbar::SizeMode::Regular);
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    // Also catches changes made outside the palette, such as a new configuration being applied.
    connect(&toolbar, &Toolbar::itemsChanged, this, &ToolbarCustomizationPalette::reloadCurrent);
    connect(&toolbar, &QObject::destroyed, this, &QDialog::close);
    // The address is captured as a key and not dereferenced, so the entry can be removed even when
    // the toolbar has just been destroyed. Without this step the running flag would stay set and
    // runCustomizationPalette would refuse to open again.
    connect(this, &QDialog::finished, this, [this, key = &toolbar] {
        openPalettes().remove(key);
        if (m_toolbar)
            m_toolbar->setCustomizationPaletteIsRunning(false);
    });
    updateButtons();
}

// Rebuilds the right-hand list with one row per toolbar item. An existing item yields an entry in
// every case, so row numbers equal toolbar indexes; the edit handlers depend on that.
void ToolbarCustomizationPalette::reloadCurrent() {
    if (!m_toolbar)
        return;
    const int row = m_current->currentRow();
    m_current->clear();
    for (ToolbarItem* item : m_toolbar->items())
        if (QListWidgetItem* entry = paletteEntry(*m_toolbar, item->itemIdentifier(), item))
            m_current->addItem(entry);
    // Keeps the row, not the item: with row 2 of three selected, removing the last item selects
    // row 1. An empty list, or no earlier selection, gives -1, which selects nothing.
    m_current->setCurrentRow(qMin(row, m_current->count() - 1));
    // Called directly because the count can change while the current row stays the same, and then
    // no signal would refresh Move Down.
    updateButtons();
}

void ToolbarCustomizationPalette::updateButtons() {
    const int row = m_current->currentRow();
    m_add->setEnabled(m_allowed->currentRow() >= 0);
    m_remove->setEnabled(row >= 0);
    // The first row cannot move up and the last cannot move down; with a single item both buttons
    // are off.
    m_up->setEnabled(row > 0);
    m_down->setEnabled(row >= 0 && row < m_current->count() - 1);
}

void ToolbarCustomizationPalette::addSelectedItem() {
    QListWidgetItem* chosen = m_allowed->currentItem();
    if (!m_toolbar || !chosen)
        return;
    const QString identifier = chosen->data(IdentifierRole).toString();
    const bool repeatable =
        identifier == ToolbarFlexibleSpaceItemIdentifier || identifier == ToolbarSpaceItemIdentifier;
    // An item shows once; the spaces as often as the user likes.
    if (!repeatable && m_toolbar->indexOfItemWithIdentifier(identifier) >= 0)
        return;
    // Inserts after the selected toolbar item, or at the end when none is selected: with row 1
    // selected the new item goes to index 2.
    const int at = m_current->currentRow() >= 0 ? m_current->currentRow() + 1 : int(m_toolbar->items().size());
    m_toolbar->insertItemWithItemIdentifier(identifier, at);
    // The list has already been rebuilt during the insert, with the old row selected. Moving on to
    // the new item makes repeated adds line up one after another.
    m_current->setCurrentRow(qMin(at, m_current->count() - 1));
}

void ToolbarCustomizationPalette::removeSelectedItem() {
    const int row = m_current->currentRow();
    // The reload that follows keeps the row, so the next item becomes selected and repeated clicks
    // remove successive items.
    if (m_toolbar && row >= 0)
        m_toolbar->removeItemAtIndex(row);
}

// The delta is -1 for up and 1 for down. The bounds are checked here as well as in moveItem, so
// the selection stays put when no move is possible.
void ToolbarCustomizationPalette::moveSelectedItem(int delta) {
    const int row = m_current->currentRow();
    if (!m_toolbar || row < 0 || row + delta < 0 || row + delta >= m_current->count())
        return;
    m_toolbar->moveItem(row, row + delta);
    // The reload kept the old row, which now holds the neighbour. Moving item 2 up calls
    // moveItem(2, 1), and selecting row 1 lets the selection follow the item.
    m_current->setCurrentRow(row + delta);
}

} // namespace kit
