#pragma once

#include "Platform/Foundation/UserDefaults.h"

#include <QString>

// The user defaults of audio recording into rows (the Audio Recording settings pane edits them).
namespace AudioRecordingSettings {

// YES: the encoder favours quality; NO (the default): a smaller file.
inline const QString CompressionOptimizedForQualityKey =
    QStringLiteral("TLAudioRecordingCompressionOptimizedForQuality");
inline constexpr bool CompressionOptimizedForQualityDefault = false;

inline bool compressionOptimizedForQuality() {
    const QVariant value = kit::UserDefaults::standard().value(CompressionOptimizedForQualityKey);
    return value.isValid() ? value.toBool() : CompressionOptimizedForQualityDefault;
}

// The folder inside the bundle identifier's caches folder that holds recordings while they are made.
inline const QString TemporaryFolderName = QStringLiteral("AudioRecordings");

} // namespace AudioRecordingSettings
