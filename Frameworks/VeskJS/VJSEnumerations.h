#pragma once

// How a value is changed by a new one.
struct MutableValueOperation {
    enum class Enum : int { prepend = 0, append = 1, set = 2 };
};

// Where a new item goes relative to another. (The engine calls it _PositionRelation; C++ reserves the name.)
enum class PositionRelation : int { before = 0, after = 1 };
