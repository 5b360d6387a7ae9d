/*
 * Keeps the paste choice in one shared preference and builds a radio-button view that edits it. A
 * click stores the button's id through setCurrentPasteBehavior, and an observer of the preference
 * checks the matching button, so several views stay in step. The button ids are the enum's
 * numbers, so clicks and stored values convert by a plain cast.
 */
#include "Frameworks/VeskUI/VUIPasteSettingViewProvider.h"

#include "Frameworks/VeskFoundation/VFPreference.h"
#include "Platform/Foundation/Bundle.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

std::shared_ptr<VFPreference> VUIPasteSettingViewProvider::pasteBehaviorPreference() {
    // Made on first use and then kept, so the getter, the setter and the observers share one
    // object.
    static const std::shared_ptr<VFPreference> preference =
        VFPreference::preferenceForKey(QStringLiteral("VUIPasteBehavior"), int(VUIPasteKind::MatchStyle));
    return preference;
}

VUIPasteKind VUIPasteSettingViewProvider::currentPasteBehavior() {
    const int value = pasteBehaviorPreference()->integerValue();
    // The range is checked before the cast: a stored 0 or 7 gives MatchStyle, so callers never get
    // Default back.
    if (value < int(VUIPasteKind::MatchStyle) || value > int(VUIPasteKind::KeepFormattingStripStructure))
        return VUIPasteKind::MatchStyle;
    return VUIPasteKind(value);
}

void VUIPasteSettingViewProvider::setCurrentPasteBehavior(VUIPasteKind kind) {
    // Default refers to the setting itself and can't be its value, so the stored choice stays as
    // it was.
    if (kind == VUIPasteKind::Default)
        return;
    pasteBehaviorPreference()->setIntegerValue(int(kind));
}

QWidget* VUIPasteSettingViewProvider::newPasteSettingViewIncludingOffset(bool includingOffset) {
    auto* view = new QWidget();
    view->setObjectName(QStringLiteral("PasteSettingView"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(includingOffset ? 20 : 0, 0, 0, 0);
    layout->addWidget(new QLabel(kit::localized(QStringLiteral("Styled text pasted from other apps:"))));
    auto* group = new QButtonGroup(view);
    const QStringList titles = {kit::localized(QStringLiteral("Match the outline's style")),
                                kit::localized(QStringLiteral("Keep its formatting")),
                                kit::localized(QStringLiteral("Keep its formatting, without the outline structure"))};
    for (int kind = 1; kind <= 3; ++kind) {
        auto* button = new QRadioButton(titles.at(kind - 1));
        button->setObjectName(QStringLiteral("PasteKind%1").arg(kind));
        group->addButton(button, kind);
        layout->addWidget(button);
    }
    // setChecked does not send idClicked, so updating the buttons here writes nothing back to the
    // preference.
    auto show = [group] {
        if (QAbstractButton* button = group->button(int(currentPasteBehavior())))
            button->setChecked(true);
    };
    show();
    QObject::connect(group, &QButtonGroup::idClicked, view,
                     [](int id) { setCurrentPasteBehavior(VUIPasteKind(id)); });
    // The view lives inside the pane; the token ends with it.
    auto* token = new kit::ObserverToken(pasteBehaviorPreference()->observe([show](const VFPreference&) { show(); }));
    QObject::connect(view, &QObject::destroyed, [token] { delete token; });
    return view;
}
