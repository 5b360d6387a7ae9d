#pragma once

// While the user picks a background colour for the selected rows, the selection's highlight would hide the colour
// being picked: it is left off for a moment after each pick, in every outline view. Main thread only.
class TLBackgroundColor {
public:
    // Leaves the highlight off from now until a moment after the last call.
    static void temporarilyDisableHighlightColor();
    static bool isHighlightColorDisabled();
    // How long the highlight stays off after the last call, in seconds.
    static constexpr double DisabledInterval = 1.5;
};
