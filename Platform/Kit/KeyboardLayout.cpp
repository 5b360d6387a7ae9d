/*
 * Answers what text a key types in the current keyboard layout, using xkbcommon.
 * KeyboardLayout::current prefers a provider set by setProvider, else it builds the system's once:
 * the X display's live keymap where it can be read, otherwise a layout compiled from configured
 * names. Both kinds hand their keymap and group to keyText. The X11 one listens to native events,
 * following group switches at once but only marking itself stale on keymap changes, so the reload
 * happens at the next question.
 */
#include "Platform/Kit/KeyboardLayout.h"

#include <QAbstractNativeEventFilter>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <xkbcommon/xkbcommon.h>
#if __has_include(<xkbcommon/xkbcommon-x11.h>) && __has_include(<QtGui/qguiapplication_platform.h>)
#include <QtGui/qguiapplication_platform.h>
// xcb's XKB header names a field "explicit", which C++ reserves.
#define explicit xcb_explicit
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#define TANDREL_HAVE_XKB_X11 1
#endif

Q_LOGGING_CATEGORY(lcKeyboardLayout, "tandrel.kit.keyboardlayout")

namespace kit {
namespace {

// One deleter for all three handles; the pointer's type picks the matching unref.
struct XkbDeleter {
    void operator()(xkb_context* c) const { xkb_context_unref(c); }
    void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
    void operator()(xkb_state* s) const { xkb_state_unref(s); }
};
using ContextPtr = std::unique_ptr<xkb_context, XkbDeleter>;
using KeymapPtr = std::unique_ptr<xkb_keymap, XkbDeleter>;
using StatePtr = std::unique_ptr<xkb_state, XkbDeleter>;

ContextPtr newContext() {
    return ContextPtr(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
}

// The text of one key in one layout group, with or without Shift, read from a scratch state so that the keys the
// user holds never colour the answer.
QString keyText(xkb_keymap* keymap, xkb_layout_index_t group, quint32 code, bool shift) {
    // A code the keymap does not define has no name and types nothing.
    if (!keymap || !xkb_keymap_key_get_name(keymap, code))
        return {};
    StatePtr state(xkb_state_new(keymap));
    if (!state)
        return {};
    xkb_mod_mask_t mods = 0;
    if (shift) {
        // The index is a bit position: index 0 gives mask 1. A keymap without Shift leaves the
        // mask empty, so the key answers as if unshifted.
        const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_SHIFT);
        if (index != XKB_MOD_INVALID)
            mods = xkb_mod_mask_t(1) << index;
    }
    // The group is passed as the locked layout with the other two layout parts zero, so it alone
    // decides the effective layout.
    xkb_state_update_mask(state.get(), mods, 0, 0, 0, 0, group);
    char buffer[64];
    const int length = xkb_state_key_get_utf8(state.get(), code, buffer, sizeof buffer);
    // The length returned is what the text needs, not what was written; at 64 or more the buffer
    // holds a cut-off text, which is refused.
    if (length <= 0 || length >= int(sizeof buffer))
        return {};
    return QString::fromUtf8(buffer, length);
}

// A layout compiled from names; it never changes.
class NamedLayout final : public KeyboardLayoutProvider {
public:
    NamedLayout(ContextPtr context, KeymapPtr keymap, QString identifier)
        : m_context(std::move(context)), m_keymap(std::move(keymap)), m_identifier(std::move(identifier)) {}
    QString identifier() override { return m_identifier; }
    // Group 0 is fixed, so of a list such as "us,de" only the first layout answers.
    QString text(quint32 code, bool shift) override { return keyText(m_keymap.get(), 0, code, shift); }

private:
    ContextPtr m_context;
    KeymapPtr m_keymap;
    QString m_identifier;
};

// The names the system is configured with: XKB's own variables first, then the console's keyboard settings.
struct XkbNames {
    QString layout, variant, model, options;
};

XkbNames configuredNames() {
    XkbNames names{qEnvironmentVariable("XKB_DEFAULT_LAYOUT"), qEnvironmentVariable("XKB_DEFAULT_VARIANT"),
                   qEnvironmentVariable("XKB_DEFAULT_MODEL"), qEnvironmentVariable("XKB_DEFAULT_OPTIONS")};
    // A layout in the environment settles all four names. Without one, the file's lines replace
    // the matching names, and names it does not set keep their environment values.
    if (!names.layout.isEmpty())
        return names;
    QFile file(QStringLiteral("/etc/default/keyboard"));
    if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024)
        return names;
    // Takes one assignment per line, quoted or not: XKBLAYOUT="de" yields XKBLAYOUT and de. Lines
    // starting with # do not match.
    static const QRegularExpression line(QStringLiteral("^\\s*(XKB[A-Z]+)\\s*=\\s*\"?([^\"\\n]*)\"?\\s*$"),
                                         QRegularExpression::MultilineOption);
    const QString text = QString::fromUtf8(file.readAll());
    for (auto it = line.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        const QString key = match.captured(1), value = match.captured(2).trimmed();
        if (key == u"XKBLAYOUT")
            names.layout = value;
        else if (key == u"XKBVARIANT")
            names.variant = value;
        else if (key == u"XKBMODEL")
            names.model = value;
        else if (key == u"XKBOPTIONS")
            names.options = value;
    }
    return names;
}

#ifdef TANDREL_HAVE_XKB_X11
// The X display's keymap. Qt's own keyboard handling asks the server for the keyboard's XKB events on the shared
// connection; this filter reads the same events to follow layout switches and keymap changes.
class X11Layout final : public KeyboardLayoutProvider, public QAbstractNativeEventFilter {
public:
    // Null when the server lacks the XKB extension, no core keyboard is found or the first keymap
    // load fails. The event filter goes in last, so a layout that failed to load is never
    // registered.
    static std::unique_ptr<X11Layout> make(xcb_connection_t* connection) {
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_xkb_id);
        if (!extension || !extension->present)
            return nullptr;
        const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
        ContextPtr context = newContext();
        if (device < 0 || !context)
            return nullptr;
        auto layout = std::unique_ptr<X11Layout>(new X11Layout(connection, device, extension->first_event,
                                                               std::move(context)));
        if (!layout->reload())
            return nullptr;
        QCoreApplication::instance()->installNativeEventFilter(layout.get());
        return layout;
    }
    ~X11Layout() override {
        // The provider lives in a function static, which can outlast the application object; a
        // filter can only be removed while that exists.
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    QString identifier() override {
        // A failed reload keeps the old keymap and leaves m_stale set, so the next call tries
        // again.
        if (m_stale)
            reload();
        const xkb_layout_index_t group = currentGroup();
        const char* name = m_keymap ? xkb_keymap_layout_get_name(m_keymap.get(), group) : nullptr;
        // The group number is part of the name, so switching between two groups with equal names
        // still changes the identifier.
        return QStringLiteral("x11:%1:%2").arg(QString::fromUtf8(name ? name : "")).arg(group);
    }
    QString text(quint32 code, bool shift) override {
        if (m_stale)
            reload();
        return keyText(m_keymap.get(), currentGroup(), code, shift);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || !message)
            return false;
        auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks events sent by another client and is masked off. XKB events share a
        // single response code, so their kind is read separately below.
        if ((event->response_type & 0x7f) != m_firstEvent)
            return false;
        const uint8_t kind = event->pad0; // the XKB event's own type follows the response type
        // Only marked here: a burst of notifications then costs one reload, and no server round
        // trip runs inside the filter.
        if (kind == XCB_XKB_NEW_KEYBOARD_NOTIFY || kind == XCB_XKB_MAP_NOTIFY)
            m_stale = true;
        else if (kind == XCB_XKB_STATE_NOTIFY && m_state) {
            auto* state = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
            // Other devices have their own state, and their events must not move this one's group.
            if (state->deviceID == m_device)
                xkb_state_update_mask(m_state.get(), state->baseMods, state->latchedMods, state->lockedMods,
                                      state->baseGroup, state->latchedGroup, state->lockedGroup);
        }
        // The event is never consumed, because Qt's own keyboard handling needs it too.
        return false;
    }

private:
    X11Layout(xcb_connection_t* connection, int32_t device, uint8_t firstEvent, ContextPtr context)
        : m_connection(connection), m_device(device), m_firstEvent(firstEvent), m_context(std::move(context)) {}

    // Builds the new keymap and state before replacing either, so a failure leaves the old,
    // matching pair in use.
    bool reload() {
        KeymapPtr keymap(
            xkb_x11_keymap_new_from_device(m_context.get(), m_connection, m_device, XKB_KEYMAP_COMPILE_NO_FLAGS));
        if (!keymap)
            return false;
        StatePtr state(xkb_x11_state_new_from_device(keymap.get(), m_connection, m_device));
        if (!state)
            return false;
        m_keymap = std::move(keymap);
        m_state = std::move(state);
        m_stale = false;
        return true;
    }
    xkb_layout_index_t currentGroup() const {
        // The effective layout combines the base, latched and locked groups, so a temporary switch
        // counts as well.
        return m_state ? xkb_state_serialize_layout(m_state.get(), XKB_STATE_LAYOUT_EFFECTIVE) : 0;
    }

    xcb_connection_t* m_connection;
    int32_t m_device;
    uint8_t m_firstEvent;
    ContextPtr m_context;
    KeymapPtr m_keymap;
    StatePtr m_state;
    bool m_stale = false;
};
#endif

std::unique_ptr<KeyboardLayoutProvider> makeSystemProvider() {
#ifdef TANDREL_HAVE_XKB_X11
    // The interface is null on platforms other than X11, which leads to the configured names
    // without a warning.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 && x11->connection()) {
        if (auto layout = X11Layout::make(x11->connection()))
            return layout;
        qCWarning(lcKeyboardLayout) << "The display's keymap cannot be read; using the configured layout.";
    }
#endif
    const XkbNames names = configuredNames();
    return KeyboardLayout::fromNames(names.layout, names.variant, names.model, names.options);
}

struct ProviderState {
    std::shared_ptr<KeyboardLayoutProvider> replacement;
    std::unique_ptr<KeyboardLayoutProvider> system;
    // Set even when no provider could be made, so a failure is remembered and not retried on each
    // call.
    bool systemMade = false;
};

ProviderState& providerState() {
    static ProviderState state;
    return state;
}

} // namespace

// The pointer stays owned by the shared state or by whoever set the replacement. Ask again after
// setProvider, which may release the earlier replacement.
KeyboardLayoutProvider* KeyboardLayout::current() {
    ProviderState& state = providerState();
    if (state.replacement)
        return state.replacement.get();
    if (!state.systemMade) {
        state.systemMade = true;
        state.system = makeSystemProvider();
    }
    return state.system.get();
}

void KeyboardLayout::setProvider(std::shared_ptr<KeyboardLayoutProvider> provider) {
    // The system provider stays cached beneath, so clearing the replacement brings back the same
    // object.
    providerState().replacement = std::move(provider);
}

std::unique_ptr<KeyboardLayoutProvider> KeyboardLayout::fromNames(const QString& layout, const QString& variant,
                                                                  const QString& model, const QString& options) {
    ContextPtr context = newContext();
    if (!context)
        return nullptr;
    // These arrays must live until the keymap is compiled, as names only points into them.
    const QByteArray l = layout.toUtf8(), v = variant.toUtf8(), m = model.toUtf8(), o = options.toUtf8();
    // Empty names fall back to XKB's defaults.
    const xkb_rule_names names{nullptr, m.isEmpty() ? nullptr : m.constData(), l.isEmpty() ? nullptr : l.constData(),
                               v.isEmpty() ? nullptr : v.constData(), o.isEmpty() ? nullptr : o.constData()};
    KeymapPtr keymap(xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap)
        return nullptr;
    // "de" with variant "nodeadkeys" becomes "xkb:de(nodeadkeys)"; an empty layout and variant
    // give "xkb:default()".
    const QString identifier = QStringLiteral("xkb:%1(%2)").arg(layout.isEmpty() ? QStringLiteral("default") : layout,
                                                                 variant);
    return std::make_unique<NamedLayout>(std::move(context), std::move(keymap), identifier);
}

} // namespace kit
