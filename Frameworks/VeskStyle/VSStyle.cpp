/*
 * Resolves and edits the attribute values of a style that draws on other styles. Reads go through
 * findDefiningStyle, which searches the style's own values and then, recursively, its inherited
 * and cascade styles, before the attribute's default is used. Edits come down to setValue for one
 * attribute, applyState for own values and inherited styles together, or setCascadeStyles, and
 * each of these puts the change between notifyWillChange and notifyDidChange. The look-up has no
 * guard against loops, so every method that adds a style first asks wouldMakeCycle. Undo steps
 * call the same setters again, so undoing also notifies listeners.
 */
#include "Frameworks/VeskStyle/VSStyle.h"

#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskStyle/VSStyleAttributeReference.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"
#include "Frameworks/VeskStyle/VSStyleOwner.h"
#include "Frameworks/VeskStyle/VSTextAttributes.h"
#include "Platform/Foundation/UndoManager.h"

#include <QCoreApplication>
#include <QFont>
#include <QPainter>
#include <QSet>

#include <algorithm>

namespace {

// Two nulls count as equal whatever their types, and a null never equals a real value. Plain
// QVariant comparison would tell an invalid variant from a typed null, and setValue would then
// report a change where there is none.
bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

// The context string is part of the look-up key for translations, so changing it loses the
// existing ones. Text without a translation comes back as it was passed in.
QString tr(const char* text) {
    return QCoreApplication::translate("VeskStyle", text);
}

} // namespace

VSStyle::VSStyle(const std::shared_ptr<VSStyleContext>& context, VSStyleOwner* owner)
    : m_context(context)
    , m_owner(owner) {}

// The inherited and cascade styles are shared with the other style, not cloned, so a later edit to
// one of them shows through both. Own values are copied and diverge from here on.
VSStyle::VSStyle(const VSStyle& other)
    : std::enable_shared_from_this<VSStyle>()
    , m_context(other.m_context)
    , m_values(other.m_values)
    , m_inherited(other.m_inherited)
    , m_cascade(other.m_cascade) {}

VSStyle::~VSStyle() = default;

std::shared_ptr<VSStyle> VSStyle::create(const std::shared_ptr<VSStyleContext>& context, VSStyleOwner* owner) {
    return std::make_shared<VSStyle>(context, owner);
}

std::shared_ptr<VSStyle> VSStyle::create(const std::shared_ptr<VSStyleContext>& context, VSStyleOwner* owner,
                                         const VSStyleList& cascade) {
    auto style = std::make_shared<VSStyle>(context, owner);
    // Nulls are skipped, and a style listed twice keeps its first place, since the order decides
    // which style wins a look-up.
    for (const auto& each : cascade)
        if (each && !style->wouldMakeCycle(each.get()) && !style->m_cascade.contains(each))
            style->m_cascade.append(each);
    return style;
}

std::shared_ptr<VSStyle> VSStyle::createWithStyle(const VSStyle& other) {
    return std::make_shared<VSStyle>(other);
}

bool VSStyle::isEditable() const {
    return !m_owner || m_owner->isStyleEditable(this);
}

kit::UndoManager* VSStyle::undoManagerIfUndoIsEnabled() const {
    std::shared_ptr<VSStyleContext> context = m_context.lock();
    // Undo turned off in the context wins over whatever the owner would answer. A context that no
    // longer exists doesn't block the owner, but a style with neither gets null.
    if (context && !context->isUndoEnabled())
        return nullptr;
    // An owner decides alone (a display-only style's owner can answer none); without one the context's.
    if (m_owner)
        return m_owner->undoManagerForStyle(this);
    return context ? context->undoManager() : nullptr;
}

// --- Look-up ---

VSStyle::ValueList::const_iterator VSStyle::findValue(const VSStyleAttribute* attribute) const {
    // The binary search relies on m_values being sorted by attribute pointer, which applyValue
    // maintains. A null attribute is never stored, so looking one up finds nothing.
    auto it = std::lower_bound(m_values.begin(), m_values.end(), attribute,
                               [](const auto& entry, const VSStyleAttribute* a) { return entry.first < a; });
    return it != m_values.end() && it->first == attribute ? it : m_values.end();
}

// The search is depth first: everything the first inherited style reaches, its own cascade
// included, comes before the second inherited style. With A and B inherited, a size set only in
// A's cascade style beats a size set directly in B. The recursion ends only because cycles are
// refused when styles are added.
const VSStyle* VSStyle::findDefiningStyle(const VSStyleAttribute* attribute, bool includeSelf) const {
    if (includeSelf && findValue(attribute) != m_values.end())
        return this;
    for (const auto& style : m_inherited)
        if (const VSStyle* found = style->findDefiningStyle(attribute, true))
            return found;
    for (const auto& style : m_cascade)
        if (const VSStyle* found = style->findDefiningStyle(attribute, true))
            return found;
    return nullptr;
}

QVariant VSStyle::valueForAttribute(const VSStyleAttribute* attribute) const {
    if (!attribute)
        return {};
    const VSStyle* style = findDefiningStyle(attribute, true);
    return style ? style->localValueForAttribute(attribute) : attribute->defaultValue();
}

QVariant VSStyle::valueForAttributeKey(const QString& key) const {
    return valueForAttribute(VSStyleAttribute::attributeForKey(key));
}

QVariant VSStyle::inheritedValueForAttribute(const VSStyleAttribute* attribute) const {
    if (!attribute)
        return {};
    // Passing false skips only this style's own value, so the answer is what would apply once that
    // value is removed. setFontDescriptor uses this to spot redundant values.
    const VSStyle* style = findDefiningStyle(attribute, false);
    return style ? style->localValueForAttribute(attribute) : attribute->defaultValue();
}

const VSStyle* VSStyle::styleDefiningAttribute(const VSStyleAttribute* attribute) const {
    return attribute ? findDefiningStyle(attribute, true) : nullptr;
}

QVariant VSStyle::localValueForAttribute(const VSStyleAttribute* attribute) const {
    auto it = findValue(attribute);
    return it != m_values.end() ? it->second : QVariant();
}

bool VSStyle::hasLocalValueForAttribute(const VSStyleAttribute* attribute) const {
    return findValue(attribute) != m_values.end();
}

QList<const VSStyleAttribute*> VSStyle::locallyDefinedAttributes() const {
    QList<const VSStyleAttribute*> result;
    for (const auto& entry : m_values)
        result.append(entry.first);
    // m_values is in pointer order, which can differ from run to run; sorting by key gives callers
    // a stable order.
    std::sort(result.begin(), result.end(), [](auto a, auto b) { return a->key() < b->key(); });
    return result;
}

VSAttributeValues VSStyle::copyLocallyDefinedAttributes() const {
    VSAttributeValues result;
    for (const auto& entry : m_values)
        result.insert(entry.first->key(), entry.second);
    return result;
}

// --- Changes ---

void VSStyle::notifyWillChange(const VSStyleChange& change) {
    // Listeners may add or remove themselves while being told, so the loop runs over a copy. The
    // check against m_listeners then skips one that was removed by an earlier listener in the same
    // round, whose pointer may already dangle. One added during the round is not told until the
    // next notice.
    const auto listeners = m_listeners;
    for (VSStyleListener* listener : listeners)
        if (m_listeners.contains(listener))
            listener->styleWillChange(this, change);
    if (auto context = m_context.lock())
        context->styleWillChange(this, change);
}

void VSStyle::notifyDidChange(const VSStyleChange& change) {
    const auto listeners = m_listeners;
    for (VSStyleListener* listener : listeners)
        if (m_listeners.contains(listener))
            listener->styleDidChange(this, change);
    if (auto context = m_context.lock())
        context->styleDidChange(this, change);
}

void VSStyle::registerUndo(std::function<void(VSStyle&)> undo) {
    kit::UndoManager* manager = undoManagerIfUndoIsEnabled();
    // A style that no shared_ptr owns has nothing to keep it alive for the undo step, so no step
    // is registered for it.
    std::shared_ptr<VSStyle> self = weak_from_this().lock();
    if (!manager || !self)
        return;
    // The step keeps the style alive, so undo works after its owner let go of it.
    manager->registerUndo(this, [self, undo = std::move(undo)] { undo(*self); });
}

// Changes the list only: no validation, notice or undo, which are left to the callers. A null
// value erases the entry, so a stored value is never null and the presence of an entry means the
// style defines the attribute.
void VSStyle::applyValue(const VSStyleAttribute* attribute, const QVariant& value, bool) {
    auto it = std::lower_bound(m_values.begin(), m_values.end(), attribute,
                               [](const auto& entry, const VSStyleAttribute* a) { return entry.first < a; });
    const bool present = it != m_values.end() && it->first == attribute;
    if (value.isNull()) {
        if (present)
            m_values.erase(it);
    } else if (present) {
        it->second = value;
    } else {
        // The lower_bound position is where the new entry keeps the list sorted, as findValue
        // needs.
        m_values.insert(it, {attribute, value});
    }
}

bool VSStyle::setValue(const QVariant& value, const VSStyleAttribute* attribute, bool isExplicitUserAction) {
    if (!attribute)
        return false;
    bool ok = false;
    // A reference is unwrapped first, so validation and storage deal with the plain value it
    // holds.
    const QVariant validated =
        attribute->validatedValue(value.metaType() == QMetaType::fromType<VSStyleAttributeReference>()
                                      ? value.value<VSStyleAttributeReference>().value()
                                      : value,
                                  &ok);
    if (!ok)
        return false;
    // The comparison is with the style's own value, not the effective one. If 12 is inherited and
    // nothing is set here, setting 12 still stores an own 12, which then stays when the inherited
    // value changes.
    const QVariant old = localValueForAttribute(attribute);
    if (sameValue(old, validated))
        return true;
    const VSStyleChange change{VSStyleChange::Kind::Value, attribute, isExplicitUserAction};
    // Must come before applyValue, so that listeners can still read the old value.
    notifyWillChange(change);
    applyValue(attribute, validated, isExplicitUserAction);
    // When there was no own value, old is null and undoing removes the new one again. The step
    // calls setValue as an explicit action, so running it registers the opposite step in turn.
    if (isExplicitUserAction)
        registerUndo([old, attribute](VSStyle& style) { style.setValue(old, attribute, true); });
    notifyDidChange(change);
    return true;
}

bool VSStyle::setValueForAttributeKey(const QVariant& value, const QString& key, bool isExplicitUserAction) {
    return setValue(value, VSStyleAttribute::attributeForKey(key), isExplicitUserAction);
}

// Swaps own values and inherited styles as one change with one notice pair and at most one undo
// step; the cascade is not part of it. When both equal the current state, nothing is told or
// registered.
void VSStyle::applyState(ValueList values, VSStyleList inherited, const VSStyleChange& change) {
    if (values == m_values && inherited == m_inherited)
        return;
    notifyWillChange(change);
    ValueList oldValues = std::exchange(m_values, std::move(values));
    VSStyleList oldInherited = std::exchange(m_inherited, std::move(inherited));
    // The step captures the same change record, so undoing reports the same kind of change and,
    // being explicit too, registers its own reverse.
    if (change.isExplicitUserAction)
        registerUndo(
            [oldValues, oldInherited, change](VSStyle& style) { style.applyState(oldValues, oldInherited, change); });
    notifyDidChange(change);
}

// Merges into the present own values: attributes not named in the map stay as they are. For
// example, with an own size of 12 and a map holding size 14 and an unknown key, the size becomes
// 14 and the unknown key goes to rejectedKeys.
void VSStyle::setLocallyDefinedAttributes(const VSAttributeValues& values, QStringList* rejectedKeys) {
    // m_values serves as the work area for applyValue, so the starting state is saved here. No
    // listener is called until the list has been restored.
    const ValueList before = m_values;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const VSStyleAttribute* attribute = VSStyleAttribute::attributeForKey(it.key());
        bool ok = false;
        const QVariant value = attribute ? attribute->validatedValue(it.value(), &ok) : QVariant();
        if (!ok) {
            if (rejectedKeys)
                rejectedKeys->append(it.key());
            continue;
        }
        applyValue(attribute, value, false);
    }
    // Restore, then apply as one change so listeners see before and after.
    ValueList after = std::exchange(m_values, before);
    applyState(after, m_inherited, {VSStyleChange::Kind::Reset, nullptr, false});
}

void VSStyle::filterLocallyDefinedAttributesUsingPredicate(
    const std::function<bool(const VSStyleAttribute*, const QVariant&)>& predicate, bool isExplicitUserAction) {
    // Filtering in order keeps the list sorted. If the predicate accepts everything, applyState
    // sees an equal list and does nothing.
    ValueList kept;
    for (const auto& entry : m_values)
        if (predicate(entry.first, entry.second))
            kept.push_back(entry);
    applyState(kept, m_inherited, {VSStyleChange::Kind::Reset, nullptr, isExplicitUserAction});
}

void VSStyle::removeLocallyDefinedAttributesAndInheritedNamedStyles() {
    // Cascade styles stay, so the effective values fall back to those and then to the defaults.
    applyState({}, {}, {VSStyleChange::Kind::Reset, nullptr, true});
}

void VSStyle::setStyle(const VSStyle& other) {
    if (&other == this)
        return;
    VSStyleList inherited;
    // Inherited styles that are this style or depend on it are dropped, as taking them over would
    // close a loop. The other style's cascade is not taken over.
    for (const auto& style : other.m_inherited)
        if (!wouldMakeCycle(style.get()))
            inherited.append(style);
    applyState(other.m_values, inherited, {VSStyleChange::Kind::Reset, nullptr, true});
}

// Goes through setValue for each attribute, so a single call can send up to four notice pairs and,
// for an explicit action, register as many undo steps.
void VSStyle::setFontDescriptor(const QFont& font, const QSet<QString>& allowedRedundantAttributeKeys,
                                bool isExplicitUserAction) {
    // QFont gives a point size of -1 when its size was set in pixels. The value is then left
    // invalid and skipped below, so the style's size stays untouched.
    const std::pair<const VSStyleAttribute*, QVariant> values[] = {
        {VSStyleAttribute::fontFamilyName(), font.family()},
        {VSStyleAttribute::fontSize(), font.pointSizeF() > 0 ? QVariant(font.pointSizeF()) : QVariant()},
        {VSStyleAttribute::fontWeight(), VSStyleWeightForTextWeight(font.weight())},
        {VSStyleAttribute::fontItalic(), font.italic()}};
    for (const auto& [attribute, value] : values) {
        if (!value.isValid())
            continue;
        // The font's value is validated before comparing, so that both sides are in the form the
        // attribute stores. With 12 inherited and an own 14, a 12-point font removes the own 14
        // instead of storing 12, unless the size key is in the allowed set.
        const bool redundant = sameValue(inheritedValueForAttribute(attribute), attribute->validatedValue(value));
        if (redundant && !allowedRedundantAttributeKeys.contains(attribute->key()))
            setValue(QVariant(), attribute, isExplicitUserAction);
        else
            setValue(value, attribute, isExplicitUserAction);
    }
}

kit::TextAttributes VSStyle::textAttributes() const {
    return VSTextAttributesForStyle(*this);
}

QSize VSStyle::bestSingleChitSize() {
    return QSize(16, 16);
}

QImage VSStyle::chitWithSize(QSize size, double scale) const {
    if (size.isEmpty() || scale <= 0)
        return {};
    // The image is allocated in device pixels while drawing stays in logical units: a 16 by 16
    // chit at scale 2 has 32 by 32 pixels but is still painted within 16 by 16.
    QImage image((QSizeF(size) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(QPointF(0, 0), QSizeF(size));
    QColor background = valueForAttribute(VSStyleAttribute::backgroundColor()).value<QColor>();
    // A missing or fully transparent background is painted white, so the letter has something to
    // stand on.
    if (!background.isValid() || background.alpha() == 0)
        background = Qt::white;
    painter.setPen(QColor(0, 0, 0, 64));
    painter.setBrush(background);
    // The half-unit inset keeps the one-unit outline inside the image and, at scale 1, centred on
    // whole pixels.
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    QFont font(valueForAttribute(VSStyleAttribute::fontFamilyName()).toString());
    // The letter takes 70 percent of the height, rounded down, but at least 6: a height of 16
    // gives 11, and a height of 8 gives 6 rather than 5.
    font.setPixelSize(std::max(6, int(size.height() * 0.7)));
    font.setWeight(
        QFont::Weight(VSTextWeightForStyleWeight(valueForAttribute(VSStyleAttribute::fontWeight()).toInt())));
    font.setItalic(valueForAttribute(VSStyleAttribute::fontItalic()).toBool());
    painter.setFont(font);
    painter.setPen(valueForAttribute(VSStyleAttribute::fontFillColor()).value<QColor>());
    painter.drawText(bounds, Qt::AlignCenter, QStringLiteral("a"));
    return image;
}

// --- Inheritance ---

bool VSStyle::wouldMakeCycle(const VSStyle* style) const {
    // Adding a style closes a loop exactly when that style already reaches this one. The style
    // itself counts too, because the walk starts with the style it is called on.
    return style && style->isInfluencedByStyle(this);
}

bool VSStyle::isInfluencedByStyle(const VSStyle* style) const {
    if (!style)
        return false;
    // The visitor stops at the style looked for, and iterateStyles returns false when stopped,
    // hence the negation.
    return !iterateStyles([style](const VSStyle* s) { return s != style; });
}

bool VSStyle::addInheritedStyle(const std::shared_ptr<VSStyle>& style) {
    return insertInheritedStyle(style, 0);
}

bool VSStyle::insertInheritedStyle(const std::shared_ptr<VSStyle>& style, int index) {
    // An index equal to the size is allowed and appends, giving the style the lowest priority
    // among the inherited ones. All checks come before any change, so a refusal leaves no notice
    // or undo step.
    if (!style || m_inherited.contains(style) || wouldMakeCycle(style.get()) || index < 0 || index > m_inherited.size())
        return false;
    VSStyleList inherited = m_inherited;
    inherited.insert(index, style);
    applyState(m_values, inherited, {VSStyleChange::Kind::InheritedStyles, nullptr, true});
    return true;
}

bool VSStyle::removeInheritedStyle(const std::shared_ptr<VSStyle>& style) {
    if (!style || !m_inherited.contains(style))
        return false;
    VSStyleList inherited = m_inherited;
    inherited.removeAll(style);
    applyState(m_values, inherited, {VSStyleChange::Kind::InheritedStyles, nullptr, true});
    return true;
}

void VSStyle::setCascadeStyles(const VSStyleList& styles) {
    VSStyleList cascade;
    // Collects into a new list first, so that an arrangement which comes out the same sends no
    // notice. The order counts: the same styles in another order are a change.
    for (const auto& style : styles)
        if (style && !wouldMakeCycle(style.get()) && !cascade.contains(style))
            cascade.append(style);
    if (cascade == m_cascade)
        return;
    const VSStyleChange change{VSStyleChange::Kind::CascadeStyles, nullptr, false};
    notifyWillChange(change);
    m_cascade = cascade;
    notifyDidChange(change);
}

bool VSStyle::iterateStyles(const std::function<bool(const VSStyle*)>& visitor) const {
    // One set serves the whole walk, so a style reached by two paths is visited only at the first.
    // Meeting it again returns true, meaning carry on, because false would end the entire walk.
    QSet<const VSStyle*> seen;
    std::function<bool(const VSStyle*)> visit = [&](const VSStyle* style) {
        if (seen.contains(style))
            return true;
        seen.insert(style);
        if (!visitor(style))
            return false;
        for (const auto& s : style->m_inherited)
            if (!visit(s.get()))
                return false;
        for (const auto& s : style->m_cascade)
            if (!visit(s.get()))
                return false;
        return true;
    };
    return visit(this);
}

void VSStyle::addListener(VSStyleListener* listener) {
    // Listeners are held as plain pointers and not owned, so each must remove itself before it is
    // destroyed. Adding one twice has no effect, so one removal is enough.
    if (listener && !m_listeners.contains(listener))
        m_listeners.append(listener);
}

void VSStyle::removeListener(VSStyleListener* listener) {
    m_listeners.removeAll(listener);
}

// --- Class operations ---

QVariantList VSStyle::valuesForAttribute(const VSStyleAttribute* attribute, const VSStyleList& styles) {
    QVariantList values;
    for (const auto& style : styles) {
        if (!style)
            continue;
        const QVariant value = style->valueForAttribute(attribute);
        // Values are compared with sameValue, so several styles without a value yield a single
        // null. More than one entry in the result means the styles differ.
        if (std::none_of(values.begin(), values.end(), [&](const QVariant& v) { return sameValue(v, value); }))
            values.append(value);
    }
    return values;
}

QList<int> VSStyle::enumValuesForAttribute(const VSStyleAttribute* attribute, const VSStyleList& styles) {
    QList<int> values;
    if (!attribute)
        return values;
    for (const QVariant& value : valuesForAttribute(attribute, styles)) {
        const int number = attribute->enumForValue(value);
        // Different values can map to the same number, so the numbers need their own check for
        // duplicates.
        if (!values.contains(number))
            values.append(number);
    }
    return values;
}

void VSStyle::setValueInStyles(const QVariant& value, const VSStyleAttribute* attribute, const VSStyleList& styles,
                               bool isExplicitUserAction) {
    // Calls the virtual setValue on each style, so proxies can pass the write on. Styles that
    // refuse the value are passed over silently, and each changed style registers its own undo
    // step.
    for (const auto& style : styles)
        if (style)
            style->setValue(value, attribute, isExplicitUserAction);
}

void VSStyle::setEnumValue(int value, const VSStyleAttribute* attribute, const VSStyleList& styles,
                           bool isExplicitUserAction) {
    if (!attribute)
        return;
    // A number outside the table removes the styles' own values.
    const QString name = attribute->enumTable().nameForEnum(value);
    // Enumeration attributes are set by name, not by number, so the number is translated through
    // the attribute's table first.
    setValueInStyles(name.isEmpty() ? QVariant() : QVariant(name), attribute, styles, isExplicitUserAction);
}

void VSStyle::changeAlignment(const VSStyleList& styles, long value) {
    setEnumValue(int(value), VSStyleAttribute::paragraphAlignment(), styles, true);
}

void VSStyle::changeBaseWritingDirection(const VSStyleList& styles, long value) {
    setEnumValue(int(value), VSStyleAttribute::paragraphBaseWritingDirection(), styles, true);
}

bool VSStyle::isBold() const {
    QVariant value = valueForAttribute(VSStyleAttribute::fontWeight());
    if (!value.isValid())
        value = VSStyleAttribute::fontWeight()->defaultValue();
    // The bound is 9, named "Bold" in fontWeightName, so "Semibold" at 8 does not count as bold.
    return value.toInt() >= BoldFontWeight;
}

QString VSStyle::fontWeightName(int weight) {
    static const char* const names[] = {"Ultralight", "Thin",     "Light",       "Book",       "Regular",
                                        "Medium",     "Demibold", "Semibold",    "Bold",       "Extra Bold",
                                        "Heavy",      "Black",    "Ultra Black", "Extra Black"};
    // Weights start at 1 and the table at 0, so weight 5 reads names[4], "Regular". Anything
    // outside 1 to 14 gets a numbered name such as "Weight 15". The bounds must follow the table's
    // length if names are added.
    if (weight >= 1 && weight <= 14)
        return tr(names[weight - 1]);
    return tr("Weight %1").arg(weight);
}

QString VSStyle::noneUnderlineStyleString() {
    return tr("No Underline");
}
QString VSStyle::noneUnderlinePatternString() {
    return tr("Solid");
}
QString VSStyle::noneStrikethroughStyleString() {
    return tr("No Strikethrough");
}
QString VSStyle::noneStrikethroughPatternString() {
    return tr("Solid");
}
QString VSStyle::fallbackNoneUnderlineString() {
    return tr("None");
}
