#pragma once

// One application object for a whole test program, offscreen unless the
// environment names a platform: what a test program needs whose code
// measures or draws text (QGuiApplication) or draws through graphics
// widgets (QApplication).

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace rzt::test {

template<typename Application> class ApplicationEnvironment : public testing::Environment
{
public:
    // ready runs once the application exists (a painter to install).
    explicit ApplicationEnvironment(std::function<bool()> ready = {})
        : m_ready(std::move(ready))
    { }

    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        m_app = std::make_unique<Application>(m_argc, m_argv);
        if (m_ready) {
            ASSERT_TRUE(m_ready());
        }
    }
    void TearDown() override { m_app.reset(); }

private:
    std::function<bool()> m_ready;
    int m_argc = 1;
    char m_name[16] = "tests";
    char *m_argv[2] = {m_name, nullptr};
    std::unique_ptr<Application> m_app;
};

} // namespace rzt::test
