/*
 * Round-trips a map of sample values through PropertyList::write and read in XML and in binary,
 * then gives read input that is cut, damaged, written by hand or built byte by byte. The
 * parameterized tests run once per format, the others choose their own input. A refused read is
 * expected to return an invalid QVariant and a refused write an empty array, with the reason left
 * in the kit::Error. binaryArrays exists so that reference graphs such as cycles and shared
 * children can be laid out exactly.
 */
#include "Platform/Foundation/PropertyList.h"

#include <QDateTime>
#include <QPoint>

#include <gtest/gtest.h>

using kit::PropertyList;

namespace {

// Builds the same map on every call, so a test can write one copy and compare the result with
// another.
QVariant sampleValue() {
    // Empty containers sit one level down, so a reader that drops them or turns them into
    // something else fails the comparison.
    QVariantMap nested{{QStringLiteral("empty list"), QVariantList()},
                       {QStringLiteral("empty map"), QVariantMap()},
                       {QStringLiteral("empty data"), QByteArray("")}};
    // Some entries probe edges: the negative integer needs more than 32 bits, and binary dates
    // count seconds from the start of 2001, so the 1999 date is stored as a negative number. The
    // data entry passes its length of 10 because it begins with a NUL byte, at which the
    // one-argument constructor would stop.
    return QVariantMap{
        {QStringLiteral("string"), QStringLiteral("caf\u00e9 \u2013 <&> \U0001F600")},
        {QStringLiteral("empty string"), QString("")},
        {QStringLiteral("integer"), 42},
        {QStringLiteral("negative"), qint64(-1234567890123)},
        {QStringLiteral("real"), 54.5},
        {QStringLiteral("true"), true},
        {QStringLiteral("false"), false},
        {QStringLiteral("data"), QByteArray("\x00\x01\xff binary", 10)},
        {QStringLiteral("date"), QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10), Qt::UTC)},
        {QStringLiteral("before 2001"), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59), Qt::UTC)},
        {QStringLiteral("list"), QVariantList{1, QStringLiteral("two"), QVariantList{3.25}}},
        {QStringLiteral("strings"), QStringList{QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("nested"), nested},
    };
}

class PropertyListFormats : public testing::TestWithParam<PropertyList::Format> {};

} // namespace

TEST_P(PropertyListFormats, WritesAndReadsBackEveryKindOfValue) {
    kit::Error error;
    const QByteArray data = PropertyList::write(sampleValue(), GetParam(), &error);
    ASSERT_FALSE(data.isEmpty()) << error.localizedDescription().toStdString();

    // read gets only the bytes and must find out the form by itself; what it reports here is
    // compared with the format that was written.
    PropertyList::Format format{};
    const QVariant back = PropertyList::read(data, &error, &format);
    ASSERT_TRUE(back.isValid()) << error.localizedDescription().toStdString();
    EXPECT_EQ(format, GetParam());

    // A QStringList is written as a plain array and comes back as a QVariantList, so that one
    // entry is replaced before comparing.
    QVariantMap expected = sampleValue().toMap();
    expected[QStringLiteral("strings")] = QVariantList{QStringLiteral("a"), QStringLiteral("b")};
    const QVariantMap actual = back.toMap();
    // The loop below walks only the expected keys, so without this check an extra key in the
    // result would go unnoticed.
    EXPECT_EQ(actual.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(actual.value(it.key()), it.value()) << it.key().toStdString();
    // These two go beyond the loop: QDateTime equality compares the moment and not the time spec,
    // so a date returned in local time would still have passed as equal.
    EXPECT_EQ(actual.value(QStringLiteral("negative")).toLongLong(), -1234567890123);
    EXPECT_EQ(actual.value(QStringLiteral("date")).toDateTime().timeSpec(), Qt::UTC);
}

// Any cut of a valid property list is refused with the corrupt-data error, or (for XML cut inside its closing
// tags) reads as the whole value; it never crashes and never yields a partial value.
TEST_P(PropertyListFormats, TruncationsGiveTheCorruptErrorNeverAPartialValue) {
    const QByteArray data = PropertyList::write(sampleValue(), GetParam());
    ASSERT_FALSE(data.isEmpty());
    const QVariant whole = PropertyList::read(data);
    // Starts with no bytes and stops one short of the full size, so the complete list is never
    // among the cuts.
    for (qsizetype length = 0; length < data.size(); ++length) {
        kit::Error error;
        const QVariant value = PropertyList::read(data.left(length), &error);
        if (value.isValid()) {
            EXPECT_EQ(value, whole) << "partial value at length " << length;
        } else {
            EXPECT_TRUE(error.is(kit::FoundationErrorDomain, kit::ErrorCode::PropertyListReadCorrupt))
                << "length " << length;
        }
    }
}

TEST_P(PropertyListFormats, DamagedBytesNeverCrash) {
    const QByteArray data = PropertyList::write(sampleValue(), GetParam());
    for (qsizetype i = 0; i < data.size(); ++i) {
        // Inverts the whole byte, then only its lowest bit, then only its highest: 0x62 becomes
        // 0x9d, 0x63 and 0xe2 in turn.
        for (char flip : {char(0xff), char(0x01), char(0x80)}) {
            QByteArray damaged = data;
            damaged[i] = char(damaged[i] ^ flip);
            kit::Error error;
            const QVariant value = PropertyList::read(damaged, &error);
            // Damage can still leave a readable list, for instance when a letter inside a string
            // changes, so a valid result is accepted and only a refusal has its code checked.
            if (!value.isValid()) {
                EXPECT_EQ(error.code(), kit::ErrorCode::PropertyListReadCorrupt);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothForms, PropertyListFormats,
                         testing::Values(PropertyList::Format::XML, PropertyList::Format::Binary),
                         [](const auto& info) {
                             // The returned text becomes the end of the test's name, where
                             // GoogleTest allows only letters, digits and underscores.
                             return std::string(info.param == PropertyList::Format::XML ? "XML" : "Binary");
                         });

TEST(PropertyList, ReadsHandWrittenXML) {
    // The line breaks and indentation between the elements are part of the input, so the reader
    // has to skip them.
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<array>
  <dict>
    <key>address</key><string>https://example.org/?a=1&amp;b=2</string>
    <key>children</key><array/>
    <key>stamp</key><date>2001-01-01T00:00:10Z</date>
    <key>blob</key><data>AAEC</data>
    <key>count</key><integer>-3</integer>
    <key>ok</key><true/>
  </dict>
</array>
</plist>
)";
    kit::Error error;
    const QVariantList list = PropertyList::read(xml, &error).toList();
    // A failed read gives an invalid QVariant, whose toList() is empty, so this size check also
    // catches a parse error and stops before first() is called on an empty list.
    ASSERT_EQ(list.size(), 1) << error.localizedDescription().toStdString();
    const QVariantMap entry = list.first().toMap();
    EXPECT_EQ(entry.value(QStringLiteral("address")).toString(), QStringLiteral("https://example.org/?a=1&b=2"));
    EXPECT_EQ(entry.value(QStringLiteral("children")).toList().size(), 0);
    EXPECT_EQ(entry.value(QStringLiteral("stamp")).toDateTime(),
              QDateTime(QDate(2001, 1, 1), QTime(0, 0, 10), Qt::UTC));
    // AAEC is Base64 for the three bytes 0, 1 and 2; the length is given because the first of them
    // is NUL.
    EXPECT_EQ(entry.value(QStringLiteral("blob")).toByteArray(), QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(entry.value(QStringLiteral("count")).toLongLong(), -3);
    EXPECT_EQ(entry.value(QStringLiteral("ok")), QVariant(true));
}

TEST(PropertyList, NonPropertyListDataGivesTheCorruptError) {
    // Entries with a NUL inside pass their length, since the one-argument constructor would stop
    // at that byte and test a shorter input.
    const QList<QByteArray> cases{
        QByteArray(),
        QByteArray("hello"),
        QByteArray("bplist00"),
        QByteArray("<plist version=\"1.0\"><dict><key>a</key><string>x</string>"),
        QByteArray("<plist><array><integer>1</integer>"),
        QByteArray("bplist00\xd1\x01\x02\x03\x04\x05\x06\x07", 16),
        QByteArray("<plist><string>nul \0 inside</string></plist>", 44),
        // UTF-16 strings holding U+0000, as a key and as a value: the library cannot read them safely.
        QByteArray("\x62\x70\x6c\x69\x73\x74\x30\x30\xd1\x01\x02\x62\x00\xe9\x00\x00\x10\x01\x08\x0b\x10\x00"
                   "\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00"
                   "\x00\x00\x00\x00\x00\x00\x00\x00\x12",
                   53),
        QByteArray("\x62\x70\x6c\x69\x73\x74\x30\x30\xd1\x01\x02\x51\x6b\x63\x00\xe9\x00\x00\x00\x7a\x08\x0b"
                   "\x0d\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00"
                   "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x14",
                   55),
    };
    for (const QByteArray& data : cases) {
        kit::Error error;
        EXPECT_FALSE(PropertyList::read(data, &error).isValid()) << data.toStdString();
        // Compares with the bare number, so a changed numeric code fails here even if the constant
        // keeps its name.
        EXPECT_TRUE(error.is(kit::FoundationErrorDomain, 3840)) << data.toStdString();
    }
}

TEST(PropertyList, ValuesAPropertyListCannotHoldAreRefused) {
    // The invalid QVariant inside the map sits in a list, so the check has to descend through both
    // containers to find it.
    const QList<QVariant> cases{
        QVariant(),
        QVariant(QPoint(1, 2)),
        QVariantMap{{QStringLiteral("inner"), QVariantList{1, QVariant()}}},
        QVariant(QString::fromUtf8("nul\0inside", 10)), // would be cut short
        QVariant(QDateTime()),
    };
    for (const QVariant& value : cases) {
        kit::Error error;
        // isValid and write must agree: what the first rejects, the second refuses with an error
        // and no output.
        EXPECT_FALSE(PropertyList::isValid(value));
        EXPECT_TRUE(PropertyList::write(value, PropertyList::Format::Binary, &error).isEmpty());
        EXPECT_TRUE(error.is(kit::FoundationErrorDomain, kit::ErrorCode::PropertyListWriteInvalid));
    }
}

namespace {

// A binary list of arrays, object i holding the given references (4-byte offsets and references); object 0 is the
// top.
QByteArray binaryArrays(const std::vector<std::vector<quint32>>& references) {
    // Appends the lowest size bytes of value, highest byte first: 0x0102 with size 4 gives 00 00
    // 01 02.
    auto bigEndian = [](QByteArray& out, quint64 value, int size) {
        for (int i = size - 1; i >= 0; --i)
            out.append(char((value >> (8 * i)) & 0xFF));
    };
    QByteArray data("bplist00");
    std::vector<quint64> offsets;
    for (const auto& children : references) {
        offsets.push_back(quint64(data.size()));
        // The low four bits of an array marker hold the count, so two children give 0xA2. The
        // value 15 there means that the count follows as an integer object, whose marker 0x12
        // announces four bytes: 2,000 children give AF 12 00 00 07 D0.
        if (children.size() < 15) {
            data.append(char(0xA0 | children.size()));
        } else {
            data.append(char(0xAF));
            data.append(char(0x12));
            bigEndian(data, children.size(), 4);
        }
        // A reference is an object's index in the offset table, not its position in the data.
        for (quint32 child : children)
            bigEndian(data, child, 4);
    }
    // Taken before the table is appended, because the trailer must point at its first byte.
    const quint64 table = quint64(data.size());
    for (quint64 offset : offsets)
        bigEndian(data, offset, 4);
    // The 32-byte trailer: six zero bytes, the sizes of an offset and of a reference, then the
    // object count, the index of the top object and the table's position in eight bytes each.
    // Readers locate it from the end of the data, so nothing may follow it.
    data.append(QByteArray(6, '\0'));
    data.append(char(4));
    data.append(char(4));
    bigEndian(data, references.size(), 8);
    bigEndian(data, 0, 8);
    bigEndian(data, table, 8);
    return data;
}

} // namespace

// Hostile nesting is refused before the library, which recurses per level and copies per reference, sees it.
TEST(PropertyList, DeepOrExpandingListsGiveTheCorruptError) {
    constexpr int deep = 100000;
    // Object i refers to object i + 1; the last one stays empty and ends the chain.
    std::vector<std::vector<quint32>> chain(deep);
    for (int i = 0; i + 1 < deep; ++i)
        chain[size_t(i)] = {quint32(i + 1)};
    // 40 levels, each array holding the next one twice: 2^40 arrays once expanded.
    std::vector<std::vector<quint32>> doubling(40);
    // The objects take only 352 bytes and 40 levels, fewer levels than the 500 that must still
    // read below, so neither size nor depth gives this input away; the expanded count has to be
    // measured.
    for (int i = 0; i + 1 < 40; ++i)
        doubling[size_t(i)] = {quint32(i + 1), quint32(i + 1)};
    // Two objects that refer to each other, so following the references never reaches an end.
    const std::vector<std::vector<quint32>> cycle = {{1}, {0}};
    const QByteArray deepXML = "<plist version=\"1.0\">" + QByteArray("<array>").repeated(deep) +
                               QByteArray("</array>").repeated(deep) + "</plist>";
    const struct {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"binary, 100,000 deep", binaryArrays(chain)},
        {"binary, doubling", binaryArrays(doubling)},
        {"binary, a cycle", binaryArrays(cycle)},
        {"XML, 100,000 deep", deepXML},
    };
    for (const auto& c : cases) {
        kit::Error error;
        EXPECT_FALSE(PropertyList::read(c.data, &error).isValid()) << c.name;
        EXPECT_TRUE(error.is(kit::FoundationErrorDomain, 3840)) << c.name;
    }
}

// What the measure lets through: shared leaves, wide lists and nesting up to the limit read as before.
TEST(PropertyList, SharedWideAndModeratelyNestedListsStillRead) {
    std::vector<std::vector<quint32>> chain(500);
    for (int i = 0; i + 1 < 500; ++i)
        chain[size_t(i)] = {quint32(i + 1)};
    QVariant value = PropertyList::read(binaryArrays(chain));
    int depth = 0;
    // Follows the first element down and stops at the innermost array, which is empty, so 500
    // arrays give 499 steps.
    while (value.typeId() == QMetaType::QVariantList && !value.toList().isEmpty()) {
        value = value.toList().first();
        ++depth;
    }
    EXPECT_EQ(depth, 499);
    // One empty array referenced 2,000 times from the top.
    std::vector<std::vector<quint32>> shared = {std::vector<quint32>(2000, 1), {}};
    // Sharing alone is no ground for refusal: this expands to just 2,001 arrays. It also takes the
    // long count form in binaryArrays.
    EXPECT_EQ(PropertyList::read(binaryArrays(shared)).toList().size(), 2000);
    // 400 open arrays around an empty one make 401 levels.
    const QByteArray nestedXML = "<plist version=\"1.0\">" + QByteArray("<array>").repeated(400) + "<array/>" +
                                 QByteArray("</array>").repeated(400) + "</plist>";
    EXPECT_TRUE(PropertyList::read(nestedXML).isValid());
}
