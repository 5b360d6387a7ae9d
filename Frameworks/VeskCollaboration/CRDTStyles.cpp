/*
 * Converts a character's formatting to and from the compact bytes that peers exchange, and brings
 * a shared text back into a local one. One table of keys decides what is shared at all, and
 * filtering, encoding, decoding and merging all follow it. The encoding is canonical: equal shared
 * values give equal bytes, so callers can compare formatting without decoding it.
 */
#include "Frameworks/VeskCollaboration/CRDTStyles.h"

#include <QColor>
#include <QDataStream>
#include <QIODevice>

namespace {

namespace T = kit::TextAttribute;

// Selects how a value is laid out after its tag. The kind itself is not written, so changing a
// key's kind changes the format for every peer.
enum class Kind : quint8 { String = 1, Double = 2, Int = 3, Bool = 4, Color = 5 };

struct Key {
    quint8 tag;
    const QString* name;
    Kind kind;
};

// Must stay sorted by tag: encode writes in this order and decode insists on rising tags. A new
// key goes at the end with a higher tag, and existing tags keep their meaning.
const Key keys[] = {
    {1, &T::FontFamily, Kind::String},       {2, &T::FontSize, Kind::Double},
    {3, &T::FontWeight, Kind::Int},          {4, &T::Italic, Kind::Bool},
    {5, &T::Underline, Kind::Int},           {6, &T::Strikethrough, Kind::Int},
    {7, &T::ForegroundColor, Kind::Color},   {8, &T::BackgroundColor, Kind::Color},
    {9, &T::Superscript, Kind::Int},         {10, &T::BaselineOffset, Kind::Double},
    {11, &T::UnderlineColor, Kind::Color},   {12, &T::StrikethroughColor, Kind::Color},
};

const Key* keyForTag(quint8 tag) {
    for (const Key& key : keys)
        if (key.tag == tag)
            return &key;
    return nullptr;
}

} // namespace

namespace CRDTStyles {

// Drops attributes outside the table as well as invalid values, so what remains is what encode
// would write.
kit::TextAttributes sharedAttributes(const kit::TextAttributes& attributes) {
    kit::TextAttributes shared;
    for (const Key& key : keys) {
        const auto found = attributes.constFind(*key.name);
        if (found != attributes.constEnd() && found->isValid())
            shared.insert(*key.name, *found);
    }
    return shared;
}

QByteArray encode(const kit::TextAttributes& attributes) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // A fixed stream version keeps the layout the same whichever Qt each peer was built with.
    // Italic alone, for example, is two bytes: tag 4, then 1.
    out.setVersion(QDataStream::Qt_6_0);
    for (const Key& key : keys) {
        const auto found = attributes.constFind(*key.name);
        if (found == attributes.constEnd() || !found->isValid())
            continue;
        out << key.tag;
        switch (key.kind) {
        case Kind::String: {
            // 256 UTF-16 units make at most 768 bytes of UTF-8, which stays under the 1024 that
            // decode accepts.
            const QByteArray text = found->toString().left(256).toUtf8();
            out << quint16(text.size());
            out.writeRawData(text.constData(), int(text.size()));
            break;
        }
        case Kind::Double:
            out << found->toDouble();
            break;
        case Kind::Int:
            out << qint32(found->toInt());
            break;
        case Kind::Bool:
            out << quint8(found->toBool() ? 1 : 0);
            break;
        case Kind::Color:
            out << quint32(found->value<QColor>().rgba());
            break;
        }
    }
    return bytes;
}

// The output is written only on success; after a refusal it is untouched. Empty bytes are valid
// and mean no shared formatting.
bool decode(const QByteArray& bytes, kit::TextAttributes* attributes) {
    if (bytes.size() > maximumEncodedSize)
        return false;
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    kit::TextAttributes result;
    quint8 lastTag = 0;
    while (!in.atEnd()) {
        quint8 tag = 0;
        in >> tag;
        const Key* key = keyForTag(tag);
        // Each key once, in order: one form for one formatting.
        if (!key || tag <= lastTag)
            return false;
        lastTag = tag;
        switch (key->kind) {
        case Kind::String: {
            quint16 length = 0;
            in >> length;
            if (length > 1024)
                return false;
            QByteArray text(length, Qt::Uninitialized);
            if (in.readRawData(text.data(), length) != length)
                return false;
            const QString decoded = QString::fromUtf8(text);
            // Invalid UTF-8 decodes to replacement characters and no longer matches when encoded
            // again, which is how it is caught.
            if (decoded.toUtf8() != text || decoded.contains(QChar(0)))
                return false;
            result.insert(*key->name, decoded);
            break;
        }
        case Kind::Double: {
            double value = 0;
            in >> value;
            // The finite check is needed on its own, since a NaN would pass the comparison.
            if (!std::isfinite(value) || std::abs(value) > 10000)
                return false;
            result.insert(*key->name, value);
            break;
        }
        case Kind::Int: {
            qint32 value = 0;
            in >> value;
            result.insert(*key->name, int(value));
            break;
        }
        case Kind::Bool: {
            quint8 value = 0;
            in >> value;
            if (value > 1)
                return false;
            result.insert(*key->name, value == 1);
            break;
        }
        case Kind::Color: {
            quint32 value = 0;
            in >> value;
            result.insert(*key->name, QColor::fromRgba(value));
            break;
        }
        }
        // A value cut short has already been put in `result` by now; this check stops it before it
        // reaches the caller.
        if (in.status() != QDataStream::Ok)
            return false;
    }
    *attributes = std::move(result);
    return true;
}

// Replaces only the stretch that differs. From "abcd" to "abXd" the prefix is 2 and the suffix 1,
// so just the "c" is exchanged and the other characters keep their local attributes outside the
// table.
kit::AttributedString mergedText(const kit::AttributedString& current, const kit::AttributedString& shared) {
    const QString& before = current.string();
    const QString& after = shared.string();
    int prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    int suffix = 0;
    // Measured against what the prefix left over, so the two cannot overlap: from "aa" to "aaa"
    // the prefix is 2, the suffix 0, and one character goes in at the end.
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    kit::AttributedString result = current;
    result.replaceCharacters(kit::TextRange(prefix, int(before.size()) - prefix - suffix),
                             shared.attributedSubstring(kit::TextRange(prefix, int(after.size()) - prefix - suffix)));
    // Kept characters take the shared formatting, run by run.
    auto share = [&](kit::TextRange range) {
        for (const kit::AttributeRun& run : shared.runs(range)) {
            for (const kit::AttributeRun& own : result.runs(run.range)) {
                kit::TextAttributes attributes = own.attributes;
                // The table's keys are cleared first, so formatting the shared text no longer has
                // disappears here as well.
                for (const Key& key : keys)
                    attributes.remove(*key.name);
                attributes.insert(sharedAttributes(run.attributes));
                if (attributes != own.attributes)
                    result.setAttributes(attributes, own.range);
            }
        }
    };
    // The replaced middle already came with its shared formatting, so only the two kept ends
    // remain. The result now has the shared text's length, so its positions fit both.
    share(kit::TextRange(0, prefix));
    share(kit::TextRange(int(after.size()) - suffix, suffix));
    return result;
}

} // namespace CRDTStyles
