// The listing table's binary stream, read in both record forms from a device
// that knows its size and from one that does not.
#include "foundation/TavList.h"

#include <QBuffer>
#include <cstdlib>

namespace {

class SequentialDevice : public QIODevice {
public:
    explicit SequentialDevice(const QByteArray &data) : m_data(data) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxlen) override
    {
        const qint64 n = std::min(maxlen, m_data.size() - m_at);
        memcpy(data, m_data.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray &m_data;
    qint64 m_at = 0;
};

void loadOnce(const QByteArray &bytes, bool ansi, bool sequential)
{
    TStringTable t;
    t.Add(QStringLiteral("vorher"));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    SequentialDevice seq(bytes);
    QIODevice &dev = sequential ? static_cast<QIODevice &>(seq) : buffer;
    try {
        if (ansi)
            t.LoadFromStreamANSI(dev);
        else
            t.LoadFromStream(dev);
    } catch (const EReadError &) {
        if (t.Count() != 0)
            abort();   // a refused stream leaves the table empty
        return;
    }
    // What was loaded is written and read back alike.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    t.SaveToStream(out);
    out.close();
    out.open(QIODevice::ReadOnly);
    TStringTable again;
    again.LoadFromStream(out);
    if (again.Count() != t.Count())
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));
    for (bool ansi : {false, true})
        for (bool sequential : {false, true})
            loadOnce(bytes, ansi, sequential);
    return 0;
}
