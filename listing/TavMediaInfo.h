// Stream information of audio and video files through libmediainfo, fed from
// the opened file through the library's buffer interface.
#pragma once

#include "ReaderFileTypes.h"
#include "ReaderInput.h"
#include "platform/rtl/DateUtils.h"

#include <QString>
#include <cstdint>
#include <functional>

// Holds facts of the first general, audio and video stream as read by LoadFromInput. A cancelled
// load returns before any field is assigned, so the previous values stay in place.
class TTavMediaInfo {
public:
    // Asked between chunks; true stops reading (LoadFromFile then answers false).
    std::function<bool()> Cancelled;

    bool LoadFromFile(const QString &FileName);
    // True whenever the library calls do not throw, also when no stream was recognized; the fields
    // then hold 0 and empty texts.
    bool LoadFromInput(const TReaderInput &Input);
    // Resets only the duration and the video figures; tags, audio values and the other texts keep
    // theirs.
    void Clear();

    static QString GetSupportedFileTypes() { return QLatin1String(ReaderFileTypes::MediaAll); }
    static QString GetSupportedFileTypesAudio() { return QLatin1String(ReaderFileTypes::MediaAudio); }
    static QString GetSupportedFileTypesVideo() { return QLatin1String(ReaderFileTypes::MediaVideo); }

    // From the general stream's duration in milliseconds; 0 when missing.
    TDateTime Duration() const { return m_duration; }
    // The video stream's bit rate, rounded; 0 when missing or outside the int32 range.
    int32_t BytesPerSek() const { return m_bytesPerSek; }
    int32_t Width() const { return m_width; }
    double AspectRatio() const { return m_aspectRatio; }
    // Filled from a 32-bit parse of the frame count.
    int64_t Frames() const { return m_frames; }
    int32_t Height() const { return m_height; }
    double FPS() const { return m_fps; }
    const QString &AspectRatioNice() const { return m_aspectRatioNice; }
    // Only a Recorded_Date that is a bare integer such as "2018" gives a year; "2018-04-04" gives
    // 0.
    int32_t Year() const { return m_year; }
    const QString &Genre() const { return m_genre; }
    const QString &Comment() const { return m_comment; }
    TDateTime AudioDuration() const { return m_audioDuration; }
    int32_t AudioBitRate() const { return m_audioBitRate; }
    const QString &Title() const { return m_title; }
    const QString &Artist() const { return m_artist; }
    const QString &Album() const { return m_album; }
    int32_t AudioSampleRate() const { return m_audioSampleRate; }
    // Kept as the library's text.
    const QString &AudioChannels() const { return m_audioChannels; }
    int32_t TrackNo() const { return m_trackNo; }
    // The general stream's format lists, as the library writes them.
    const QString &AudioCodecs() const { return m_audioCodecs; }
    const QString &VideoCodecs() const { return m_videoCodecs; }

private:
    TDateTime m_duration = 0;
    int32_t m_bytesPerSek = 0;
    int32_t m_width = 0;
    double m_aspectRatio = 0;
    int64_t m_frames = 0;
    int32_t m_height = 0;
    double m_fps = 0;
    QString m_aspectRatioNice;
    int32_t m_year = 0;
    QString m_genre;
    QString m_comment;
    TDateTime m_audioDuration = 0;
    int32_t m_audioBitRate = 0;
    QString m_title;
    QString m_artist;
    QString m_album;
    int32_t m_audioSampleRate = 0;
    QString m_audioChannels;
    int32_t m_trackNo = 0;
    QString m_audioCodecs;
    QString m_videoCodecs;
};

// Numbers as the library writes them, "." as decimal separator whatever the locale.
double MediaInfoFloat(const QString &s);
// The whole text must be a base-10 integer without surrounding spaces; anything else, such as
// "25.000", gives 0.
int32_t MediaInfoInt(const QString &s);
