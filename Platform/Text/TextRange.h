#pragma once

#include <QDebug>

#include <algorithm>

namespace kit {

// A range of UTF-16 code units in a string: location and length.
struct TextRange {
    int location = 0;
    int length = 0;

    constexpr TextRange() = default;
    constexpr TextRange(int location, int length)
        : location(location)
        , length(length) {}

    constexpr int end() const { return location + length; }
    constexpr bool isEmpty() const { return length == 0; }
    constexpr bool contains(int index) const { return index >= location && index < end(); }
    constexpr bool contains(TextRange other) const { return other.location >= location && other.end() <= end(); }

    // The overlap of two ranges; empty (at the later start) when they do not overlap.
    constexpr TextRange intersected(TextRange other) const {
        const int start = std::max(location, other.location);
        const int stop = std::min(end(), other.end());
        return stop > start ? TextRange(start, stop - start) : TextRange(start, 0);
    }
    constexpr TextRange united(TextRange other) const {
        const int start = std::min(location, other.location);
        return TextRange(start, std::max(end(), other.end()) - start);
    }

    constexpr bool operator==(const TextRange&) const = default;
};

inline QDebug operator<<(QDebug debug, TextRange range) {
    QDebugStateSaver saver(debug);
    debug.nospace() << "{" << range.location << ", " << range.length << "}";
    return debug;
}

} // namespace kit
