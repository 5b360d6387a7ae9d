#pragma once

// Puts the program's scripting in place: the main bundle's dictionary, the application as the top-level object
// with its documents, the document's standard keys and its save handler. Once per process; the launch calls it,
// and tests that run scripts.
void TLInstallScripting();
