// The window's chrome follows the outline: a dark document may ask for a dark frame.
#include "App/Content/TLContentViewController.h"
#include "App/Window/TLSectionsViewController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskFoundation/VFPerform.h"
#include "Frameworks/VeskFoundation/VFPreference.h"
#include "Frameworks/VeskStyle/VSHover.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/ViewController.h"
#include "Platform/Kit/Window.h"

#include <QCryptographicHash>

const std::shared_ptr<VFPreference>& TLWindowController::chromeAlwaysFollowsSystemThemePreference() {
    static const std::shared_ptr<VFPreference> preference =
        VFPreference::preferenceForKey(QStringLiteral("ChromeAlwaysFollowsSystemTheme"), true);
    return preference;
}

void TLWindowController::_updateChromeBackgroundToMatchBaseStyle() {
    if (TLSectionsViewController* sections = sectionsViewController())
        sections->updateBackgroundColor();
    if (m_contentViewController)
        m_contentViewController->updateBackgroundColor();
    if (chromeAlwaysFollowsSystemThemePreference()->boolValue() || !isWindowLoaded())
        return;
    TLOutlineView* view = outlineView();
    if (!view)
        return;
    const bool outlineDark = view->backgroundColorIsDark();
    kit::Window* host = window();
    if (outlineDark == kit::isDarkAppearance(host->effectiveAppearance()))
        return;
    // A frame that matches the desktop again follows it again, rather than staying forced.
    const bool desktopDark = kit::Application::exists() &&
                             kit::isDarkAppearance(kit::Application::shared().effectiveAppearance());
    setTitlebarAppearanceDark(outlineDark);
    host->setAppearance(outlineDark == desktopDark ? kit::Appearance::System
                        : outlineDark             ? kit::Appearance::Dark
                                                  : kit::Appearance::Light);
    // The outline's style context follows the frame it is shown in.
    tellStyleContextAppearance();
}

void TLWindowController::styleWillChange(VSStyle*, const VSStyleChange&) {}

void TLWindowController::styleDidChange(VSStyle*, const VSStyleChange&) {
    updateChromeLater();
}

void TLWindowController::updateChromeLater() {
    // The outline view takes the outline's new look from its own observers; match the chrome once they have run.
    QPointer<TLWindowController> self(this);
    VFAfterDelayPerformBlock(kit::Interval(0), [self] {
        if (self && !self->isClosing())
            self->_updateChromeBackgroundToMatchBaseStyle();
    });
}

void TLWindowController::startListeningToBaseStyle() {
    stopListeningToBaseStyle();
    TLOutline* current = outline();
    if (!current || !current->baseStyle())
        return;
    current->baseStyle()->addListener(this);
    m_listenedBaseStyle = current->baseStyle();
    if (const std::shared_ptr<VSStyleContext> context = current->styleContext()) {
        m_styleControlListener.owner = this;
        context->addListener(&m_styleControlListener);
        m_listenedStyleContext = context;
    }
}

void TLWindowController::stopListeningToBaseStyle() {
    if (const std::shared_ptr<VSStyle> style = m_listenedBaseStyle.lock())
        style->removeListener(this);
    m_listenedBaseStyle.reset();
    if (const std::shared_ptr<VSStyleContext> context = m_listenedStyleContext.lock())
        context->removeListener(&m_styleControlListener);
    m_listenedStyleContext.reset();
}

void TLWindowController::StyleControlListener::styleDidChange(VSStyle*, const VSStyleChange& change) {
    // A new cascade (a level style made as rows are first drawn) changes no trait anyone chose; a change to many
    // rows' styles refreshes the control once.
    if (change.kind == VSStyleChange::Kind::CascadeStyles || queued || !owner)
        return;
    queued = true;
    QPointer<TLWindowController> self(owner);
    VFAfterDelayPerformBlock(kit::Interval(0), [self] {
        if (!self)
            return;
        self->m_styleControlListener.queued = false;
        if (!self->isClosing())
            self->inspectorUpdated();
    });
}

// --- Title-bar appearance ---

namespace {
// The SHA-256 of the class name of the view, inside a title-bar accessory, whose look follows the window's chrome:
// the recording bar's.
const QByteArray& titlebarViewDigest() {
    static const QByteArray digest =
        QByteArray::fromHex("99b4afad15d68efd4fe1716957b7aaf3ba5bba91e3d84d7be94ab063c1f97a5a");
    return digest;
}

bool passesTitlebarViewTest(const QWidget& view) {
    return QCryptographicHash::hash(QByteArray(view.metaObject()->className()), QCryptographicHash::Sha256) ==
           titlebarViewDigest();
}

// The view itself before its subviews, depth first.
QWidget* firstTitlebarView(QWidget* view) {
    if (passesTitlebarViewTest(*view))
        return view;
    for (QObject* child : view->children())
        if (auto* widget = qobject_cast<QWidget*>(child))
            if (QWidget* found = firstTitlebarView(widget))
                return found;
    return nullptr;
}
} // namespace

void TLWindowController::setTitlebarAppearanceDark(bool dark) {
    kit::Window* host = isWindowLoaded() ? window() : nullptr;
    if (!host)
        return;
    for (kit::ViewController* accessory : host->titlebarAccessoryViewControllers()) {
        if (!accessory->isViewLoaded())
            continue;
        if (QWidget* view = firstTitlebarView(accessory->view())) {
            view->setPalette(kit::paletteForAppearance(*view, dark ? kit::Appearance::Dark : kit::Appearance::Light));
            view->update();
            for (QWidget* below : view->findChildren<QWidget*>())
                below->update();
            return;
        }
    }
}

// --- Key and main status ---

void TLWindowController::windowDidBecomeKey(kit::Window& window) {
    keyStatusDidChange(window, true);
}

void TLWindowController::windowDidBecomeMain(kit::Window& changed) {
    if (&changed != window())
        return;
    // After the window has come forward and laid out: the pointer may now be over other rows.
    kit::runOnMainAsync([] { VSHover::updateHover(); });
}

void TLWindowController::windowDidResignKey(kit::Window& window) {
    keyStatusDidChange(window, false);
}

void TLWindowController::keyStatusDidChange(kit::Window& changed, bool becameKey) {
    if (!isWindowLoaded() || &changed != window())
        return;
    if (TLOutlineView* view = outlineView()) {
        view->updateHighLightColorForHighlightedRows();
        view->updateFieldEditorHighlight();
    }
    setTitlebarAppearanceDark(kit::isDarkAppearance(changed.effectiveAppearance()));
    if (becameKey)
        if (TLOutlineView* view = outlineView())
            view->updateTouchBarForCurrentState();
}
