// Points HOME and the XDG folders at a fresh temporary folder for the life of
// the object, so tests never touch the real user's settings.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <array>
#include <utility>

class TTempHome {
public:
    TTempHome()
    {
        for (size_t i = 0; i < m_saved.size(); ++i) {
            m_saved[i].second = qgetenv(m_saved[i].first);
            m_had[i] = qEnvironmentVariableIsSet(m_saved[i].first);
        }
        QDir(m_dir.path()).mkpath(QStringLiteral("config"));
        QDir(m_dir.path()).mkpath(QStringLiteral("data"));
        qputenv("HOME", m_dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_DATA_HOME", (m_dir.path() + QStringLiteral("/data")).toUtf8());
    }
    ~TTempHome()
    {
        for (size_t i = 0; i < m_saved.size(); ++i) {
            if (m_had[i])
                qputenv(m_saved[i].first, m_saved[i].second);
            else
                qunsetenv(m_saved[i].first);
        }
    }
    TTempHome(const TTempHome &) = delete;
    TTempHome &operator=(const TTempHome &) = delete;

    QString Path() const { return m_dir.path(); }
    QString Config() const { return m_dir.path() + QStringLiteral("/config"); }
    QString Data() const { return m_dir.path() + QStringLiteral("/data"); }

private:
    QTemporaryDir m_dir;
    std::array<std::pair<const char *, QByteArray>, 3> m_saved{
        {{"HOME", {}}, {"XDG_CONFIG_HOME", {}}, {"XDG_DATA_HOME", {}}}};
    std::array<bool, 3> m_had{};
};
