/*
 * Builds the metadata section and moves values between its controls and the book. registerClass
 * supplies the scene, whose controls awakeFromNib then connects; text fields and file controls
 * follow key paths, while the string list is copied into m_stringList and shown row by row. Edits
 * to that list go through its entries or setStringList to stringListChanged, which writes it under
 * m_stringListKey. redisplay runs the other way, reading the stored list and rebuilding the rows.
 * m_redisplaying separates changes made by the code from the user's, so filling the table is not
 * taken for an edit.
 */
#include "App/Inspectors/TLDocumentMetadataInspector.h"

#include "App/Inspectors/TLInspectorView.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/VeskAppKit/VALabelField.h"
#include "Frameworks/VeskFoundation/VFDocumentEncryptionSettings.h"
#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"
#include "Frameworks/VeskInspector/VIInspectorClassRegistry.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/Button.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/PopUpButton.h"
#include "Platform/Kit/SceneRegistry.h"
#include "Platform/Kit/TextField.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The "Localizable" table's text for the key, else the English text.
QString localizedOr(const QString& key, const QString& english) {
    // The lookup gives back the key itself when the table has no text for it, which is how a miss
    // is detected. For "label.FileSize" without an entry, the result is the localized form of
    // "File Size:".
    const QString text = kit::localized(key, QStringLiteral("Localizable"));
    return text == key ? kit::localized(english) : text;
}
} // namespace

TLDocumentMetadataInspector::TLDocumentMetadataInspector(const QVariantMap& dictionary, VIInspectorRegistry* registry)
    : TLDocumentMetadataInspectorBase(dictionary, registry) {
    m_stringListKey = TLBookMetadataAuthorsKey;
}

TLDocumentMetadataInspector::~TLDocumentMetadataInspector() {
    // The bindings observe this object and read it through valueForKey, so they are released
    // before the members and the base class those reads depend on are destroyed.
    m_fileBindings.clear();
}

void TLDocumentMetadataInspector::registerClass() {
    static const bool registered = [] {
        VIInspectorClassRegistry::shared().registerClass<TLDocumentMetadataInspector>(
            QStringLiteral("TLDocumentMetadataInspector"));
        kit::SceneRegistry::shared().registerScene(sceneName(), [](const kit::SceneContext& context) -> std::any {
            auto* inspector = context.ownerAs<TLDocumentMetadataInspector>();
            if (!inspector)
                return {};
            Outlets& o = inspector->outlets();
            TLInspectorForm form(inspector);
            TLInspectorView* view = form.view;
            QGridLayout* grid = form.grid;
            int& row = form.row;
            auto field = [&](const char* text, QPointer<kit::TextField>& outlet) {
                form.addLabel(text);
                outlet = new kit::TextField(QString(), view);
                grid->addWidget(outlet, row++, 1);
            };
            field("Title:", o.titleTextField);
            field("Comment:", o.commentTextField);
            field("Copyright:", o.copyrightTextField);
            o.stringListPopUpButton = new kit::PopUpButton(false, view);
            grid->addWidget(o.stringListPopUpButton, row++, 0, 1, 2, Qt::AlignLeft);
            o.stringListTableView = new QListWidget(view);
            o.stringListTableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
            o.stringListTableView->setMinimumHeight(90);
            grid->addWidget(o.stringListTableView, row++, 0, 1, 2);
            auto* buttons = new QHBoxLayout;
            o.addButton = new QPushButton(QStringLiteral("+"), view);
            o.deleteButton = new QPushButton(QStringLiteral("\u2212"), view);
            for (QPushButton* button : {o.addButton.data(), o.deleteButton.data()}) {
                button->setFixedWidth(32);
                buttons->addWidget(button);
            }
            buttons->addStretch();
            grid->addLayout(buttons, row++, 0, 1, 2);
            form.addLabel("Save as:");
            o.typeOfFilePopUpButton = new kit::PopUpButton(false, view);
            const std::pair<const char*, int> types[] = {{"Automatic", TLBookTypeOfFileOnDiskByType},
                                                         {"Single File", TLBookTypeOfFileOnDiskFlat},
                                                         {"Folder", TLBookTypeOfFileOnDiskPackage}};
            // The tag carries the file form's value. The chosen item hands it to
            // setTypeOfFileOnDisk and the binding selects the item by it, so the titles can be
            // translated freely.
            for (const auto& [title, tag] : types)
                o.typeOfFilePopUpButton->addItemWithTitle(kit::localized(QString::fromUtf8(title)))->setTag(tag);
            grid->addWidget(o.typeOfFilePopUpButton, row++, 1);
            o.encryptionLabel = form.addLabel("Encryption:");
            o.encryptionSummaryField = new VALabelField(QString(), view);
            o.encryptionSummaryField->setWordWrap(true);
            // The row is not advanced: the summary and the compression check box share one grid
            // cell, and didChangeOutline shows one of the two at a time.
            grid->addWidget(o.encryptionSummaryField, row, 1);
            o.compressOnDiskButton = new QCheckBox(kit::localized(QStringLiteral("Compress on disk")), view);
            grid->addWidget(o.compressOnDiskButton, row++, 1);
            o.encryptionButton = new kit::Button(kit::localized(QStringLiteral("Set Password\u2026")),
                                                 kit::Button::ButtonType::MomentaryPushIn, view);
            grid->addWidget(o.encryptionButton, row++, 1, Qt::AlignLeft);
            form.column->addStretch();
            // std::any is read back by exact type, so the view is stored as QWidget* rather than
            // as a pointer to its own class.
            return static_cast<QWidget*>(view);
        });
        return true;
    }();
    (void)registered;
}

// The order here is the order of the pop-up's items. The first string of a pair is both the
// metadata key and the localization key; the second is the text used when the table has no entry.
const QList<std::pair<QString, QString>>& TLDocumentMetadataInspector::stringLists() {
    static const QList<std::pair<QString, QString>> lists = {
        {TLBookMetadataAuthorsKey, QStringLiteral("Authors")},
        {TLBookMetadataOrganizationsKey, QStringLiteral("Organizations")},
        {TLBookMetadataLanguagesKey, QStringLiteral("Languages")},
        {TLBookMetadataKeywordsKey, QStringLiteral("Keywords")},
        {TLBookMetadataProjectsKey, QStringLiteral("Projects")},
    };
    return lists;
}

// Showing the section and editing in it depend on two separate features: this one asks for the
// metadata inspector, canEdit for the metadata itself, so an outline can be shown read-only.
bool TLDocumentMetadataInspector::canInspectOutline(const TLOutline* outline) const {
    return outline && outline->supportedFeatures() &&
           outline->supportedFeatures()->supportsDocumentMetaDataInspector();
}

bool TLDocumentMetadataInspector::canEdit() const {
    TLOutline* current = outline();
    return current && current->isEditable() && current->supportedFeatures() &&
           current->supportedFeatures()->supportsDocumentMetaData() && current->isValid();
}

// Does not look at whether the outline is editable; redisplay combines it with canEdit before
// enabling the add button.
bool TLDocumentMetadataInspector::canAddStringListEntry() const {
    return outline() && outline()->supportedFeatures() && outline()->supportedFeatures()->supportsDocumentMetaData();
}

bool TLDocumentMetadataInspector::canEditTypeOfFileOnDisk() const {
    return canEdit() && book() && TLBook::canChangeTypeOfFileOnDisk(book()->fileType());
}

int TLDocumentMetadataInspector::typeOfFileOnDisk() const {
    return book() ? book()->typeOfFileOnDisk() : TLBookTypeOfFileOnDiskByType;
}

void TLDocumentMetadataInspector::setTypeOfFileOnDisk(int type) {
    if (book() && canEditTypeOfFileOnDisk())
        book()->setTypeOfFileOnDisk(type);
    redisplay();
}

bool TLDocumentMetadataInspector::canEditIsCompressedOnDisk() const {
    return canEdit() && book() && TLBook::canStoreCompressed(book()->fileType());
}

bool TLDocumentMetadataInspector::canEncryptFile() const {
    return book() && book()->supportsEncryption() && canEdit();
}

QString TLDocumentMetadataInspector::encryptionSummary() const {
    return VFDocumentEncryptionSettings::describeEncryptionSettings(book() ? book()->encryptionSettings() : nullptr);
}

void TLDocumentMetadataInspector::didChangeOutline() {
    Outlets& o = m_outlets;
    // setOutline can call this before the scene is loaded, when there is no label yet;
    // awakeFromNib calls it again once the outlets exist.
    if (!o.encryptionLabel)
        return;
    // Decides which of two uses the shared row has: the compression check box when true, the
    // encryption summary and button when false. Without an outline or its features it is false, so
    // encryption is the default.
    const bool sized =
        outline() && outline()->supportedFeatures() && outline()->supportedFeatures()->supportedFeaturesType() == 2;
    o.encryptionLabel->setText(sized ? localizedOr(QStringLiteral("label.FileSize"), QStringLiteral("File Size:"))
                                     : localizedOr(QStringLiteral("label.Encryption"), QStringLiteral("Encryption:")));
    o.encryptionLabel->setToolTip(o.encryptionLabel->text());
    o.encryptionSummaryField->setVisible(!sized);
    o.encryptionButton->setVisible(!sized);
    o.compressOnDiskButton->setVisible(sized);
}

bool TLDocumentMetadataInspector::canDeleteStringListEntry() const {
    return m_outlets.stringListTableView && !m_outlets.stringListTableView->selectedItems().isEmpty();
}

// --- String lists

void TLDocumentMetadataInspector::setStringListKey(const QString& key) {
    if (key == m_stringListKey)
        return;
    // The key changes first, because redisplay reads the list stored under it, and a write made on
    // the way must go to the new list rather than the old one.
    m_stringListKey = key;
    redisplay();
}

namespace {
// Makes fresh entries on every call, so entry pointers taken earlier from stringListEntries() no
// longer belong to the list once it is replaced.
QList<std::shared_ptr<TLDocumentMetadataListEntry>> entriesFor(TLDocumentMetadataInspectorBase* inspector,
                                                                const QStringList& strings) {
    QList<std::shared_ptr<TLDocumentMetadataListEntry>> entries;
    for (const QString& string : strings)
        entries.append(std::make_shared<TLDocumentMetadataListEntry>(inspector, string));
    return entries;
}
} // namespace

QStringList TLDocumentMetadataInspector::stringList() const {
    QStringList strings;
    for (const auto& entry : m_stringList)
        strings.append(entry->string());
    return strings;
}

void TLDocumentMetadataInspector::rebuildStringList() {
    QStringList strings;
    const QVariant stored = metadataValue(m_stringListKey);
    // Only the two list types count; any other stored value, including none, gives an empty list.
    // Within a list, elements that are not strings are skipped: "Ann", 7, "Bo" is read as "Ann",
    // "Bo".
    const bool isList =
        stored.metaType().id() == QMetaType::QStringList || stored.metaType().id() == QMetaType::QVariantList;
    if (isList)
        for (const QVariant& entry : stored.toList())
            if (entry.metaType().id() == QMetaType::QString)
                strings.append(entry.toString());
    // Written back when it differs from what is stored, so what is no string goes from the book.
    if (canEdit())
        setStringList(strings);
    else
        m_stringList = entriesFor(this, strings);
}

void TLDocumentMetadataInspector::setStringList(const QStringList& list) {
    // The comparison is with the entries held here, empty ones included. Equal strings keep the
    // existing entries and neither announce nor write anything.
    if (list == stringList())
        return;
    willChange(QStringLiteral("stringList"));
    m_stringList = entriesFor(this, list);
    didChange(QStringLiteral("stringList"));
    stringListChanged();
}

void TLDocumentMetadataInspector::stringListChanged() {
    if (m_stringListKey.isEmpty())
        return;
    // An entry added but left empty is not stored; an empty list is stored as no value.
    QStringList kept;
    // The filter works on a copy: with the entries "Ann", "" and "Bo", kept holds "Ann" and "Bo",
    // and m_stringList still has all three when the value is set.
    for (const auto& entry : std::as_const(m_stringList))
        if (!entry->string().isEmpty())
            kept.append(entry->string());
    setMetadataValue(kept, m_stringListKey);
}

void TLDocumentMetadataInspector::addStringListItem() {
    QListWidget* table = m_outlets.stringListTableView;
    if (!table || !canEdit())
        return;
    // Ends any editing in progress first.
    if (QWidget* focus = table->window()->focusWidget())
        focus->clearFocus();
    // Counted after the pending edit has ended, so it is the index where append puts the new
    // entry. With two entries n is 2, and the insertion is announced at index 2.
    const int n = int(m_stringList.size());
    willChange(QStringLiteral("stringList"), kit::KeyValueChangeKind::Insertion, {n});
    // The new entry is not written to the book here; that happens when its row is edited and
    // itemChanged passes the text on.
    m_stringList.append(std::make_shared<TLDocumentMetadataListEntry>(this, QString()));
    didChange(QStringLiteral("stringList"), kit::KeyValueChangeKind::Insertion, {n});
    // Qt emits itemChanged when the flags of an item already in the table change. m_redisplaying
    // keeps that signal from being taken for an edit by the user.
    m_redisplaying = true;
    auto* item = new QListWidgetItem(QString(), table);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    m_redisplaying = false;
    table->clearSelection();
    table->setCurrentItem(item);
    table->setFocus();
    table->editItem(item);
}

void TLDocumentMetadataInspector::deleteSelectedStringListEntries() {
    QListWidget* table = m_outlets.stringListTableView;
    if (!table || !canEdit())
        return;
    QStringList remaining;
    // Row i of the table stands for entry i of m_stringList, and the loop stops at the shorter of
    // the two. With "A", "B", "C" and the second row selected, "A" and "C" remain.
    for (int i = 0; i < table->count() && i < m_stringList.size(); ++i)
        if (!table->item(i)->isSelected())
            remaining.append(m_stringList.at(i)->string());
    setStringList(remaining);
    redisplay();
}

// The caller checks that the table exists. Rows are made anew in entry order, which keeps the
// index match that editing and deleting rely on; the selection is lost.
void TLDocumentMetadataInspector::showStringList() {
    QListWidget* table = m_outlets.stringListTableView;
    m_redisplaying = true;
    table->clear();
    for (const auto& entry : std::as_const(m_stringList)) {
        auto* item = new QListWidgetItem(entry->string(), table);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    m_redisplaying = false;
}

// --- Key-value

QVariant TLDocumentMetadataInspector::valueForKey(const QString& key) const {
    // The keys handled here are computed from the book and the outline on every read. A key added
    // here also needs its sources in keyPathsAffectingKey, or bound controls keep showing the old
    // value.
    if (key == QLatin1String("isCompressedOnDisk"))
        return book() && book()->shouldStoreCompressed();
    if (key == QLatin1String("canEditIsCompressedOnDisk"))
        return canEditIsCompressedOnDisk();
    if (key == QLatin1String("typeOfFileOnDisk"))
        return typeOfFileOnDisk();
    if (key == QLatin1String("canEditTypeOfFileOnDisk"))
        return canEditTypeOfFileOnDisk();
    if (key == QLatin1String("encryptionSummary"))
        return encryptionSummary();
    if (key == QLatin1String("isEncrypted"))
        return book() && book()->encryptionSettings() != nullptr;
    if (key == QLatin1String("canEncryptFile"))
        return canEncryptFile();
    return TLDocumentMetadataInspectorBase::valueForKey(key);
}

QStringList TLDocumentMetadataInspector::keyPathsAffectingKey(const QString& key) const {
    // Both paths are needed: canEdit looks at the outline, and the checks for compression and file
    // form look at the book's file type, so a change of either must refresh the controls.
    const QStringList editing{QStringLiteral("outline.isEditable"), QStringLiteral("book.fileType")};
    if (key == QLatin1String("isCompressedOnDisk"))
        return {QStringLiteral("book.shouldStoreCompressed")};
    if (key == QLatin1String("typeOfFileOnDisk"))
        return {QStringLiteral("book.typeOfFileOnDisk")};
    if (key == QLatin1String("canEditIsCompressedOnDisk") || key == QLatin1String("canEditTypeOfFileOnDisk") ||
        key == QLatin1String("canEncryptFile"))
        return editing;
    if (key == QLatin1String("encryptionSummary") || key == QLatin1String("isEncrypted"))
        return {QStringLiteral("book.encryptionSettings")};
    return TLDocumentMetadataInspectorBase::keyPathsAffectingKey(key);
}

// These bindings go one way, from the inspector to the controls; the user's changes come back
// through the actions and signals set up in awakeFromNib. The closures hold plain widget pointers,
// so the outlets must be filled before this runs, and each call adds another set of bindings.
void TLDocumentMetadataInspector::bindFileControls() {
    Outlets& o = m_outlets;
    auto bind = [this](const QString& keyPath, std::function<void(const QVariant&)> show) {
        kit::BindableAttribute attribute;
        attribute.setValue = std::move(show);
        m_fileBindings.push_back(std::make_unique<kit::Binding>(std::move(attribute), this, keyPath));
    };
    QCheckBox* compress = o.compressOnDiskButton;
    bind(QStringLiteral("isCompressedOnDisk"), [compress](const QVariant& on) { compress->setChecked(on.toBool()); });
    bind(QStringLiteral("canEditIsCompressedOnDisk"),
         [compress](const QVariant& on) { compress->setEnabled(on.toBool()); });
    kit::PopUpButton* type = o.typeOfFilePopUpButton;
    bind(QStringLiteral("typeOfFileOnDisk"), [type](const QVariant& tag) { type->selectItemWithTag(tag.toInt()); });
    bind(QStringLiteral("canEditTypeOfFileOnDisk"), [type](const QVariant& on) { type->setEnabled(on.toBool()); });
    VALabelField* summary = o.encryptionSummaryField;
    bind(QStringLiteral("encryptionSummary"), [summary](const QVariant& text) { summary->setText(text.toString()); });
    kit::Button* encryption = o.encryptionButton;
    bind(QStringLiteral("isEncrypted"), [encryption](const QVariant& encrypted) {
        encryption->setTitle(kit::localized(encrypted.toBool() ? QStringLiteral("Change Password\u2026")
                                                               : QStringLiteral("Set Password\u2026")));
    });
    bind(QStringLiteral("canEncryptFile"), [encryption](const QVariant& on) { encryption->setEnabled(on.toBool()); });
}

// --- Interface

void TLDocumentMetadataInspector::awakeFromNib() {
    Outlets& o = m_outlets;
    if (!o.stringListPopUpButton)
        return;
    o.stringListPopUpButton->removeAllItems();
    for (const auto& [key, title] : stringLists())
        o.stringListPopUpButton->addItemWithTitle(localizedOr(key, title))->setRepresentedObject(key);
    o.stringListPopUpButton->setTarget(this);
    o.stringListPopUpButton->setAction(QStringLiteral("selectStringList:"));
    addAction(QStringLiteral("selectStringList:"), [this](QObject*) {
        if (kit::MenuItem* item = m_outlets.stringListPopUpButton->selectedItem())
            setStringListKey(item->representedObject().toString());
    });
    bindTextField(o.titleTextField, metadataKeyPath(TLBookMetadataTitleKey));
    bindTextField(o.commentTextField, metadataKeyPath(TLBookMetadataCommentKey));
    bindTextField(o.copyrightTextField, metadataKeyPath(TLBookMetadataCopyrightKey));
    // An edited row changes its entry, which writes the list.
    QObject::connect(o.stringListTableView, &QListWidget::itemChanged, o.stringListTableView,
                     [this](QListWidgetItem* item) {
                         // The row number picks the entry to change. Signals raised while the code
                         // fills the table, rows without an entry and edits on a read-only outline
                         // are ignored.
                         const int row = m_outlets.stringListTableView->row(item);
                         if (!m_redisplaying && row >= 0 && row < m_stringList.size() && canEdit())
                             m_stringList.at(row)->setString(item->text());
                     });
    QObject::connect(o.stringListTableView, &QListWidget::itemSelectionChanged, o.stringListTableView, [this] {
        m_outlets.deleteButton->setEnabled(canEdit() && canDeleteStringListEntry());
    });
    QObject::connect(o.addButton, &QPushButton::clicked, o.addButton, [this] { addStringListItem(); });
    QObject::connect(o.deleteButton, &QPushButton::clicked, o.deleteButton,
                     [this] { deleteSelectedStringListEntries(); });
    o.addButton->setToolTip(kit::localized(QStringLiteral("Add an entry")));
    o.deleteButton->setToolTip(kit::localized(QStringLiteral("Delete the selected entries")));
    o.typeOfFilePopUpButton->setTarget(this);
    o.typeOfFilePopUpButton->setAction(QStringLiteral("selectTypeOfFileOnDisk:"));
    addAction(QStringLiteral("selectTypeOfFileOnDisk:"), [this](QObject* sender) {
        // Handles either sender: the pop-up itself, whose selected item supplies the tag, or a
        // single menu item. A pop-up with no selection changes nothing.
        if (auto* popUp = qobject_cast<kit::PopUpButton*>(sender); popUp && popUp->selectedItem())
            setTypeOfFileOnDisk(popUp->selectedItem()->tag());
        else if (auto* item = qobject_cast<kit::MenuItem*>(sender))
            setTypeOfFileOnDisk(item->tag());
    });
    // The password is set, changed or removed by the document's own encryption panel, along the responder chain.
    o.encryptionButton->setAction(QStringLiteral("encryptDocument:"));
    o.encryptionButton->setToolTip(kit::localized(QStringLiteral("Set, change or remove the document's password")));
    didChangeOutline();
    // clicked comes from the user and not from setChecked, so the binding that updates the check
    // box does not write the value back to the book.
    QObject::connect(o.compressOnDiskButton, &QCheckBox::clicked, o.compressOnDiskButton, [this](bool on) {
        if (book() && canEditIsCompressedOnDisk())
            book()->setShouldStoreCompressed(on);
    });
    bindFileControls();
    redisplay();
}

void TLDocumentMetadataInspector::redisplay() {
    Outlets& o = m_outlets;
    if (m_redisplaying)
        return;
    TLDocumentMetadataInspectorBase::redisplay();
    if (!o.stringListTableView)
        return;
    m_redisplaying = true;
    const bool editable = canEdit();
    for (int i = 0; i < o.stringListPopUpButton->numberOfItems(); ++i)
        if (o.stringListPopUpButton->itemAtIndex(i)->representedObject().toString() == m_stringListKey)
            o.stringListPopUpButton->selectItemWithTitle(o.stringListPopUpButton->itemAtIndex(i)->title());
    // Lowered here because showStringList raises and lowers m_redisplaying itself. The list is
    // rebuilt before it is shown, since the rows are made from m_stringList.
    m_redisplaying = false;
    rebuildStringList();
    showStringList();
    o.stringListTableView->setEnabled(editable);
    o.addButton->setEnabled(editable && canAddStringListEntry());
    // Worked out after the rows are remade: they start unselected, so the button stays off until a
    // row is selected.
    o.deleteButton->setEnabled(editable && canDeleteStringListEntry());
}
