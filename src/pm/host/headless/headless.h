// The headless host: a virtual desktop in memory. With a script it plays the script's lines one
// at a time, each when the queue is idle; tests drive it through an idle callback instead. With
// neither, nothing drives it but the signals that end a program (see close_on_signals).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "pm/host/host.h"
#include "pm/host/headless/script.h"

namespace pm {

// Exit statuses of a scripted run besides the program's own: a line that cannot be had or done
// (2), a program that does not end after the last line (3), lines left that never ran because
// the program ended before them (4).
inline constexpr int kExitBadScript = 2;
inline constexpr int kExitDidNotEnd = 3;
inline constexpr int kExitLinesNotRun = 4;

class HeadlessHost final : public Host {
public:
    HeadlessHost(int32_t width, int32_t height, int32_t scale);
    // Reports the first line that did not run, if the program ended before its script did, and
    // ends the process with kExitLinesNotRun.
    ~HeadlessHost() override;
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    int32_t width() const override { return m_width; }
    int32_t height() const override { return m_height; }
    int32_t scale() const override { return m_scale; }
    void present(const Scene& scene) override {
        m_image.apply(scene);
        ++m_presents;
        if (m_present_observer) m_present_observer(scene);
        if (m_exit_after_first_frame && !scene.damage.empty()) m_first_frame_done = true;
    }
    void announce(const Scene& scene) override {
        if (m_announce_observer) m_announce_observer(scene);
    }
    // PM_EXIT_AFTER_FIRST_FRAME=1: the program ends (a quit at the next wait or poll) once its
    // first frame is presented; a script's lines still to come are not run.
    void set_exit_after_first_frame() { m_exit_after_first_frame = true; }
    Surface* desktop_image() override { return &m_image.image(); }
    void wait(HostClient& client) override;
    void poll(HostClient& client) override {
        give_drag_release(client);
        give_clipboard_answer(client);
        end_after_first_frame(client);
    }
    uint32_t now() override { return m_clock; }
    void set_pointer(uint32_t key, const PointerImage*) override { m_pointer_key = key; }
    uint32_t shown_pointer() const { return m_pointer_key; }
    // The clipboard lives in memory; empty text is no text, as on a desktop.
    std::optional<std::string> clipboard_text() override {
        if (m_elsewhere) return ask_elsewhere();
        if (m_clipboard.empty()) return std::nullopt;
        return m_clipboard;
    }
    bool clipboard_pending() const override { return m_asked; }
    bool set_clipboard_text(const std::string& text) override {
        m_elsewhere = false;
        m_clipboard = text;
        return true;
    }
    // For the window system's tests: the clipboard is another program's, which is asked for its
    // text (clipboard_pending() until it answers). answer_clipboard() gives its answer, which
    // reaches the client at the next wait or poll.
    void hold_clipboard_elsewhere() {
        m_elsewhere = true;
        m_answer_due = m_answered = false;
    }
    void answer_clipboard(std::optional<std::string> text) {
        m_answer = std::move(text);
        m_answer_due = m_asked;
    }
    int clipboard_requests() const { return m_requests; }
    // There is no one to hear the alarm; it is counted, for tests.
    void alarm() override { ++m_alarms; }
    int alarms() const { return m_alarms; }

    // The window system's own tests of windows mode: the desktop is then a screen with this work
    // area, each top-level window as if a native window of its own. Set before the window system
    // starts. A program run headless is always desktop mode.
    void set_windows_mode(const Rect& work_area) {
        m_windows_mode = true;
        m_work_area = work_area;
    }
    HostMode mode() const override { return m_windows_mode ? HostMode::Windows : HostMode::Desktop; }
    Rect work_area() const override { return m_windows_mode ? m_work_area : Host::work_area(); }
    // And a window manager that takes pointer drags over: each one handed to it is kept, and its
    // release comes at the next wait or poll, as from a display host.
    struct WindowDrag {
        uint32_t id;
        uint8_t edges;
        Point pos;
    };
    void set_takes_window_drags(bool takes) { m_takes_drags = takes; }
    // Whether that window manager runs (it does unless a test says otherwise).
    void set_window_manager_running(bool runs) { m_window_manager = runs; }
    bool window_manager_running() override { return m_window_manager; }
    const std::vector<WindowDrag>& window_drags() const { return m_drags; }
    bool begin_window_drag(uint32_t id, uint8_t edges, Point pos) override {
        if (!m_windows_mode || !m_takes_drags) return false;
        m_drags.push_back({id, edges, pos});
        m_drag_release = true;
        return true;
    }

    void advance(uint32_t ms) { m_clock += ms; }
    void set_script(Script script) { m_script = std::move(script); }
    // Called whenever the queue is idle and the host is asked to wait (tests use this to act
    // from inside modal loops). Return false when there is nothing left to do.
    void set_idle(std::function<bool(HostClient&)> idle) { m_idle = std::move(idle); }
    int presents() const { return m_presents; }
    // Called with each scene as it is presented (tests look at what a host is handed).
    void set_present_observer(std::function<void(const Scene&)> f) { m_present_observer = std::move(f); }
    // Called with each scene announced before its new windows are painted (Host::announce).
    void set_announce_observer(std::function<void(const Scene&)> f) { m_announce_observer = std::move(f); }
    // The desktop as last presented. A window that nothing covers draws straight into it (see
    // desktop_image), so its paints show here before the next present too.
    const Surface& desktop() const { return m_image.surface(); }
    // For a program run headless, with a script or without: SIGINT, SIGTERM and SIGHUP are
    // blocked and read from a signalfd in wait(), where the first is a close request to every
    // frame, as a user closes a program (a script's lines still to come are not run), and any
    // later one a quit. Without a script the first wait says on stderr that the program runs on
    // a headless desktop and how to stop it. The signals stay blocked for the rest of the
    // process, so that one during the program's last steps cannot kill it. False, with error
    // set, when the signalfd cannot be had.
    bool close_on_signals(std::string& error);

private:
    void run_step(HostClient& client, const ScriptCommand& cmd);
    bool give_drag_release(HostClient& client);
    std::optional<std::string> ask_elsewhere();
    bool give_clipboard_answer(HostClient& client);
    // A signal from the signalfd: true when one came (block: waits for one).
    bool take_signal(bool block);
    void on_signal(HostClient& client);
    bool end_after_first_frame(HostClient& client);

    int32_t m_width;
    int32_t m_height;
    int32_t m_scale;
    bool m_windows_mode = false;
    Rect m_work_area;
    bool m_takes_drags = false;
    bool m_window_manager = true;
    std::vector<WindowDrag> m_drags;
    bool m_drag_release = false;
    uint32_t m_clock = 1000;
    Point m_pointer;
    int m_presents = 0;
    uint32_t m_pointer_key = 0;
    std::string m_clipboard;
    bool m_elsewhere = false;    // another program's clipboard (hold_clipboard_elsewhere)
    bool m_asked = false;        // ... asked, no answer yet
    bool m_answer_due = false;   // ... its answer to hand over at the next wait or poll
    bool m_answered = false;     // ... handed over, for the next clipboard_text()
    std::optional<std::string> m_answer;
    int m_requests = 0;
    bool m_exit_after_first_frame = false;
    bool m_first_frame_done = false;  // ... and the first frame was presented
    int m_alarms = 0;
    DesktopImage m_image;
    std::optional<Script> m_script;
    size_t m_next = 0;
    int m_after_end = 0;
    std::function<bool(HostClient&)> m_idle;
    std::function<void(const Scene&)> m_present_observer;
    std::function<void(const Scene&)> m_announce_observer;
    int m_signal_fd = -1;
    int m_signals = 0;
    bool m_announced = false;
};

}  // namespace pm
