/*
 * Builds the picker window and the drawn page pictures that stand in for previews. Data comes from
 * the delegate: reload() fetches the sections, showCurrentSection() copies one section's items
 * into the grid with a fallback picture each, and then asks the preview provider for the real
 * ones. Answers may come during that call or much later, so a generation number decides whether
 * they still belong to the grid. Control goes back the same way: buttons, Return and Escape only
 * call the delegate, which decides whether the window closes.
 */
#include "Frameworks/VeskUI/VUIConnectedFolderResourcePicker.h"

#include "Frameworks/VeskUI/VUIConnectedFolderRegistry.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Window.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

constexpr int PreviewSide = 128;
// Each grid entry carries its file URL under this role, so a late preview can check that its row
// still shows the same file.
constexpr int UrlRole = Qt::UserRole + 1;

// Automatic shows the previews as the application looks now.
VUIPickerColorScheme effectiveScheme(const std::optional<VUIPickerColorScheme>& chosen) {
    // An explicit choice wins. With no application object there is no appearance to ask for, and
    // the previews are light.
    if (chosen)
        return *chosen;
    if (kit::Application::exists() && kit::isDarkAppearance(kit::Application::shared().effectiveAppearance()))
        return VUIPickerColorScheme::Dark;
    return VUIPickerColorScheme::Light;
}

// A picture of a page with its edge drawn, so a white page stands out on a white grid.
QImage framed(const QImage& picture) {
    // The conversion gives a format QPainter can draw on, and the caller's picture stays as it was
    // because QImage copies on write.
    QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setPen(QPen(QColor(160, 160, 160), 1));
    // The half-pixel inset puts the one-pixel pen exactly on the outermost pixels: at width 128
    // the line runs from 0.5 to 127.5 and so covers columns 0 and 127. Drawn from 0 to 128, half
    // of it would fall outside the image.
    painter.drawRect(QRectF(0.5, 0.5, image.width() - 1, image.height() - 1));
    return image;
}

// Rows of the grid model and of m_items run in parallel, and the handlers turn a grid index into a
// file through that match. Both are changed only in showCurrentSection().
class ResourcePickerWindow : public kit::Window {
public:
    // The order matters: the widgets exist before they are connected, the model is set before its
    // selection model is used, and the stored scheme is restored before its signal is connected.
    // The closing reload() needs all of them.
    ResourcePickerWindow(VUIConnectedFolderResourcePickerDelegate* delegate, bool forSheet)
        : m_delegate(delegate) {
        setObjectName(QStringLiteral("VUIConnectedFolderResourcePicker"));
        setTitle(delegate->pickerTitle());
        setExcludedFromWindowsMenu(true);
        resize(760, 520);

        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);

        auto* top = new QHBoxLayout;
        if (forSheet) {
            auto* title = new QLabel(delegate->pickerTitle());
            QFont bold = title->font();
            bold.setBold(true);
            title->setFont(bold);
            top->addWidget(title);
        }
        top->addStretch(1);
        m_scheme = new QComboBox;
        m_scheme->setObjectName(QStringLiteral("colorScheme"));
        m_scheme->addItem(kit::localized(QStringLiteral("Automatic")));
        m_scheme->addItem(kit::localized(QStringLiteral("Light")));
        m_scheme->addItem(kit::localized(QStringLiteral("Dark")));
        const QString stored = kit::UserDefaults::standard().stringValue(
            VUIConnectedFolderResourcePicker::ColorSchemeDefaultsKey);
        // An unset or unknown value falls to index 0, Automatic. The change handler is not
        // connected yet, so restoring the choice neither writes the defaults again nor fills the
        // grid early.
        m_scheme->setCurrentIndex(stored == QLatin1String("light") ? 1 : stored == QLatin1String("dark") ? 2 : 0);
        auto* schemeLabel = new QLabel(kit::localized(QStringLiteral("Appearance:")));
        schemeLabel->setBuddy(m_scheme);
        const bool offersScheme = delegate->canChoose(VUIPickerUserSetting::ColorScheme);
        schemeLabel->setVisible(offersScheme);
        m_scheme->setVisible(offersScheme);
        top->addWidget(schemeLabel);
        top->addWidget(m_scheme);
        layout->addLayout(top);

        auto* middle = new QHBoxLayout;
        m_sections = new QListWidget;
        m_sections->setObjectName(QStringLiteral("sections"));
        m_sections->setFixedWidth(180);
        middle->addWidget(m_sections);
        m_grid = new QListView;
        m_grid->setObjectName(QStringLiteral("grid"));
        m_grid->setViewMode(QListView::IconMode);
        m_grid->setResizeMode(QListView::Adjust);
        m_grid->setMovement(QListView::Static);
        m_grid->setIconSize(QSize(PreviewSide, PreviewSide));
        // A cell is 160 by 172 for the 128 pixel icon, which leaves 44 pixels of height for the
        // title and spacing.
        m_grid->setGridSize(QSize(PreviewSide + 32, PreviewSide + 44));
        m_grid->setUniformItemSizes(true);
        m_grid->setWordWrap(true);
        m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
        m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_model = new QStandardItemModel(m_grid);
        m_grid->setModel(m_model);
        middle->addWidget(m_grid, 1);
        layout->addLayout(middle, 1);

        auto* bottom = new QHBoxLayout;
        auto* folders = new QPushButton(kit::localized(QStringLiteral("Connected Folders…")));
        folders->setObjectName(QStringLiteral("connectedFolders"));
        folders->setAutoDefault(false);
        bottom->addWidget(folders);
        bottom->addStretch(1);
        m_open = new QPushButton(kit::localized(QStringLiteral("Open")));
        m_open->setObjectName(QStringLiteral("open"));
        m_duplicate = new QPushButton(kit::localized(QStringLiteral("Duplicate")));
        m_duplicate->setObjectName(QStringLiteral("duplicate"));
        auto* cancel = new QPushButton(kit::localized(QStringLiteral("Cancel")));
        cancel->setObjectName(QStringLiteral("cancel"));
        m_choose = new QPushButton(kit::localized(QStringLiteral("Choose")));
        m_choose->setObjectName(QStringLiteral("choose"));
        for (QPushButton* button : {m_open, m_duplicate, cancel})
            button->setAutoDefault(false);
        m_choose->setDefault(true);
        bottom->addWidget(m_open);
        bottom->addWidget(m_duplicate);
        // A sheet picks for the window it is on: opening files is the application picker's.
        m_open->setVisible(!forSheet);
        m_duplicate->setVisible(!forSheet);
        bottom->addWidget(cancel);
        bottom->addWidget(m_choose);
        layout->addLayout(bottom);
        setContentView(content);

        // The content view is the context object here and below, so these connections end with it.
        QObject::connect(m_sections, &QListWidget::currentRowChanged, content, [this](int) { showCurrentSection(); });
        QObject::connect(m_grid, &QListView::activated, content, [this](const QModelIndex&) { chooseSelected(); });
        QObject::connect(m_choose, &QPushButton::clicked, content, [this] { chooseSelected(); });
        QObject::connect(cancel, &QPushButton::clicked, content, [this] { m_delegate->dismiss(); });
        QObject::connect(m_open, &QPushButton::clicked, content, [this] { perform(VUIPickerAction::Open); });
        QObject::connect(m_duplicate, &QPushButton::clicked, content,
                         [this] { perform(VUIPickerAction::Duplicate); });
        QObject::connect(folders, &QPushButton::clicked, content, [this] { m_delegate->openConnectedFolders(); });
        // Automatic is stored as an empty string, which the constructor reads back as index 0. The
        // section is then filled again because each preview is made for one scheme.
        QObject::connect(m_scheme, &QComboBox::currentIndexChanged, content, [this](int index) {
            kit::UserDefaults::standard().setValue(
                VUIConnectedFolderResourcePicker::ColorSchemeDefaultsKey,
                index == 1 ? QStringLiteral("light") : index == 2 ? QStringLiteral("dark") : QString());
            showCurrentSection();
        });
        // A view gets a new selection model with every setModel(), so this connection lasts only
        // while the grid keeps the same model. That is why showCurrentSection() clears the model
        // and never replaces it.
        QObject::connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, content,
                         [this] { updateButtons(); });
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        QObject::connect(escape, &QShortcut::activated, content, [this] { m_delegate->dismiss(); });

        // Folders connected or removed while the picker is up show at once.
        m_registryChanges = kit::NotificationCenter::defaultCenter().addObserver(
            VUIConnectedFolderRegistry::DidChangeNotification, nullptr,
            [this](const kit::Notification&) { reloadLater(); }, this);
        // Fills the window before it is shown, so that getPickerWindow() hands out one that
        // already has its sections and a selection.
        reload();
    }

    // The indexes follow the order in which the constructor adds the entries: a new entry placed
    // before the others would shift both this and the stored values. No value means Automatic.
    std::optional<VUIPickerColorScheme> chosenScheme() const {
        switch (m_scheme->currentIndex()) {
        case 1:
            return VUIPickerColorScheme::Light;
        case 2:
            return VUIPickerColorScheme::Dark;
        default:
            return std::nullopt;
        }
    }

    // A chooser of its own, not a document window: no main menu.
    bool showsMainMenu() const override { return false; }

protected:
    void showEvent(QShowEvent* event) override {
        // Templates saved since the last showing appear.
        reload();
        kit::Window::showEvent(event);
        // With the focus in the grid, the arrow keys move among the files at once.
        m_grid->setFocus();
    }

private:
    // Changes come while the registry is busy (reading its folders, say): read it once it is done.
    void reloadLater() {
        // Several notices in a row lead to one reload: the first queues it and the rest find the
        // flag set.
        if (m_reloadPending)
            return;
        m_reloadPending = true;
        QMetaObject::invokeMethod(
            contentView(),
            [this] {
                // Cleared before reload(), so a change that arrives while the sections are being
                // read queues another pass and is not lost.
                m_reloadPending = false;
                reload();
            },
            Qt::QueuedConnection);
    }

    // Keeps the user's place by section title, since rows move when folders come and go. With
    // "Work" selected in row 2 and the section above it removed, "Work" is found again in row 1. A
    // vanished title falls back to row 0, and of two equal titles the last is taken.
    void reload() {
        // Read before the list is cleared, which drops the current item.
        const QString current = m_sections->currentItem() ? m_sections->currentItem()->text() : QString();
        m_sectionList = m_delegate->pickerSourceProvider().pickerSections();
        // clear(), the first addItem() and setCurrentRow() can each change the current row.
        // Without the block the grid would be filled several times, partly from a half-built list;
        // the one call at the end does it instead.
        const QSignalBlocker block(m_sections);
        m_sections->clear();
        int row = 0;
        for (int i = 0; i < m_sectionList.size(); ++i) {
            m_sections->addItem(m_sectionList[i].title);
            if (m_sectionList[i].title == current)
                row = i;
        }
        if (!m_sectionList.isEmpty())
            m_sections->setCurrentRow(row);
        showCurrentSection();
    }

    // Refills the grid in three steps: clear it and advance the generation, add every entry with a
    // fallback picture, then request the previews. The requests come last because a provider may
    // answer inside the call, and its row must exist by then.
    void showCurrentSection() {
        const int row = m_sections->currentRow();
        // The URL is copied out while m_items still matches the grid, because selectedItem()
        // points into that list and it is emptied below.
        const QUrl selected = selectedItem() ? selectedItem()->fileURL : QUrl();
        m_model->clear();
        m_items.clear();
        // Advanced even when no section follows, so pictures still on their way for the old
        // contents are dropped in that case too.
        ++m_generation;
        // The row is -1 when there are no sections. The buttons must be updated by hand, as a
        // model reset clears the selection without a selectionChanged signal.
        if (row < 0 || row >= m_sectionList.size()) {
            updateButtons();
            return;
        }
        m_items = m_sectionList[row].items;
        const VUIPickerColorScheme scheme = effectiveScheme(chosenScheme());
        const QSize size(PreviewSide, PreviewSide);
        for (int i = 0; i < m_items.size(); ++i) {
            const PickerItem& item = m_items[i];
            auto* entry = new QStandardItem(item.title);
            entry->setData(item.fileURL, UrlRole);
            entry->setToolTip(item.fileURL.toLocalFile());
            entry->setIcon(QIcon(QPixmap::fromImage(
                VUIConnectedFolderResourcePicker::generateFallbackPreview(item.fileURL, size, scheme))));
            m_model->appendRow(entry);
        }
        // The same file is selected again after a reload or a scheme change. In another section
        // the URL is usually not found, and the first row is taken.
        int selectRow = 0;
        for (int i = 0; i < m_items.size(); ++i)
            if (m_items[i].fileURL == selected)
                selectRow = i;
        // In single selection mode this also selects the entry, which selectedItem() requires.
        if (!m_items.isEmpty())
            m_grid->setCurrentIndex(m_model->index(selectRow, 0));
        updateButtons();
        // Each picture replaces the fallback when it comes, unless the grid was refilled meanwhile.
        const int generation = m_generation;
        // The model is a child of the grid and goes with it. The callback tests this pointer
        // first, so m_generation is not read through a window whose grid is gone.
        QPointer<QStandardItemModel> model = m_model;
        for (int i = 0; i < m_items.size(); ++i) {
            const QUrl url = m_items[i].fileURL;
            m_delegate->pickerPreviewProvider().generatePreview(
                url, size, scheme,
                [this, model, generation, i, url](const std::optional<QImage>& image, const kit::Error&) {
                    // If section A was filled as generation 4 and the user moves on to B, which is
                    // 5, a picture for A arrives with 4 and is ignored. A missing or null image
                    // leaves the fallback in place, and the error is not shown.
                    if (!model || generation != m_generation || !image || image->isNull())
                        return;
                    if (QStandardItem* entry = model->item(i); entry && entry->data(UrlRole).toUrl() == url)
                        entry->setIcon(QIcon(QPixmap::fromImage(framed(*image))));
                });
        }
    }

    // The current index alone is not enough, since an entry can stay current after it is
    // deselected. The pointer leads into m_items and holds only until the grid is filled again.
    const PickerItem* selectedItem() const {
        const QModelIndex index = m_grid->currentIndex();
        if (!index.isValid() || !m_grid->selectionModel()->isSelected(index) || index.row() >= m_items.size())
            return nullptr;
        return &m_items[index.row()];
    }

    // Choose needs only a selected file, while Open and Duplicate also ask the delegate about that
    // very item.
    void updateButtons() {
        const PickerItem* item = selectedItem();
        m_choose->setEnabled(item);
        m_open->setEnabled(item && m_delegate->canPerformPickerAction(VUIPickerAction::Open, *item));
        m_duplicate->setEnabled(item && m_delegate->canPerformPickerAction(VUIPickerAction::Duplicate, *item));
    }

    void chooseSelected() {
        const PickerItem* item = selectedItem();
        if (!item)
            return;
        VUIConnectedFolderResourcePickerUserSettings settings;
        // The combo box holds the stored scheme even while hidden, so it is passed on only when
        // the delegate offers the choice. Otherwise the settings stay without a scheme.
        if (m_delegate->canChoose(VUIPickerUserSetting::ColorScheme))
            settings.colorScheme = chosenScheme();
        // A copy, because the delegate may cause a reload during choose(), which would replace the
        // list that item points into.
        const QUrl url = item->fileURL;
        m_delegate->choose(url, settings);
    }

    void perform(VUIPickerAction action) {
        const PickerItem* item = selectedItem();
        // The delegate is asked again, as its answer may have changed since the buttons were last
        // updated.
        if (!item || !m_delegate->canPerformPickerAction(action, *item))
            return;
        // Copied for the same reason as the URL in chooseSelected(): the command may refill
        // m_items while it runs.
        const PickerItem copy = *item;
        m_delegate->performPickerAction(action, copy);
    }

    VUIConnectedFolderResourcePickerDelegate* m_delegate;
    QComboBox* m_scheme = nullptr;
    QListWidget* m_sections = nullptr;
    QListView* m_grid = nullptr;
    QStandardItemModel* m_model = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_duplicate = nullptr;
    QPushButton* m_choose = nullptr;
    QList<VUIPickerSection> m_sectionList;
    QList<PickerItem> m_items;
    // Counts the fillings of the grid; each preview request remembers the number it was made
    // under.
    int m_generation = 0;
    bool m_reloadPending = false;
    kit::ObserverToken m_registryChanges;
};

} // namespace

// The completion runs before this returns, so callers must be ready for the answer inside the
// call. An empty completion is skipped.
void VUIConnectedFolderResourcePickerPreviewProvider::generatePreview(const QUrl& url, const QSize& size,
                                                                      VUIPickerColorScheme colorScheme,
                                                                      PreviewCompletion completion) {
    if (completion)
        completion(VUIConnectedFolderResourcePicker::generateFallbackPreview(url, size, colorScheme), {});
}

// Without a delegate there is no title or source to build from, so the result is null.
kit::Window* VUIConnectedFolderResourcePicker::getPickerWindow(VUIConnectedFolderResourcePickerDelegate* delegate,
                                                               bool forSheet) {
    if (!delegate)
        return nullptr;
    return new ResourcePickerWindow(delegate, forSheet);
}

kit::Window* VUIConnectedFolderResourcePicker::showPickerController(VUIConnectedFolderResourcePickerDelegate* delegate) {
    kit::Window* window = getPickerWindow(delegate, false);
    if (!window)
        return nullptr;
    window->center();
    window->makeKeyAndOrderFront(nullptr);
    return window;
}

// Works from the file's name alone and does not open it, so it also serves files that are missing
// or slow to read.
QImage VUIConnectedFolderResourcePicker::generateFallbackPreview(const QUrl& url, const QSize& size,
                                                                 VUIPickerColorScheme colorScheme) {
    // An invalid size, or one with a zero side such as 0 by 40, becomes 128 by 128.
    const QSize side = size.isValid() && !size.isEmpty() ? size : QSize(PreviewSide, PreviewSide);
    QImage image(side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the area around the page has to be cleared.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = colorScheme == VUIPickerColorScheme::Dark;
    // A page with a folded corner, the type's icon on it.
    const qreal w = side.width(), h = side.height();
    // The fractions centre the page: for 128 by 128 it starts at 23.04, 7.68 and measures 81.92 by
    // 112.64, with a fold of 20.48.
    const QRectF page(w * 0.18, h * 0.06, w * 0.64, h * 0.88);
    const qreal fold = page.width() * 0.25;
    QPainterPath outline;
    outline.moveTo(page.topLeft());
    outline.lineTo(page.right() - fold, page.top());
    outline.lineTo(page.right(), page.top() + fold);
    outline.lineTo(page.bottomRight());
    outline.lineTo(page.bottomLeft());
    outline.closeSubpath();
    painter.setPen(QPen(dark ? QColor(110, 110, 110) : QColor(170, 170, 170), 1));
    painter.setBrush(dark ? QColor(45, 45, 45) : QColor(Qt::white));
    painter.drawPath(outline);
    // The flap fills part of the corner the outline left out, and is drawn after the page so that
    // its edge lies on top.
    QPainterPath corner;
    corner.moveTo(page.right() - fold, page.top());
    corner.lineTo(page.right() - fold, page.top() + fold);
    corner.lineTo(page.right(), page.top() + fold);
    corner.closeSubpath();
    painter.setBrush(dark ? QColor(75, 75, 75) : QColor(225, 225, 225));
    painter.drawPath(corner);

    const QString path = url.toLocalFile();
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    // The theme may lack an icon for the exact type, so the broader one is tried next, and the
    // extension is drawn as text when neither exists.
    QIcon icon = QIcon::fromTheme(mime.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(mime.genericIconName());
    const qreal iconSide = page.width() * 0.55;
    const QRectF iconRect(page.center().x() - iconSide / 2, page.top() + page.height() * 0.28, iconSide, iconSide);
    if (!icon.isNull()) {
        icon.paint(&painter, iconRect.toRect());
    } else {
        QFont font = painter.font();
        // At side 128 this gives 13 pixels. At side 64 it would give 6, so the minimum of 8
        // applies.
        font.setPixelSize(std::max(8, int(page.width() * 0.16)));
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(dark ? QColor(200, 200, 200) : QColor(110, 110, 110));
        const QString extension = kit::Paths::pathExtension(path).toUpper();
        painter.drawText(iconRect, Qt::AlignCenter, extension.isEmpty() ? QStringLiteral("?") : extension);
    }
    return image;
}
