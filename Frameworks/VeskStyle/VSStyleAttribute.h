#pragma once

#include "Frameworks/VeskStyle/VSEnumTable.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace kit {
class Error;
}

// A style attribute: a key, the type of its values and the value that applies when no style in a cascade
// defines one. Attributes live in one process-wide registry and are never destroyed, so callers keep plain
// pointers to them. Other frameworks (row numbering, row layout) register their own attributes.
//
// Values are QVariants: Number a double, Integer an int, Boolean a bool, String a QString, Color a QColor,
// Enumeration the entry's name (a QString; callers turn it into a number with enumTable()).
class VSStyleAttribute {
public:
    enum class ValueType { Number, Integer, Boolean, String, Color, Enumeration };
    // What a value applies to: characters, paragraphs, or the row around the text (not text attributes).
    enum class Group { Character, Paragraph, Item };

    struct Extent {
        int start = 0;
        int length = 0; // values run from start up to and including start + length
    };

    struct Definition {
        QString key;
        ValueType valueType = ValueType::Number;
        QVariant defaultValue;
        Group group = Group::Character;
        VSEnumTable enumTable;
        Extent valueExtent;
    };

    const QString& key() const { return m_definition.key; }
    ValueType valueType() const { return m_definition.valueType; }
    Group group() const { return m_definition.group; }
    bool isEnumeration() const { return m_definition.valueType == ValueType::Enumeration; }
    const QVariant& defaultValue() const { return m_definition.defaultValue; }
    const VSEnumTable& enumTable() const { return m_definition.enumTable; }
    Extent valueExtent() const { return m_definition.valueExtent; }

    // The value converted to this attribute's type; a null QVariant (and *ok false) when it can't be.
    // A null input is valid and stays null (it means "no value of its own").
    QVariant validatedValue(const QVariant& value, bool* ok = nullptr) const;

    // The number of an enumeration value (a name or a number); the table's default for anything else.
    int enumForValue(const QVariant& value) const;

    // Text form for files and the pasteboard, and back. Colours are "#AARRGGBB", booleans "yes"/"no",
    // enumerations their names, numbers in the C locale.
    QString stringFromValue(const QVariant& value) const;
    QVariant valueFromString(const QString& string, kit::Error* error = nullptr) const;

    // Registry.
    static const VSStyleAttribute* attributeForKey(const QString& key);
    static QList<const VSStyleAttribute*> allAttributes(); // in registration order
    // Registers an attribute, or returns the one already registered under that key.
    static const VSStyleAttribute* registerAttribute(const Definition& definition);

    // Font.
    static const VSStyleAttribute* fontFamilyName();
    static const VSStyleAttribute* fontSize();
    static const VSStyleAttribute* fontWeight(); // 1..14, 5 regular, 9 bold and up
    static const VSStyleAttribute* fontItalic();
    static const VSStyleAttribute* fontFillColor();
    // Underline and strike-through: style, pattern, affinity and colour (null colour: the text colour).
    static const VSStyleAttribute* underlineStyle();
    static const VSStyleAttribute* underlinePattern();
    static const VSStyleAttribute* underlineAffinity();
    static const VSStyleAttribute* underlineColor();
    static const VSStyleAttribute* strikethroughStyle();
    static const VSStyleAttribute* strikethroughPattern();
    static const VSStyleAttribute* strikethroughAffinity();
    static const VSStyleAttribute* strikethroughColor();
    // Other character attributes.
    static const VSStyleAttribute* backgroundColor(); // default fully transparent
    static const VSStyleAttribute* baselineOffset();
    static const VSStyleAttribute* baselineSuperscript(); // 1 superscript, -1 subscript
    static const VSStyleAttribute* kerningAdjustment();
    // Paragraph.
    static const VSStyleAttribute* paragraphAlignment();            // 0 left, 1 right, 2 centre, 3 justified, 4 natural
    static const VSStyleAttribute* paragraphBaseWritingDirection(); // -1 natural, 0 left to right, 1 right to left
    static const VSStyleAttribute* paragraphLineHeightMultiple();   // 0: none set
    static const VSStyleAttribute* paragraphLineSpacing();
    static const VSStyleAttribute* paragraphSpacing(); // after the paragraph
    static const VSStyleAttribute* paragraphSpacingBefore();
    static const VSStyleAttribute* paragraphFirstLineHeadIndent();
    static const VSStyleAttribute* paragraphHeadIndent();
    static const VSStyleAttribute* paragraphTailIndent();
    static const VSStyleAttribute* paragraphMinimumLineHeight();
    static const VSStyleAttribute* paragraphMaximumLineHeight();

    // Platform values of the enumerations above.
    enum UnderlineStyle { UnderlineNone = 0, UnderlineSingle = 1, UnderlineThick = 2, UnderlineDouble = 9 };
    enum UnderlinePattern {
        PatternSolid = 0,
        PatternDot = 0x100,
        PatternDash = 0x200,
        PatternDashDot = 0x300,
        PatternDashDotDot = 0x400
    };
    enum UnderlineAffinity { AffinityNone = 0, AffinityByWord = 0x8000 };
    enum TextAlignment { AlignLeft = 0, AlignRight = 1, AlignCenter = 2, AlignJustified = 3, AlignNatural = 4 };
    enum WritingDirection { DirectionNatural = -1, DirectionLeftToRight = 0, DirectionRightToLeft = 1 };

    VSStyleAttribute(const VSStyleAttribute&) = delete;
    VSStyleAttribute& operator=(const VSStyleAttribute&) = delete;

private:
    explicit VSStyleAttribute(Definition definition);
    friend class VSStyleAttributeRegistry;

    Definition m_definition;
};
