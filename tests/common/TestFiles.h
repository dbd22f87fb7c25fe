// Small helpers for tests that build byte fixtures and files.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <initializer_list>

// Bytes given as numbers (0..255), so fixtures can hold any byte.
inline QByteArray bytes(std::initializer_list<int> b)
{
    QByteArray r;
    for (int c : b)
        r.append(char(c));
    return r;
}

// Writes `content` to `name` in `dir`; the file's path, empty when it could not be written.
inline QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    f.write(content);
    return path;
}
