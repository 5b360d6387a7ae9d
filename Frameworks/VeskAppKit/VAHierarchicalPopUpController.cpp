/*
 * Builds a button's menu from a tree of entries and tracks the selected value. A triggered menu
 * item goes to chooseValue, which selects the value, puts it first in the stored recents, rebuilds
 * the menu and then calls the action. Selection, titles and recents all look values up in the
 * current structure, so a value without an entry there is neither selectable nor listed as recent.
 * The encoding tree is built separately and has to be passed to setMenuStructure.
 */
#include "Frameworks/VeskAppKit/VAHierarchicalPopUpController.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Text/TextEncoding.h"

#include <QMenu>
#include <QPushButton>

#include <algorithm>

namespace {

// Searches depth first and answers the first match. An entry with children is a submenu, so its
// own value is never compared, and an invalid value matches nothing. The pointer leads into the
// given vector and is good only until that vector changes.
const VAHierarchicalMenuEntry* findEntry(const std::vector<VAHierarchicalMenuEntry>& entries, const QVariant& value) {
    for (const VAHierarchicalMenuEntry& entry : entries) {
        if (entry.children.empty() && entry.value.isValid() && entry.value == value)
            return &entry;
        if (const VAHierarchicalMenuEntry* found = findEntry(entry.children, value))
            return found;
    }
    return nullptr;
}

// Apart from Unicode, which is asked first, the family follows from the identifier's range: 0x0201
// & 0xFF00 is 0x0200, so ISO; 0x0501 gives 0x0500, so Windows; 0x0007 is below 0x100, so Mac.
QString familyOfEncoding(const kit::TextEncoding& encoding) {
    const uint32_t identifier = encoding.identifier();
    if (encoding.isUnicode())
        return QStringLiteral("Unicode");
    if (identifier < 0x100)
        return QStringLiteral("Mac");
    if ((identifier & 0xFF00) == 0x0200)
        return QStringLiteral("ISO");
    if ((identifier & 0xFF00) == 0x0400)
        return QStringLiteral("DOS");
    if ((identifier & 0xFF00) == 0x0500)
        return QStringLiteral("Windows");
    return QStringLiteral("Other");
}

} // namespace

VAHierarchicalPopUpController::VAHierarchicalPopUpController(QPushButton* button, QObject* parent)
    : QObject(parent)
    , m_button(button) {
    m_menu = new QMenu(button);
    button->setMenu(m_menu);
}

std::vector<VAHierarchicalMenuEntry> VAHierarchicalPopUpController::buildEncodingPopupMenuStructure() {
    const QStringList families = {QStringLiteral("Unicode"), QStringLiteral("ISO"), QStringLiteral("Windows"),
                                  QStringLiteral("DOS"),     QStringLiteral("Mac"), QStringLiteral("Other")};
    std::vector<VAHierarchicalMenuEntry> structure;
    for (const QString& family : families) {
        // The untranslated family name is what familyOfEncoding answers, so the comparison below
        // uses it and only the title is localized.
        VAHierarchicalMenuEntry group{kit::localized(family), {}, {}};
        for (const kit::TextEncoding& encoding : kit::TextEncoding::availableEncodings())
            if (familyOfEncoding(encoding) == family)
                group.children.push_back({encoding.localizedName(), QVariant::fromValue(encoding.identifier()), {}});
        std::sort(group.children.begin(), group.children.end(),
                  [](const VAHierarchicalMenuEntry& a, const VAHierarchicalMenuEntry& b) {
                      return a.title.localeAwareCompare(b.title) < 0;
                  });
        // A family without encodings would have no children and so turn into a plain choice in
        // fill().
        if (!group.children.empty())
            structure.push_back(std::move(group));
    }
    return structure;
}

void VAHierarchicalPopUpController::setMenuStructure(std::vector<VAHierarchicalMenuEntry> structure) {
    m_structure = std::move(structure);
    rebuildMenu();
}

void VAHierarchicalPopUpController::setRecentSelectionsSection(const QString& defaultsKey, int maxCount,
                                                               const QString& heading) {
    m_recentsKey = defaultsKey;
    m_recentsMax = maxCount;
    m_recentsHeading = heading;
    rebuildMenu();
}

const VAHierarchicalMenuEntry* VAHierarchicalPopUpController::entryForValue(const QVariant& value) const {
    return findEntry(m_structure, value);
}

QString VAHierarchicalPopUpController::titleOfSelectedItem() const {
    const VAHierarchicalMenuEntry* entry = entryForValue(m_selected);
    return entry ? entry->title : QString();
}

// Changes the selection and the button text only; recents and the action belong to chooseValue.
bool VAHierarchicalPopUpController::selectValue(const QVariant& value) {
    if (!entryForValue(value))
        return false;
    m_selected = value;
    if (m_button)
        m_button->setText(titleOfSelectedItem());
    return true;
}

QList<QVariant> VAHierarchicalPopUpController::recentValues() const {
    QList<QVariant> values;
    if (m_recentsKey.isEmpty())
        return values;
    const QVariant stored = kit::UserDefaults::standard().value(m_recentsKey);
    if (stored.typeId() != QMetaType::QVariantList && stored.typeId() != QMetaType::QStringList)
        return values;
    // Stored values are read as numbers and turned back into uint32_t, the type the encoding menu
    // uses. Those that are not numbers, have no entry in the current menu or repeat an earlier one
    // are skipped, and the stored order is kept.
    for (const QVariant& value : stored.toList()) {
        bool ok = false;
        const uint identifier = value.toUInt(&ok);
        const QVariant candidate = QVariant::fromValue(uint32_t(identifier));
        if (ok && entryForValue(candidate) && !values.contains(candidate))
            values.append(candidate);
        if (values.size() == m_recentsMax)
            break;
    }
    return values;
}

void VAHierarchicalPopUpController::chooseValue(const QVariant& value) {
    if (!selectValue(value))
        return;
    if (!m_recentsKey.isEmpty() && m_recentsMax > 0) {
        // With at most 3 recents and 4, 5, 6 stored, choosing 5 gives 5, 4, 6, while choosing 7
        // gives 7, 4, 5 and drops 6. Values that recentValues filtered out are also gone from the
        // defaults after this.
        QList<QVariant> recents = recentValues();
        recents.removeAll(value);
        recents.prepend(value);
        while (recents.size() > m_recentsMax)
            recents.removeLast();
        QVariantList stored;
        for (const QVariant& recent : recents)
            stored.append(recent.toUInt());
        kit::UserDefaults::standard().setValue(m_recentsKey, stored);
        rebuildMenu();
    }
    // Runs last, so the action already sees the new selection and recents.
    if (m_action)
        m_action(*this);
}

void VAHierarchicalPopUpController::fill(QMenu* menu, const std::vector<VAHierarchicalMenuEntry>& entries) {
    for (const VAHierarchicalMenuEntry& entry : entries) {
        if (!entry.children.empty()) {
            fill(menu->addMenu(entry.title), entry.children);
            continue;
        }
        QAction* action = menu->addAction(entry.title);
        // The lambda holds its own copy of the value, so it does not depend on the entry staying
        // in the structure.
        const QVariant value = entry.value;
        connect(action, &QAction::triggered, this, [this, value] { chooseValue(value); });
    }
}

void VAHierarchicalPopUpController::rebuildMenu() {
    m_menu->clear();
    const QList<QVariant> recents = recentValues();
    if (!recents.isEmpty()) {
        if (!m_recentsHeading.isEmpty())
            m_menu->addSection(m_recentsHeading);
        for (const QVariant& value : recents) {
            // The entry is there without a check, because recentValues answers only values found
            // in the current structure.
            QAction* action = m_menu->addAction(entryForValue(value)->title);
            connect(action, &QAction::triggered, this, [this, value] { chooseValue(value); });
        }
        m_menu->addSeparator();
    }
    fill(m_menu, m_structure);
}
