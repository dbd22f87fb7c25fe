/*
 * Feeds a file or byte input to libmediainfo in chunks of 256 KiB, follows the library's seek
 * requests, then copies chosen fields of the first general, audio and video stream into
 * TTavMediaInfo. The texts the library returns pass through small parsers that turn anything
 * unreadable, missing or out of range into 0. A field the file lacks therefore reads 0 or empty
 * rather than failing the load.
 */
#include "TavMediaInfo.h"

#include "foundation/TavUtilConvert.h"

#include <MediaInfo/MediaInfo.h>
#include <cmath>
#include <limits>
#include <vector>

using namespace MediaInfoLib;

namespace {

QString Get(MediaInfo &mi, stream_t Kind, const wchar_t *Parameter)
{
    // Stream number 0 picks the first stream of that kind; the parameter is looked up by its name
    // and its text is returned.
    return QString::fromStdWString(mi.Get(Kind, 0, Parameter, Info_Text, Info_Name));
}

int32_t Rounded(double v)
{
    // Also rejects NaN and infinities; 3e9, for example, gives 0 instead of an overflowing cast.
    if (!(std::fabs(v) < 2147483647.0))
        return 0;
    return int32_t(TavRound(v));
}

TDateTime MSecs(const QString &s)
{
    const double ms = MediaInfoFloat(s);
    // The 1e15 bound keeps llround inside int64; "5000.000" becomes 5000 ms.
    return std::fabs(ms) < 1e15 ? MSecToTime(int64_t(std::llround(ms))) : 0;
}

} // namespace

double MediaInfoFloat(const QString &s)
{
    bool ok = false;
    const double d = s.trimmed().toDouble(&ok);   // QString::toDouble reads "." only
    // Unparsable text, NaN and infinity all give 0.
    return ok && std::isfinite(d) ? d : 0;
}

int32_t MediaInfoInt(const QString &s)
{
    bool ok = false;
    const int v = s.toInt(&ok, 10);
    return ok ? v : 0;
}

void TTavMediaInfo::Clear()
{
    m_duration = 0;
    m_bytesPerSek = 0;
    m_width = 0;
    m_aspectRatio = 0;
    m_frames = 0;
    m_height = 0;
    m_fps = 0;
}

bool TTavMediaInfo::LoadFromFile(const QString &FileName)
{
    TReaderInput in{QByteArray()};
    if (!in.Open(FileName, nullptr, true))
        return false;
    return LoadFromInput(in);
}

bool TTavMediaInfo::LoadFromInput(const TReaderInput &Input)
{
    try {
        MediaInfo mi;
        const int64_t size = Input.Size();
        mi.Open_Buffer_Init(ZenLib::int64u(size), 0);
        std::vector<ZenLib::int8u> buf(1 << 18);
        int64_t pos = 0;
        // bounded: a parser that keeps jumping around must not hold up the scan
        for (int round = 0; round < 1 << 16; ++round) {
            if (Cancelled && Cancelled())
                return false;
            // pos is either the end of the previous chunk or the offset the library last asked
            // for.
            const int64_t n = Input.ReadAt(pos, buf.data(), int64_t(buf.size()));
            if (n <= 0)
                break;
            if (mi.Open_Buffer_Continue(buf.data(), size_t(n)) & 0x08)   // finished
                break;
            pos += n;
            // The value (int64u)-1 means no seek request. On a jump the library is re-initialized
            // at that offset so it knows where the next bytes come from; a target at or past the
            // end stops the scan.
            const ZenLib::int64u jump = mi.Open_Buffer_Continue_GoTo_Get();
            if (jump != ZenLib::int64u(-1)) {
                if (jump >= ZenLib::int64u(size))
                    break;
                pos = int64_t(jump);
                mi.Open_Buffer_Init(ZenLib::int64u(size), jump);
            }
        }
        // Reached after every break and after the last round, so whatever was parsed up to then
        // can still be read out.
        mi.Open_Buffer_Finalize();

        m_artist = Get(mi, Stream_General, L"Performer");
        m_title = Get(mi, Stream_General, L"Title");
        m_album = Get(mi, Stream_General, L"Album");
        m_comment = Get(mi, Stream_General, L"Comment");
        m_year = MediaInfoInt(Get(mi, Stream_General, L"Recorded_Date"));
        m_genre = Get(mi, Stream_General, L"Genre");
        m_trackNo = ExtractFirstNumber(Get(mi, Stream_General, L"Track/Position"), 0);
        m_audioBitRate = Rounded(MediaInfoFloat(Get(mi, Stream_Audio, L"BitRate")));
        m_audioSampleRate = MediaInfoInt(Get(mi, Stream_Audio, L"SamplingRate"));
        m_audioChannels = Get(mi, Stream_Audio, L"Channel(s)");
        m_audioDuration = MSecs(Get(mi, Stream_Audio, L"Duration"));
        m_audioCodecs = Get(mi, Stream_General, L"Audio_Format_WithHint_List");
        m_duration = MSecs(Get(mi, Stream_General, L"Duration"));
        m_height = MediaInfoInt(Get(mi, Stream_Video, L"Height"));
        m_width = MediaInfoInt(Get(mi, Stream_Video, L"Width"));
        m_fps = MediaInfoFloat(Get(mi, Stream_Video, L"FrameRate"));
        m_frames = MediaInfoInt(Get(mi, Stream_Video, L"FrameCount"));
        m_bytesPerSek = Rounded(MediaInfoFloat(Get(mi, Stream_Video, L"BitRate")));
        m_aspectRatioNice = Get(mi, Stream_Video, L"DisplayAspectRatio/String");
        m_aspectRatio = MediaInfoFloat(Get(mi, Stream_Video, L"DisplayAspectRatio"));
        m_videoCodecs = Get(mi, Stream_General, L"Video_Format_WithHint_List");
        mi.Close();
        return true;
    } catch (...) {
        return false;
    }
}
