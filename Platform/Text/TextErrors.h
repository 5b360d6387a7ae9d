#pragma once

#include "Platform/Foundation/Error.h"

namespace kit {

// Codes of FoundationErrorDomain raised by the text system.
namespace TextErrorCode {
inline constexpr int FileReadCorruptFile = 259;                 // damaged RTF, RTFD or flattened RTFD
inline constexpr int FileReadInapplicableStringEncoding = 261;  // bytes that do not decode
inline constexpr int FileReadTooLarge = 263;                    // input beyond the reader's bounds
inline constexpr int FileWriteInapplicableStringEncoding = 517; // text the encoding cannot represent
inline constexpr int FileWriteUnknown = 512;
} // namespace TextErrorCode

} // namespace kit
