/*
 * Works out a row's number text from the heading attributes of its style. headingForItem reads
 * type and case, looks up the matching shared heading object, counts the row's position and passes
 * the number to that object's stringForNumber, along with the ancestors' positions for legal
 * headings; prefix and suffix go around the result. The heading objects hold nothing but their
 * case, so one list serves every row. The text is not cached: each call counts again from the tree
 * and so follows moves and style changes.
 */
#include "Frameworks/TLModel/TLHeading.h"

#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLModelLocalized.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"

namespace {

// Callers keep the result in a function-local static, so each key is registered once, on first
// use.
const VSStyleAttribute* headingAttribute(const char* key, VSStyleAttribute::ValueType type, const QVariant& initial) {
    VSStyleAttribute::Definition definition;
    definition.key = QString::fromLatin1(key);
    definition.valueType = type;
    definition.defaultValue = initial;
    definition.group = VSStyleAttribute::Group::Item;
    return VSStyleAttribute::registerAttribute(definition);
}

QString letters(int number, bool lowercase) {
    // 1 a, 26 z, 27 aa, 28 bb: letters repeat, as outline numbering does.
    const QChar letter = QChar(char16_t((lowercase ? u'a' : u'A') + (number - 1) % 26));
    // The letter count grows by one every 26 numbers: 26 gives 25 / 26 + 1 = 1 letter, 53 gives 52
    // / 26 + 1 = 3, so aaa. This holds for numbers from 1 up.
    return QString((number - 1) / 26 + 1, letter);
}

QString roman(int number, bool lowercase) {
    // Zero, negative numbers and those from 4000 up are written in digits, since M is the largest
    // symbol in the table.
    if (number <= 0 || number >= 4000)
        return QString::number(number);
    static const std::pair<int, const char*> parts[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"},
                                                        {90, "XC"},  {50, "L"},   {40, "XL"}, {10, "X"},   {9, "IX"},
                                                        {5, "V"},    {4, "IV"},   {1, "I"}};
    QString out;
    // Takes the largest value that fits, again and again, so the table must stay in falling order
    // with its subtractive pairs: 1994 takes M (994 left), CM (94), XC (4) and IV.
    for (const auto& [value, text] : parts)
        while (number >= value) {
            out += QLatin1String(text);
            number -= value;
        }
    return lowercase ? out.toLower() : out;
}

class NumericHeading : public TLHeading {
public:
    QString identifier() const override { return QStringLiteral("numeric"); }
    QString localizedName() const override { return tlLocalized("Numbers"); }
    QString stringForNumber(int number, const QList<int>&) const override { return QString::number(number); }
};

class AlphabeticHeading : public TLHeading {
public:
    explicit AlphabeticHeading(bool lowercase)
        : TLHeading(lowercase) {}
    QString identifier() const override { return QStringLiteral("alphabetic"); }
    QString localizedName() const override { return tlLocalized("Letters"); }
    bool supportsLowercase() const override { return true; }
    QString stringForNumber(int number, const QList<int>&) const override { return letters(number, isLowercase()); }
};

class RomanHeading : public TLHeading {
public:
    explicit RomanHeading(bool lowercase)
        : TLHeading(lowercase) {}
    QString identifier() const override { return QStringLiteral("roman"); }
    QString localizedName() const override { return tlLocalized("Roman Numerals"); }
    bool supportsLowercase() const override { return true; }
    QString stringForNumber(int number, const QList<int>&) const override { return roman(number, isLowercase()); }
};

class LegalHeading : public TLHeading {
public:
    QString identifier() const override { return QStringLiteral("legal"); }
    QString localizedName() const override { return tlLocalized("Legal"); }
    // The path holds the 1-based positions of the ancestors from the top: path 2, 1 with number 3
    // gives 2.1.3. A top row has an empty path and gets its number alone.
    QString stringForNumber(int number, const QList<int>& path) const override {
        QStringList parts;
        for (int n : path)
            parts << QString::number(n);
        parts << QString::number(number);
        return parts.join(u'.');
    }
};

// TLHeading's constructor is protected, so make_shared needs this subclass to build the "none"
// type.
class NoHeading : public TLHeading {};

// Compares the type but not the case, so upper and lower letters count as one type when others are
// skipped.
bool heads(const TLItem* item, const QString& type) {
    auto style = item->style();
    return style && style->valueForAttribute(TLHeading::typeStyleAttribute()).toString() == type;
}

} // namespace

const VSStyleAttribute* TLHeading::typeStyleAttribute() {
    static const VSStyleAttribute* a = headingAttribute("heading/type", VSStyleAttribute::ValueType::String, "none");
    return a;
}
const VSStyleAttribute* TLHeading::lowerCaseStyleAttribute() {
    static const VSStyleAttribute* a =
        headingAttribute("heading/lowercase", VSStyleAttribute::ValueType::Boolean, false);
    return a;
}
const VSStyleAttribute* TLHeading::prefixStyleAttribute() {
    static const VSStyleAttribute* a = headingAttribute("heading/prefix", VSStyleAttribute::ValueType::String, "");
    return a;
}
const VSStyleAttribute* TLHeading::suffixStyleAttribute() {
    static const VSStyleAttribute* a = headingAttribute("heading/suffix", VSStyleAttribute::ValueType::String, "");
    return a;
}
const VSStyleAttribute* TLHeading::continuesAcrossParentsStyleAttribute() {
    static const VSStyleAttribute* a =
        headingAttribute("heading/continues-across-parents", VSStyleAttribute::ValueType::Boolean, false);
    return a;
}
const VSStyleAttribute* TLHeading::skipsNonMatchingTypeStyleAttribute() {
    static const VSStyleAttribute* a =
        headingAttribute("heading/skips-non-matching-type", VSStyleAttribute::ValueType::Boolean, false);
    return a;
}

QString TLHeading::localizedName() const {
    return tlLocalized("None");
}

QString TLHeading::stringForNumber(int, const QList<int>&) const {
    return {};
}

QString TLHeading::sampleString() const {
    // An empty first number marks a type that writes nothing; going on would give a sample of bare
    // commas.
    if (stringForNumber(1, {}).isEmpty())
        return {};
    return QStringLiteral("%1, %2, %3").arg(stringForNumber(1, {}), stringForNumber(2, {}), stringForNumber(3, {}));
}

const QList<std::shared_ptr<const TLHeading>>& TLHeading::availableHeadings() {
    static const QList<std::shared_ptr<const TLHeading>> headings = {
        std::make_shared<NoHeading>(),
        std::make_shared<NumericHeading>(),
        std::make_shared<AlphabeticHeading>(false),
        std::make_shared<AlphabeticHeading>(true),
        std::make_shared<RomanHeading>(false),
        std::make_shared<RomanHeading>(true),
        std::make_shared<LegalHeading>(),
    };
    return headings;
}

std::shared_ptr<const TLHeading> TLHeading::availableHeadingForIdentifier(const QString& identifier, bool lowercase) {
    std::shared_ptr<const TLHeading> match;
    for (const auto& heading : availableHeadings()) {
        if (heading->identifier() != identifier)
            continue;
        // A type without a case matches on its identifier alone. A cased one has to match the flag
        // too, or is kept as the fallback while the search goes on.
        if (!heading->supportsLowercase() || heading->isLowercase() == lowercase)
            return heading;
        match = heading;
    }
    return match;
}

QString TLHeading::headingForItem(const TLItem* item) {
    // The root has no siblings to count among, so it gets no heading.
    if (!item || !item->parent())
        return {};
    auto style = item->style();
    if (!style)
        return {};
    const QString type = style->valueForAttribute(typeStyleAttribute()).toString();
    auto heading = availableHeadingForIdentifier(type, style->valueForAttribute(lowerCaseStyleAttribute()).toBool());
    if (!heading || heading->stringForNumber(1, {}).isEmpty())
        return {};
    const bool skips = style->valueForAttribute(skipsNonMatchingTypeStyleAttribute()).toBool();
    const bool continues = style->valueForAttribute(continuesAcrossParentsStyleAttribute()).toBool();
    // Position among the siblings before it (those of the same type only, when it skips the others); with a
    // continuing count, the rows at the same level under earlier parents count too.
    auto countBefore = [&](const TLItem* parent, int end) {
        int count = 0;
        for (int i = 0; i < end; ++i)
            if (!skips || heads(parent->childAtIndex(i), type))
                ++count;
        return count;
    };
    // With skipping, siblings of types numeric, none, numeric give the third row number 2; without
    // it, 3.
    int number = countBefore(item->parent(), item->indexInParent()) + 1;
    // Walks from the root in display order and stops at the row's own parent, so later parents are
    // not counted. After parents with two and three children, the first child of the next parent
    // gets 1 + 2 + 3 = 6. Top rows share one parent and need no walk.
    if (continues && item->parent()->parent()) {
        const int depth = item->level();
        const TLItem* root = item;
        while (root->parent())
            root = root->parent();
        bool reached = false;
        const_cast<TLItem*>(root)->apply([&](TLItem* row) {
            if (row == item->parent()) {
                reached = true;
                return false;
            }
            if (row->level() == depth - 1)
                number += countBefore(row, row->countOfChildren());
            return true;
        });
        Q_UNUSED(reached);
    }
    QList<int> path;
    // Ancestor positions count every sibling, whatever the skip and continue settings say, and
    // leave out the root.
    if (heading->identifier() == u"legal")
        for (const TLItem* p = item->parent(); p && p->parent(); p = p->parent())
            path.prepend(p->indexInParent() + 1);
    return style->valueForAttribute(prefixStyleAttribute()).toString() + heading->stringForNumber(number, path) +
           style->valueForAttribute(suffixStyleAttribute()).toString();
}
