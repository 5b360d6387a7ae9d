#pragma once

#include <QString>

// The audio recording settings: the keys the settings pane edits and the recorder reads, with their defaults.

// A boolean: recordings are compressed for quality (true) or for size (false, the default).
inline const QString TLAudioRecordingCompressionOptimizedForQualityKey =
    QStringLiteral("TLAudioRecordingCompressionOptimizedForQuality");
inline constexpr bool TLAudioRecordingCompressionOptimizedForQualityDefault = false;
