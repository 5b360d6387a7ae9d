#pragma once

#include <QList>
#include <QString>

#include <memory>

class TLItem;
class VSStyle;
class VSStyleAttribute;

// Row numbering. A row's style says which heading type numbers it (typeStyleAttribute, an identifier), in lower
// case or not, with a prefix and a suffix, and whether the count continues across parents and skips rows of
// other heading types. Heading types are small classes; availableHeadings lists one instance per type and case.
// A plain TLHeading is the "none" type: it numbers nothing.
class TLHeading {
public:
    virtual ~TLHeading() = default;

    static const VSStyleAttribute* typeStyleAttribute();                   // string, default "none"
    static const VSStyleAttribute* lowerCaseStyleAttribute();              // boolean, default NO
    static const VSStyleAttribute* prefixStyleAttribute();                 // string, default ""
    static const VSStyleAttribute* suffixStyleAttribute();                 // string, default ""
    static const VSStyleAttribute* continuesAcrossParentsStyleAttribute(); // boolean, default NO
    static const VSStyleAttribute* skipsNonMatchingTypeStyleAttribute();   // boolean, default NO

    // The heading types, in menu order: none, numbers, upper and lower letters, upper and lower roman, legal.
    static const QList<std::shared_ptr<const TLHeading>>& availableHeadings();
    // The heading of that type and case; the lower-case flag is ignored by types without one. None when unknown.
    static std::shared_ptr<const TLHeading> availableHeadingForIdentifier(const QString& identifier, bool lowercase);

    virtual QString identifier() const { return QStringLiteral("none"); }
    virtual QString localizedName() const;
    virtual bool supportsLowercase() const { return false; }
    bool isLowercase() const { return m_lowercase; }
    // The first three numbers as this heading writes them ("1, 2, 3"); empty for none.
    QString sampleString() const;
    // The number n (1-based) as this heading writes it; empty for none. Legal headings join the path.
    virtual QString stringForNumber(int number, const QList<int>& path) const;

    // The heading text of a row: prefix, number, suffix; empty when its style numbers nothing.
    static QString headingForItem(const TLItem* item);

protected:
    explicit TLHeading(bool lowercase = false)
        : m_lowercase(lowercase) {}

private:
    bool m_lowercase;
};
