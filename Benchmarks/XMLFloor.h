#pragma once

// The floor a read of "contents.xml" is measured against: the same file read from disk and parsed once by pugixml
// (which never expands document type declarations), nothing built from it.

#include <QFile>
#include <QString>

#include <chrono>

#ifdef TANDREL_HAVE_PUGIXML
#include <pugixml.hpp>
#endif

namespace XMLFloor {

inline bool available() {
#ifdef TANDREL_HAVE_PUGIXML
    return true;
#else
    return false;
#endif
}

// Seconds for one read and parse of the file; 0 without pugixml or when the file does not parse.
inline double readSeconds(const QString& path) {
#ifdef TANDREL_HAVE_PUGIXML
    const auto start = std::chrono::steady_clock::now();
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_file(path.toLocal8Bit().constData());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result ? seconds : 0;
#else
    (void)path;
    return 0;
#endif
}

} // namespace XMLFloor
