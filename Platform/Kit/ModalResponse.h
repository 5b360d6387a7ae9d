#pragma once

namespace kit {

// Response codes of modal runs, sheets, panels and alerts (S1).
namespace ModalResponse {
inline constexpr int Cancel = 0; // panels and prompts
inline constexpr int OK = 1;
inline constexpr int Stop = -1000; // endSheet's default
inline constexpr int Abort = -1001;
inline constexpr int Continue = -1002;
// Alert buttons answer 1000, 1001, 1002, ... in the order they were added.
inline constexpr int AlertFirstButton = 1000;
inline constexpr int AlertSecondButton = 1001;
inline constexpr int AlertThirdButton = 1002;
} // namespace ModalResponse

} // namespace kit
