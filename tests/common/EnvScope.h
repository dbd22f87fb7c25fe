// Sets or clears environment variables for the life of the object.
#pragma once

#include <QByteArray>
#include <initializer_list>
#include <utility>
#include <vector>

class EnvScope {
public:
    // A null value clears the variable.
    EnvScope(std::initializer_list<std::pair<const char *, const char *>> vars)
    {
        for (auto [name, value] : vars) {
            m_saved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            if (value)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
    }
    ~EnvScope()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            it->had ? qputenv(it->name, it->value) : qunsetenv(it->name);
    }
    EnvScope(const EnvScope &) = delete;
    EnvScope &operator=(const EnvScope &) = delete;

private:
    struct Saved {
        const char *name;
        QByteArray value;
        bool had;
    };
    std::vector<Saved> m_saved;
};

// No proxy variables: web tests talk to 127.0.0.1 directly.
inline const std::initializer_list<std::pair<const char *, const char *>> kNoProxy = {
    {"http_proxy", nullptr}, {"https_proxy", nullptr}, {"HTTP_PROXY", nullptr}, {"HTTPS_PROXY", nullptr},
    {"all_proxy", nullptr}, {"ALL_PROXY", nullptr}, {"no_proxy", nullptr}, {"NO_PROXY", nullptr}};
