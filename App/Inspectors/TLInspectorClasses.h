#pragma once

// Registers the program's inspector classes under the class names of the inspector list (once; later calls do
// nothing).
void TLRegisterInspectorClasses();
