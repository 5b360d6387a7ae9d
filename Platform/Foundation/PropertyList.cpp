/*
 * Converts between QVariant trees and property-list bytes, XML or binary, with libplist doing the
 * parsing and serializing. Reading chooses the form from the leading bytes, scans the raw data for
 * NUL characters, deep nesting and runaway expansion, and only then lets the library build a node
 * tree, which toVariant copies into Qt values. Those scans must stay ahead of the parse, because
 * they protect the process from the parser's own recursion and assertions. Writing runs the other
 * way: fromVariant builds the node tree and the library serializes it, while isValid stops after
 * the tree.
 */
#include "Platform/Foundation/PropertyList.h"

#include <QDateTime>
#include <QStringList>

#include <plist/plist.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace kit {

namespace {

// Deeper nesting than this is treated as damage; it also bounds the recursion below.
constexpr int MaximumDepth = 512;

// Property-list dates count seconds from the start of 2001 (UTC).
const QDateTime& referenceDate() {
    // Both directions measure from this one date, which is what makes a date survive writing and
    // reading back.
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

// plist_free releases a node with all its children, so only a root, or a container still being
// filled, may be held this way.
struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPointer = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistDeleter>;

struct MallocDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};

// Takes over a malloc'ed string and frees it after copying; null gives a null string.
QString takeString(char* text) {
    std::unique_ptr<char, MallocDeleter> owned(text);
    return text ? QString::fromUtf8(text) : QString();
}

// Copies a node and everything below it into out, calling itself for children with depth one
// higher; the root starts at 0. One child that cannot be converted fails the whole tree, and out
// is assigned only on success. The node stays owned by its tree.
bool toVariant(plist_t node, int depth, QVariant& out) {
    if (!node || depth > MaximumDepth)
        return false;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        out = bool(value);
        return true;
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        out = qint64(value); // negative integers are stored in two's complement
        return true;
    }
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        // A UID becomes an ordinary integer, so writing the value back produces an integer node,
        // not a UID.
        out = qint64(value);
        return true;
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        out = value;
        return true;
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        // This pointer belongs to the node and must not be freed, unlike the buffer handed out for
        // data below.
        const char* text = plist_get_string_ptr(node, &length);
        if (!text || length > uint64_t(std::numeric_limits<int>::max()))
            return false;
        out = QString::fromUtf8(text, qsizetype(length));
        return true;
    }
    case PLIST_KEY: // only inside dictionaries, read there
        return false;
    case PLIST_DATA: {
        char* bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        // Ownership is taken before the length test, so the refusal frees the buffer too. A null
        // buffer is accepted when the length is 0.
        std::unique_ptr<char, MallocDeleter> owned(bytes);
        if (length > uint64_t(std::numeric_limits<int>::max()) || (length && !bytes))
            return false;
        out = QByteArray(bytes, qsizetype(length));
        return true;
    }
    case PLIST_DATE: {
        int32_t seconds = 0;
        int32_t microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        // 1 second and 500000 microseconds give 1000 + 500 = 1500 ms; anything finer than a
        // millisecond is dropped.
        out = referenceDate().addMSecs(qint64(seconds) * 1000 + microseconds / 1000);
        return true;
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t count = plist_array_get_size(node);
        list.reserve(qsizetype(count));
        for (uint32_t i = 0; i < count; ++i) {
            QVariant value;
            if (!toVariant(plist_array_get_item(node, i), depth + 1, value))
                return false;
            list.append(value);
        }
        out = list;
        return true;
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        // The iterator is a separate allocation that the dictionary does not free, so it needs its
        // own owner for the early returns in the loop.
        std::unique_ptr<void, MallocDeleter> ownedIterator(iterator);
        if (!iterator)
            return false;
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iterator, &key, &value);
            // A null key with no value is the end of the dictionary; a null key with a value is
            // taken as damage.
            if (!key) {
                if (value)
                    return false;
                break;
            }
            const QString keyString = takeString(key);
            QVariant converted;
            if (!toVariant(value, depth + 1, converted))
                return false;
            // The map sorts by key, so the dictionary's stored order is not kept, and a repeated
            // key keeps its last value.
            map.insert(keyString, converted);
        }
        out = map;
        return true;
    }
    case PLIST_NONE:
        break;
    }
    return false;
}

// Strings go to the library NUL-terminated; one with a NUL inside would be cut short.
bool toUtf8(const QString& string, QByteArray& out) {
    if (string.contains(QChar(u'\0')))
        return false;
    out = string.toUtf8();
    return true;
}

// Builds a new node tree that the caller owns, or gives null when the value or anything nested in
// it has no property-list form. There is no partial result: one bad element refuses the whole
// value.
plist_t fromVariant(const QVariant& value, int depth) {
    if (depth > MaximumDepth)
        return nullptr;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        // The cast keeps the bits of a negative number: -1 becomes 2^64 - 1, which the cast in
        // toVariant turns back into -1.
        return plist_new_uint(uint64_t(value.toLongLong()));
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return plist_new_uint(value.toULongLong());
    case QMetaType::Float:
    case QMetaType::Double:
        return plist_new_real(value.toDouble());
    case QMetaType::QString: {
        QByteArray utf8;
        if (!toUtf8(value.toString(), utf8))
            return nullptr;
        return plist_new_string(utf8.constData());
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), uint64_t(bytes.size()));
    }
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid())
            return nullptr;
        const qint64 milliseconds = referenceDate().msecsTo(date);
        qint64 seconds = milliseconds / 1000;
        qint64 remainder = milliseconds % 1000;
        // Division rounds towards zero, but the fraction must not be negative. For -1500 ms it
        // gives -1 and -500, adjusted here to -2 seconds and 500 ms, which toVariant adds up to
        // -1500 again.
        if (remainder < 0) {
            --seconds;
            remainder += 1000;
        }
        // The library takes 32-bit seconds, which reach about 68 years either side of 2001; dates
        // beyond are refused instead of wrapping.
        if (seconds < std::numeric_limits<int32_t>::min() || seconds > std::numeric_limits<int32_t>::max())
            return nullptr;
        return plist_new_date(int32_t(seconds), int32_t(remainder * 1000));
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        // Holding the unfinished array here frees it, with the nodes already appended, if a later
        // item fails. Appending passes a node's ownership to the array, and release passes the
        // array to the caller.
        PlistPointer array(plist_new_array());
        for (const QVariant& item : value.toList()) {
            plist_t node = fromVariant(item, depth + 1);
            if (!node)
                return nullptr;
            plist_array_append_item(array.get(), node);
        }
        return array.release();
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        const QVariantMap map = value.toMap(); // a hash is written in key order, like a map
        // Same ownership as the array: a bad key or value drops the partly filled dictionary with
        // its contents.
        PlistPointer dict(plist_new_dict());
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            QByteArray key;
            if (!toUtf8(it.key(), key))
                return nullptr;
            plist_t node = fromVariant(it.value(), depth + 1);
            if (!node)
                return nullptr;
            plist_dict_set_item(dict.get(), key.constData(), node);
        }
        return dict.release();
    }
    default:
        // Reached by an invalid QVariant as well, so a list or map holding an empty value cannot
        // be written.
        return nullptr;
    }
}

// Reads size bytes, highest first: 01 02 gives 258. The caller must have made sure that the range
// lies inside the data and that size is at most 8.
quint64 readBigEndian(const QByteArray& data, qsizetype offset, int size) {
    quint64 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(data.at(offset + i));
    return value;
}

// The library aborts the process on a string whose text holds U+0000 (it asserts that its length is the C length),
// which a binary property list can carry in UTF-16 strings; such lists are refused before it sees them. XML
// forbids the character outright. Anything else out of place is left to the library to refuse.
bool holdsNulCharacter(const QByteArray& data, bool binary) {
    if (!binary)
        return data.contains('\0');
    // The trailer is the fixed block at the end that tells where the offset table is, how wide its
    // entries are and how many there are.
    constexpr qsizetype TrailerSize = 32;
    const qsizetype size = data.size();
    if (size < 8 + TrailerSize)
        return false;
    const qsizetype trailer = size - TrailerSize;
    const int offsetSize = quint8(data.at(trailer + 6));
    const quint64 objectCount = readBigEndian(data, trailer + 8, 8);
    const quint64 tableOffset = readBigEndian(data, trailer + 24, 8);
    // Dividing the room left by the entry width avoids a product that could overflow. With 100
    // bytes, a table at 60 and 2-byte entries, at most 20 objects pass, so every table read below
    // stays inside the data.
    if (offsetSize < 1 || offsetSize > 8 || tableOffset >= quint64(size) ||
        objectCount > (quint64(size) - tableOffset) / quint64(offsetSize))
        return false;
    for (quint64 i = 0; i < objectCount; ++i) {
        const quint64 offset = readBigEndian(data, qsizetype(tableOffset + i * quint64(offsetSize)), offsetSize);
        if (offset >= quint64(size))
            continue;
        const quint8 marker = quint8(data.at(qsizetype(offset)));
        if ((marker & 0xF0) != 0x60) // UTF-16 string
            continue;
        quint64 count = marker & 0x0F;
        quint64 position = offset + 1;
        // A low half of 0x0F means the length follows as an integer with its own marker. For 6F 11
        // 01 2C, the 11 gives 1 << 1 = 2 length bytes, the count is 300 and the text starts 4
        // bytes after the object's offset.
        if (count == 0x0F) {
            if (position >= quint64(size) || (quint8(data.at(qsizetype(position))) & 0xF0) != 0x10)
                continue;
            const int countSize = 1 << (quint8(data.at(qsizetype(position))) & 0x0F);
            if (countSize > 8 || position + 1 + quint64(countSize) > quint64(size))
                continue;
            count = readBigEndian(data, qsizetype(position + 1), countSize);
            position += 1 + quint64(countSize);
        }
        // Each unit takes two bytes; halving the remaining room avoids overflow in 2 * count.
        if (count > (quint64(size) - position) / 2)
            continue;
        for (quint64 c = 0; c < count; ++c) {
            const qsizetype at = qsizetype(position + 2 * c);
            // Units are tested as pairs from the start of the text, so the touching zeros in 01 00
            // 00 41 do not count as a NUL.
            if (data.at(at) == 0 && data.at(at + 1) == 0)
                return true;
        }
    }
    return false;
}

// The library reads both forms recursively, one level of its stack per level of nesting, and copies an object once
// per reference to it: a deep list overflows its stack, and a small binary list whose containers share children
// expands past any memory. Both are measured here first, without recursion.
constexpr quint64 MaximumExpansionPerByte = 2;
// Both limits count objects after expansion: a 1000-byte list may reach 4096, a 10000-byte one
// 20000.
constexpr quint64 MinimumExpansionAllowance = 4096;

// Walks the objects reachable from the top one, without building anything. It refuses cycles,
// references out of range, containers that do not fit before the offset table, too many levels and
// too large an expansion.
bool binaryListIsBounded(const QByteArray& data) {
    constexpr qsizetype TrailerSize = 32;
    const qsizetype size = data.size();
    if (size < 8 + TrailerSize)
        return true; // too short to hold anything nested; the library refuses what is damaged
    const qsizetype trailer = size - TrailerSize;
    const int offsetSize = quint8(data.at(trailer + 6));
    const int referenceSize = quint8(data.at(trailer + 7));
    const quint64 objectCount = readBigEndian(data, trailer + 8, 8);
    const quint64 topObject = readBigEndian(data, trailer + 16, 8);
    const quint64 tableOffset = readBigEndian(data, trailer + 24, 8);
    // Besides keeping table reads in range, this bounds objectCount by the data size, and with it
    // the two vectors allocated below.
    if (offsetSize < 1 || offsetSize > 8 || referenceSize < 1 || referenceSize > 8 || tableOffset >= quint64(size) ||
        objectCount > (quint64(size) - tableOffset) / quint64(offsetSize) || topObject >= objectCount)
        return false;

    // The references an object holds: none for scalars; false when a container does not fit in the data.
    struct References {
        // start is the byte position of the first reference; count is the number of references,
        // keys included.
        quint64 start = 0;
        quint64 count = 0;
    };
    auto referencesOf = [&](quint64 object, References& references) {
        references = {};
        const quint64 offset = readBigEndian(data, qsizetype(tableOffset + object * quint64(offsetSize)), offsetSize);
        if (offset >= tableOffset)
            return false;
        const quint8 marker = quint8(data.at(qsizetype(offset)));
        const quint8 type = marker & 0xF0;
        if (type != 0xA0 && type != 0xC0 && type != 0xD0) // array, set, dictionary
            return true;
        quint64 count = marker & 0x0F;
        quint64 position = offset + 1;
        if (count == 0x0F) {
            if (position >= tableOffset || (quint8(data.at(qsizetype(position))) & 0xF0) != 0x10)
                return false;
            const int countSize = 1 << (quint8(data.at(qsizetype(position))) & 0x0F);
            if (countSize > 8 || position + 1 + quint64(countSize) > tableOffset)
                return false;
            count = readBigEndian(data, qsizetype(position + 1), countSize);
            position += 1 + quint64(countSize);
        }
        // position cannot be past tableOffset here, thanks to the tests above, so the subtraction
        // does not wrap.
        const quint64 available = (tableOffset - position) / quint64(referenceSize);
        // A dictionary stores a key and a value reference per entry, so 3 entries need room for 6.
        // Testing against half the room comes before the doubling, which then cannot overflow.
        if (count > available || (type == 0xD0 && count > available / 2))
            return false;
        references = {position, type == 0xD0 ? 2 * count : count};
        return true;
    };

    // Depth-first with an explicit stack; each object's expanded size (itself and, per reference, what it holds)
    // is worked out once.
    const quint64 allowance = std::max(MinimumExpansionAllowance, quint64(size) * MaximumExpansionPerByte);
    // Open means the object is on the stack, so meeting it again is a cycle. Done means its size
    // is known and can be added without walking it again, which keeps the work in proportion to
    // the references.
    enum State : quint8 { Unvisited, Open, Done };
    std::vector<State> states(objectCount, Unvisited);
    std::vector<quint64> expanded(objectCount, 0);
    struct Frame {
        // next is the index of the reference to look at next; total starts at 1 for the object
        // itself and grows as children finish.
        quint64 object;
        References references;
        quint64 next;
        quint64 total;
    };
    std::vector<Frame> stack;
    auto open = [&](quint64 object) {
        Frame frame{object, {}, 0, 1};
        if (!referencesOf(object, frame.references))
            return false;
        states[object] = Open;
        stack.push_back(frame);
        return true;
    };
    if (!open(topObject))
        return false;
    while (!stack.empty()) {
        // open may reallocate the stack and leave this reference dangling, so frame must not be
        // used after that call; the loop starts over instead.
        Frame& frame = stack.back();
        if (frame.next < frame.references.count) {
            const quint64 child = readBigEndian(
                data, qsizetype(frame.references.start + frame.next * quint64(referenceSize)), referenceSize);
            ++frame.next;
            if (child >= objectCount || states[child] == Open) // a reference out of range, or a cycle
                return false;
            if (states[child] == Done) {
                // Ten references to one scalar make an array of 1 + 10 = 11; ten references to
                // that array make 111, then 1111, and 11111 at the fourth level, past the 4096
                // allowed for a small list.
                frame.total += expanded[child];
                if (frame.total > allowance)
                    return false;
                continue;
            }
            // The stack length is the current nesting, top object included.
            if (stack.size() >= size_t(MaximumDepth))
                return false;
            if (!open(child))
                return false;
            continue;
        }
        // Copied out first, because pop_back destroys the frame.
        const quint64 object = frame.object;
        const quint64 total = frame.total;
        stack.pop_back();
        states[object] = Done;
        expanded[object] = total;
        if (!stack.empty()) {
            stack.back().total += total;
            if (stack.back().total > allowance)
                return false;
        }
    }
    return true;
}

// The XML form has no shared objects; only its nesting is measured, over every element (comments, processing
// instructions, declarations and character data skipped).
bool xmlListIsBounded(const QByteArray& data) {
    int depth = 0;
    qsizetype at = 0;
    // Moves at beyond the next end mark, or to the end of the data when there is none, which
    // finishes the loop.
    auto skipPast = [&](const char* end) {
        const qsizetype found = data.indexOf(end, at);
        at = found < 0 ? data.size() : found + qsizetype(std::strlen(end));
    };
    while ((at = data.indexOf('<', at)) >= 0) {
        const QByteArrayView rest = QByteArrayView(data).sliced(at);
        // Comments and CDATA must be tested before the plain "<!" case, which also matches them
        // and would stop at the first ">" inside their text.
        if (rest.startsWith("<!--")) {
            skipPast("-->");
        } else if (rest.startsWith("<![CDATA[")) {
            skipPast("]]>");
        } else if (rest.startsWith("<?")) {
            skipPast("?>");
        } else if (rest.startsWith("<!")) {
            skipPast(">");
        } else if (rest.startsWith("</")) {
            --depth;
            skipPast(">");
        } else {
            const qsizetype end = data.indexOf('>', at);
            if (end < 0)
                return true; // cut short: the library refuses it
            // An element closed in its own tag, such as "<true/>", adds no level, since the
            // increment is skipped.
            if (data.at(end - 1) != '/' && ++depth > MaximumDepth)
                return false;
            at = end + 1;
        }
    }
    return true;
}

Error corruptError() {
    return Error::make(FoundationErrorDomain, ErrorCode::PropertyListReadCorrupt,
                       QStringLiteral("The data couldn't be read because it isn't in the correct format."));
}

} // namespace

QVariant PropertyList::read(const QByteArray& data, Error* error, Format* format) {
    static const QByteArray binaryMagic("bplist00");
    const bool binary = data.startsWith(binaryMagic);
    // Set before the checks, so the caller learns the form even when reading fails; whatever lacks
    // the binary magic counts as XML.
    if (format)
        *format = binary ? Format::Binary : Format::XML;
    // The library takes 32-bit lengths, so larger data would be cut by the casts below.
    if (data.isEmpty() || quint64(data.size()) > std::numeric_limits<uint32_t>::max() ||
        holdsNulCharacter(data, binary)) {
        Error::assign(error, corruptError());
        return {};
    }
    if (!(binary ? binaryListIsBounded(data) : xmlListIsBounded(data))) {
        Error::assign(error, corruptError());
        return {};
    }
    plist_t root = nullptr;
    if (binary)
        plist_from_bin(data.constData(), uint32_t(data.size()), &root);
    else
        plist_from_xml(data.constData(), uint32_t(data.size()), &root);
    PlistPointer owned(root);
    QVariant value;
    // A failed parse shows as a null root. If only the conversion fails, the owner still frees the
    // tree.
    if (!root || !toVariant(root, 0, value)) {
        Error::assign(error, corruptError());
        return {};
    }
    return value;
}

// An empty result means failure, with the reason in error; PasteboardItem::setPropertyList depends
// on that.
QByteArray PropertyList::write(const QVariant& value, Format format, Error* error) {
    PlistPointer root(fromVariant(value, 0));
    if (!root) {
        Error::assign(error,
                      Error::make(FoundationErrorDomain, ErrorCode::PropertyListWriteInvalid,
                                  QStringLiteral("The data couldn't be written because it isn't a property list.")));
        return {};
    }
    char* bytes = nullptr;
    uint32_t length = 0;
    if (format == Format::Binary)
        plist_to_bin(root.get(), &bytes, &length);
    else
        plist_to_xml(root.get(), &bytes, &length);
    // Copied before the library's buffer is released, which must be done by the free function
    // matching the form.
    const QByteArray result = bytes ? QByteArray(bytes, qsizetype(length)) : QByteArray();
    if (bytes)
        format == Format::Binary ? plist_to_bin_free(bytes) : plist_to_xml_free(bytes);
    if (result.isEmpty()) {
        Error::assign(error, Error::make(FoundationErrorDomain, ErrorCode::PropertyListWriteInvalid,
                                         QStringLiteral("The property list couldn't be written.")));
        return {};
    }
    return result;
}

bool PropertyList::isValid(const QVariant& value) {
    // Builds the complete tree and discards it, so the answer follows the same rules as write but
    // costs as much as its first step.
    PlistPointer root(fromVariant(value, 0));
    return bool(root);
}

} // namespace kit
