#pragma once

#include "Frameworks/VeskStyle/VSStyleListener.h"
#include "Platform/Text/TextAttributes.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QSet>
#include <QSize>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kit {
class UndoManager;
}
class VSStyle;
class VSStyleAttribute;
class VSStyleContext;
class VSStyleOwner;
class QFont;

using VSStyleList = QList<std::shared_ptr<VSStyle>>;
// Locally defined values by attribute key.
using VSAttributeValues = QMap<QString, QVariant>;

// A set of style attribute values with a cascade. The effective value of an attribute is, in this order:
// the style's own (locally defined) value; the effective value in each inherited style (named styles, in
// list order, first wins); the effective value in each cascade style (level style, column style, base
// style, as the owner arranges them); the attribute's default value.
//
// Ownership: styles are shared (std::shared_ptr); a style keeps its inherited and cascade styles alive and
// refers to its context weakly (the context's owner keeps it). A style never inherits from itself, directly
// or through others: such an addition is refused.
//
// Undo: explicit user actions register their undo with undoManagerIfUndoIsEnabled(); changes that are not
// explicit user actions (set-up, import clean-up) are not undoable.
class VSStyle : public std::enable_shared_from_this<VSStyle> {
public:
    explicit VSStyle(const std::shared_ptr<VSStyleContext>& context, VSStyleOwner* owner = nullptr);
    // A style based on another (initWithStyle:): same context, the other's own values, inherited and
    // cascade styles; no owner and no listeners.
    explicit VSStyle(const VSStyle& other);
    VSStyle& operator=(const VSStyle&) = delete;
    virtual ~VSStyle();

    static std::shared_ptr<VSStyle> create(const std::shared_ptr<VSStyleContext>& context,
                                           VSStyleOwner* owner = nullptr);
    // A new style that cascades to `cascade` from the start: no one can listen to it yet, so nothing is told (rows
    // make their styles when first shown, and that changes nothing on screen).
    static std::shared_ptr<VSStyle> create(const std::shared_ptr<VSStyleContext>& context, VSStyleOwner* owner,
                                           const VSStyleList& cascade);
    static std::shared_ptr<VSStyle> createWithStyle(const VSStyle& other);

    std::shared_ptr<VSStyleContext> context() const { return m_context.lock(); }
    VSStyleOwner* owner() const { return m_owner; }
    void setOwner(VSStyleOwner* owner) { m_owner = owner; }
    // The owner's answer; a style without an owner is editable.
    bool isEditable() const;
    // The owner's undo manager (none when the owner gives none), or the context's for a style without an
    // owner (named styles, run styles of text); null when the context has undo turned off.
    kit::UndoManager* undoManagerIfUndoIsEnabled() const;

    virtual bool isNamedStyle() const { return false; }
    // The paragraph styles of a text selection; empty for an ordinary style (callers use the style itself).
    virtual VSStyleList selectedParagraphStyles() const { return {}; }

    // Effective values.
    // The text attributes the style gives (font, colours, lines, paragraph); see VSTextAttributes.h.
    kit::TextAttributes textAttributes() const;
    QVariant valueForAttribute(const VSStyleAttribute* attribute) const;
    QVariant valueForAttributeKey(const QString& key) const; // null for an unknown key
    // The value this style would have without its own value.
    QVariant inheritedValueForAttribute(const VSStyleAttribute* attribute) const;
    // The style the effective value comes from; null when it is the default.
    const VSStyle* styleDefiningAttribute(const VSStyleAttribute* attribute) const;

    // Own values.
    QVariant localValueForAttribute(const VSStyleAttribute* attribute) const;
    bool hasLocalValueForAttribute(const VSStyleAttribute* attribute) const;
    bool hasLocallyDefinedAttributes() const { return !m_values.empty(); }
    QList<const VSStyleAttribute*> locallyDefinedAttributes() const;
    VSAttributeValues copyLocallyDefinedAttributes() const;

    // Sets the style's own value; a null value removes it so that the inherited value applies. False (and
    // nothing changes) for a value of the wrong type or an unknown key. Setting the current own value again
    // changes nothing and registers no undo.
    // A VSStyleAttributeReference as value stands for the value it holds. Proxies of other styles
    // (a text selection, a filtered style) pass the write on.
    virtual bool setValue(const QVariant& value, const VSStyleAttribute* attribute, bool isExplicitUserAction);
    bool setValueForAttributeKey(const QVariant& value, const QString& key, bool isExplicitUserAction);
    // Sets several own values at once (file loading); unknown keys and bad values are skipped and named in
    // *rejectedKeys. Not undoable, one change notice.
    void setLocallyDefinedAttributes(const VSAttributeValues& values, QStringList* rejectedKeys = nullptr);
    // Keeps only the own values the predicate accepts.
    void filterLocallyDefinedAttributesUsingPredicate(
        const std::function<bool(const VSStyleAttribute*, const QVariant&)>& predicate, bool isExplicitUserAction);
    void removeLocallyDefinedAttributesAndInheritedNamedStyles();
    // Takes the other style's own values and inherited styles in place of this style's (undoable).
    void setStyle(const VSStyle& other);
    // Sets family, size, weight and italic from a font. A value the style would have anyway is not set
    // as its own, unless its attribute key is among allowedRedundantAttributeKeys.
    void setFontDescriptor(const QFont& font, const QSet<QString>& allowedRedundantAttributeKeys,
                           bool isExplicitUserAction = false);
    // Colours of this style keep their value when the appearance inverts colours.
    bool optsOutOfColorInversion() const { return m_optsOutOfColorInversion; }
    void setOptsOutOfColorInversion(bool optsOut) { m_optsOutOfColorInversion = optsOut; }
    // A swatch of the style (text colour on background, in the style's font) for menus and palettes.
    QImage chitWithSize(QSize size, double scale) const;
    static QSize bestSingleChitSize();

    // Inherited (named) styles, in look-up order.
    const VSStyleList& inheritedStyles() const { return m_inherited; }
    // Puts the style first (it wins over those already inherited). False when already inherited, null, or
    // when it would make a cycle.
    bool addInheritedStyle(const std::shared_ptr<VSStyle>& style);
    bool insertInheritedStyle(const std::shared_ptr<VSStyle>& style, int index);
    bool removeInheritedStyle(const std::shared_ptr<VSStyle>& style);
    // True when the style is this one or one of its inherited or cascade styles, at any depth.
    bool isInfluencedByStyle(const VSStyle* style) const;

    // Cascade styles, arranged by the owner (not undoable, no user action). Styles that would make a cycle
    // are left out.
    const VSStyleList& cascadeStyles() const { return m_cascade; }
    void setCascadeStyles(const VSStyleList& styles);

    // Visits this style, then its inherited and cascade styles depth first, each once; the visitor
    // returns false to stop. Returns false when stopped.
    bool iterateStyles(const std::function<bool(const VSStyle*)>& visitor) const;

    void addListener(VSStyleListener* listener);
    void removeListener(VSStyleListener* listener);

    // Class operations over several styles (the inspectors).
    // Distinct effective values, in the order first found.
    static QVariantList valuesForAttribute(const VSStyleAttribute* attribute, const VSStyleList& styles);
    // Distinct effective numbers of an enumeration attribute.
    static QList<int> enumValuesForAttribute(const VSStyleAttribute* attribute, const VSStyleList& styles);
    static void setValueInStyles(const QVariant& value, const VSStyleAttribute* attribute, const VSStyleList& styles,
                                 bool isExplicitUserAction);
    static void setEnumValue(int value, const VSStyleAttribute* attribute, const VSStyleList& styles,
                             bool isExplicitUserAction);
    static void changeAlignment(const VSStyleList& styles, long value);
    static void changeBaseWritingDirection(const VSStyleList& styles, long value);
    // The name of a font weight ("Regular", "Bold", ...), for menus.
    static QString fontWeightName(int weight);
    // Weights on the 1-14 scale: a style is bold from BoldFontWeight on; plain text is RegularFontWeight.
    static constexpr int RegularFontWeight = 5;
    static constexpr int BoldFontWeight = 9;
    bool isBold() const;
    // Menu titles for the "no line" entry of the line menus.
    static QString noneUnderlineStyleString();
    static QString noneUnderlinePatternString();
    static QString noneStrikethroughStyleString();
    static QString noneStrikethroughPatternString();
    static QString fallbackNoneUnderlineString();

protected:
    void notifyWillChange(const VSStyleChange& change);
    void notifyDidChange(const VSStyleChange& change);

private:
    using ValueList = std::vector<std::pair<const VSStyleAttribute*, QVariant>>;

    void applyValue(const VSStyleAttribute* attribute, const QVariant& value, bool isExplicitUserAction);
    void applyState(ValueList values, VSStyleList inherited,
                    const VSStyleChange& change); // by value: callers pass members
    void registerUndo(std::function<void(VSStyle&)> undo);
    bool wouldMakeCycle(const VSStyle* style) const;
    const VSStyle* findDefiningStyle(const VSStyleAttribute* attribute, bool includeSelf) const;
    ValueList::const_iterator findValue(const VSStyleAttribute* attribute) const;

    std::weak_ptr<VSStyleContext> m_context;
    VSStyleOwner* m_owner = nullptr;
    ValueList m_values; // sorted by attribute pointer; few per style
    VSStyleList m_inherited;
    VSStyleList m_cascade;
    QList<VSStyleListener*> m_listeners;
    bool m_optsOutOfColorInversion = false;
};

Q_DECLARE_METATYPE(std::shared_ptr<VSStyle>)
