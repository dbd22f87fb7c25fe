// Seed corpus for the fuzz targets: with CATALOX_SEED_DIR set, tests write
// every fixture they build into <dir>/<target>/, named by its content.
#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>

inline void SaveSeed(const char *Target, const QByteArray &Data)
{
    const QByteArray root = qgetenv("CATALOX_SEED_DIR");
    if (root.isEmpty())
        return;
    const QString dir = QString::fromLocal8Bit(root) + '/' + QLatin1String(Target);
    QDir().mkpath(dir);
    const QByteArray name = QCryptographicHash::hash(Data, QCryptographicHash::Sha1).toHex();
    QFile f(dir + '/' + QString::fromLatin1(name));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(Data);
}
