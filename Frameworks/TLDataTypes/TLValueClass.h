#pragma once

// The classes a column's values belong to, as column types and summaries speak of them.
enum class TLValueClass {
    TextStorage,       // rich text
    Number,            // double
    Date,              // QDateTime
    Duration,          // double, seconds
    Population,        // check box state (TLPopulation, or its state as an int)
    EnumerationMember, // the model's enumeration member
};
