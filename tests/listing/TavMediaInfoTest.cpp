/*
 * Tests the media reader on a generated WAV file, its text-to-number helpers and random or damaged
 * input. It also checks the lists of supported file types and the MP3 channel-mode mapping. Reads
 * go through both LoadFromFile and LoadFromInput, and a cancel callback can stop a load.
 */
#include "listing/TavMediaInfo.h"

#include "ReaderFixtures.h"
#include "common/TestFiles.h"
#include "listing/TavMP3.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <clocale>

TEST(TavMediaInfo, WaveAudio)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "ton.wav", MakeWav(48000, 2, 16, 4));
    // numbers are read with "." whatever the locale
    const std::string oldLocale = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    TTavMediaInfo m;
    const bool ok = m.LoadFromFile(path);
    // The locale is restored before ASSERT_TRUE, so a failed load cannot leave the test with the
    // German locale still set.
    std::setlocale(LC_NUMERIC, oldLocale.c_str());
    ASSERT_TRUE(ok);
    EXPECT_EQ(m.AudioSampleRate(), 48000);
    EXPECT_EQ(m.AudioChannels(), "2");
    // 48000 samples × 2 channels × 16 bits = 1536000 bits per second.
    EXPECT_EQ(m.AudioBitRate(), 1536000);
    // Durations are in days, so multiplying by 86400 gives the 4 seconds written.
    EXPECT_DOUBLE_EQ(m.Duration() * 86400, 4.0);
    EXPECT_DOUBLE_EQ(m.AudioDuration() * 86400, 4.0);
    EXPECT_EQ(m.Width(), 0);
    EXPECT_EQ(m.AudioCodecs(), "PCM");

    // cancelled between chunks
    TTavMediaInfo c;
    // A cancel callback that answers true stops the load, which then fails.
    c.Cancelled = [] { return true; };
    EXPECT_FALSE(c.LoadFromFile(path));
    EXPECT_FALSE(m.LoadFromFile(dir.filePath("fehlt.wav")));
    EXPECT_FALSE(m.LoadFromFile(dir.path()));
}

TEST(TavMediaInfo, NumberTextsAndNoise)
{
    struct Case {
        const char *Text;
        double Float;
        int Int;
    } cases[] = {{"29.970", 29.97, 0}, {"2010", 2010, 2010}, {"2010-05-01", 0, 0}, {"", 0, 0}, {"1,5", 0, 0},
                 {"nan", 0, 0}, {"99999999999", 99999999999.0, 0}};
    for (const Case &c : cases) {
        // Texts must be plain numbers with a dot: a comma, a date or nan give 0. MediaInfoInt
        // takes only whole numbers within int, so 29.970 and 99999999999 give 0 there.
        EXPECT_DOUBLE_EQ(MediaInfoFloat(c.Text), c.Float) << c.Text;
        EXPECT_EQ(MediaInfoInt(c.Text), c.Int) << c.Text;
    }
    QByteArray noise(1 << 16, '\0');
    QRandomGenerator gen(7);
    for (char &b : noise)
        b = char(gen.bounded(256));
    QByteArray wav = MakeWav(44100, 1, 8, 1);
    wav.replace(40, 4, "\xFF\xFF\xFF\xFF");   // data size far past the end
    // Neither the noise, nor the WAV with an oversized data size, nor its first 30 bytes may yield
    // a video width.
    for (const QByteArray &d : {noise, wav, wav.left(30)}) {
        SaveSeed("media", d.left(4096));
        TTavMediaInfo m;
        m.LoadFromInput(TReaderInput(d));
        EXPECT_EQ(m.Width(), 0);
    }
}

TEST(TavMediaInfo, FileTypeListsAndChannelModes)
{
    const QString audio = TTavMediaInfo::GetSupportedFileTypesAudio();
    EXPECT_TRUE(audio.endsWith(";*.asf"));
    // Dropping the last five characters removes "*.asf" but keeps its ";". The combined list is
    // thus the audio list without that entry, followed by the video list.
    EXPECT_EQ(TTavMediaInfo::GetSupportedFileTypes(),
              audio.left(audio.size() - 5) + TTavMediaInfo::GetSupportedFileTypesVideo());
    struct Case {
        int Mode, Channels;
    } cases[] = {{0, 0}, {1, 2}, {2, 2}, {3, 2}, {4, 1}, {5, 0}};
    // Modes 1 to 3 give two channels, 4 gives one, and 0 and 5 give none.
    for (const Case &c : cases)
        EXPECT_EQ(MP3ChannelModeToNumCh(c.Mode), c.Channels);
}
