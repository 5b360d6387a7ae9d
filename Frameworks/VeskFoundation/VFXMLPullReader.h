#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <vector>

// A pull reader for large XML files of our own, read token by token straight from the UTF-8 bytes: names, text and
// attribute values are decoded only when asked for, so skipped parts cost little and no decoded copy of the whole
// file is made. Its calls follow QXmlStreamReader's, for the readers that moved from it.
//
// Hostile input: a document type declaration is reported as DTD and nothing after it is read (entities are never
// declared nor expanded); only the five predefined entities and character references are replaced. Nesting is kept
// on a list, never on the call stack. Data with a UTF-16 byte order mark, or naming another encoding in its XML
// declaration, is converted to UTF-8 first; an encoding that cannot be decoded is an error. Namespace prefixes are
// dropped from element names and "xmlns" attributes are left out; attributes are named as written.
class VFXMLPullReader {
public:
    enum TokenType {
        NoToken,
        Invalid,
        StartDocument,
        EndDocument,
        StartElement,
        EndElement,
        Characters,
        Comment,
        DTD,
        ProcessingInstruction,
    };
    enum ReadElementTextBehaviour {
        ErrorOnUnexpectedElement,
        IncludeChildElements,
        SkipChildElements,
    };

    explicit VFXMLPullReader(const QByteArray& data);

    TokenType readNext();
    TokenType tokenType() const { return m_token; }
    bool atEnd() const { return m_token == EndDocument || m_token == Invalid; }
    // Reads on to the next start element (true) or the end of the current element (false); other tokens are
    // passed over.
    bool readNextStartElement();
    // From a start element, reads up to and including its end.
    void skipCurrentElement();
    // From a start element, its text up to its end (where the reader is left).
    QString readElementText(ReadElementTextBehaviour behaviour = ErrorOnUnexpectedElement);

    // The element's local name, at a start or an end element.
    QStringView name() const { return m_name; }
    // The current start element's attributes, by qualified name; a missing one reads as a null string.
    bool hasAttribute(QStringView qualifiedName) const { return findAttribute(qualifiedName) >= 0; }
    QString attribute(QStringView qualifiedName) const;
    qsizetype attributeCount() const { return qsizetype(m_attributes.size()); }
    QString attributeName(qsizetype index) const;
    QString attributeValue(qsizetype index) const;
    // The characters of a Characters token.
    QString text() const;

    // Where the reader is (or where the error was found); both count from 1.
    qint64 lineNumber() const;
    qint64 columnNumber() const;
    bool hasError() const { return !m_error.isNull(); }
    QString errorString() const { return m_error; }
    void raiseError(const QString& message);

private:
    struct RawAttribute {
        QByteArrayView name;
        QByteArrayView value;
        bool plain; // no reference, line end or tab to replace
    };

    void prepareEncoding();
    TokenType fail(const QString& message, const char* at);
    TokenType readMarkup();
    TokenType readStartTag();
    TokenType readEndTag();
    TokenType readCharacters();
    bool readName(QByteArrayView* name);
    bool readAttributes();
    void setName(QByteArrayView qualifiedName);
    enum class Scan { Content, Attribute, CData };
    // Checks the characters of [from, to) and whether they hold anything to replace; false (an error set) when
    // they are not allowed. In an attribute '<' is refused and white space is replaced; in CDATA '&' is a character.
    bool scanCharacters(const char* from, const char* to, Scan mode, bool* plain);
    bool checkReference(const char*& p, const char* to);
    int findAttribute(QStringView qualifiedName) const;
    static QString decode(QByteArrayView raw, bool plain, bool inAttribute, bool isCData);

    QByteArray m_data;
    const char* m_begin = nullptr;
    const char* m_pos = nullptr;
    const char* m_end = nullptr;
    const char* m_errorAt = nullptr;
    TokenType m_token = NoToken;
    QString m_error;
    QString m_name;
    std::vector<QByteArrayView> m_open;
    std::vector<RawAttribute> m_attributes;
    QByteArrayView m_text;
    bool m_textPlain = true;
    bool m_textIsCData = false;
    bool m_emptyElement = false;
    bool m_sawRoot = false;
};
