/*
 * Starts the client with TFm_Main as its main window. RunMainClient registers the print previewer
 * for the whole run and hands RunClient a factory for MainStartupWindow, which publishes the
 * window through Fm_Main.
 */
#include "client/main/MainEntry.h"

#include "client/main/U_Main.h"
#include "client/reports/rbPrvDlg.h"

namespace client {

namespace {

// Keeps Fm_Main pointing at the window for exactly its lifetime.
class MainStartupWindow : public StartupWindow {
public:
    explicit MainStartupWindow(const QString& appPath) : m_window(std::make_unique<TFm_Main>(appPath)) {
        Fm_Main = m_window.get();
    }
    ~MainStartupWindow() override {
        // The window is reset before the global is cleared, so Fm_Main stays set while the window
        // is being destroyed.
        m_window.reset();
        Fm_Main = nullptr;
    }
    QWidget* Window() override { return m_window.get(); }
    void ConnectAndLogin() override { m_window->ConnectAndLogin(); }
    bool EndRequested() const override { return m_window->EndRequested(); }

private:
    std::unique_ptr<TFm_Main> m_window;
};

} // namespace

int RunMainClient(const ClientStartOptions& options) {
    const PrintPreviewRegistration previewer;
    return RunClient([](const QString& appPath) { return std::make_unique<MainStartupWindow>(appPath); }, options);
}

} // namespace client
