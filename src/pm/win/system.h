// The System: all state of one anchor block (DESIGN rule 6). WinInitialize makes one for the
// calling thread and WinTerminate destroys it with every window, presentation space and pointer
// still alive. Nothing else in pm is global but the thread's pointer to its System.
#pragma once

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <pm/pm.h>

#include "../base/geometry.h"
#include "../base/handles.h"
#include "../base/surface.h"
#include "../base/limits.h"
#include "../host/host.h"
#include "compositor.h"
#include "window.h"

namespace pm {

namespace gpi {
class PresentationSpace;
class Pointer;
class FontCache;
class Font;
}  // namespace gpi

// Largest width or height of any window: keeps every size representable in the 16-bit halves
// of WM_SIZE and bounds what a surface may allocate.
inline constexpr int32_t kMaxWindowExtent = 0x7FFF;
// Largest surface side: a top-level surface covers only its part inside the desktop, and the
// desktop is never larger than this.
inline constexpr int32_t kMaxSurfaceExtent = kMaxDesktopExtent;
// Windows nest at most this deep, and positions are held within +-kMaxWindowPosition, so that a
// window's origin on the desktop, a sum of positions along its ancestors, always fits 32 bits.
inline constexpr int kMaxWindowDepth = 100;
inline constexpr int32_t kMaxWindowPosition = 1 << 23;

struct PsRecord {
    std::unique_ptr<gpi::PresentationSpace> ps;
    HWND hwnd = NULLHANDLE;
    bool paint = false;
};

class System final : public HostClient {
public:
    // Null when the host or the system font cannot be had; error says why.
    static std::unique_ptr<System> create(std::unique_ptr<Host> host, std::string& error);
    ~System() override;

    // The System of the calling thread, or null.
    static System* current();
    static void set_current(System* sys);

    HAB hab() const { return m_hab; }
    HMQ hmq() const { return m_hmq; }
    HMQ create_queue();
    bool destroy_queue(HMQ hmq);
    std::thread::id thread() const { return m_thread; }

    // ---- windows ----
    Window* window(HWND hwnd) const;        // HWND_DESKTOP gives the desktop; null when invalid
    Window* desktop() const { return m_desktop; }
    Window* object_window() const { return m_object; }
    HWND add_window(std::unique_ptr<Window> w);
    std::unique_ptr<Window> remove_window(HWND hwnd);
    template <class F>
    void for_each_window(F&& f) const { m_windows.for_each(f); }
    size_t window_count() const { return m_windows.size(); }

    const WindowClass* find_class(std::string_view name) const;
    bool register_class(std::string_view name, PFNWP proc, ULONG style, ULONG cb_words);

    // ---- presentation spaces and pointers ----
    gpi::PresentationSpace* ps(HPS hps) const;
    HWND ps_window(HPS hps) const;  // the window a PS draws on
    HPS add_ps(std::unique_ptr<gpi::PresentationSpace> ps, HWND owner, bool paint);
    bool remove_ps(HPS hps);
    void release_window_ps(HWND hwnd);   // frees every PS of a window that is going away
    void damage_open_ps();               // what open PSs drew shows at the next present
    void clip_open_ps(Window* top);      // open PSs on top's surface draw nothing more

    gpi::Pointer* pointer(HPOINTER hptr) const;
    HPOINTER add_pointer(std::unique_ptr<gpi::Pointer> ptr);
    bool destroy_pointer(HPOINTER hptr);

    gpi::FontCache& fonts() { return *m_fonts; }

    // ---- host, scale, system colours and values ----
    Host& host() { return *m_host; }
    int32_t scale() const { return m_scale; }
    LONG sys_color(LONG index) const;      // RGB; 0 for an index out of range
    void set_sys_color(LONG index, LONG rgb);
    LONG sys_value(LONG index) const;      // 0 for an index out of range
    void set_sys_value(LONG index, LONG value);

    // How the message now being handled reached its window procedure; test recorders read it.
    // Default: sent by the window system's default processing (WinDefWindowProc).
    enum class Delivery : uint8_t { Sent, Posted, Default };
    Delivery delivery = Delivery::Sent;
    bool sending_from_default = false;

    // ---- queue ----
    std::deque<QMSG>& posted() { return m_posted; }
    std::deque<InputEvent>& input() { return m_input; }
    bool quit_posted = false;

    // ---- focus, capture, activation, pointer ----
    HWND focus = NULLHANDLE;
    HWND capture = NULLHANDLE;
    HWND active = NULLHANDLE;
    Point pointer_pos;
    HPOINTER pointer_shape = NULLHANDLE;
    std::map<LONG, HPOINTER> system_pointers;  // the shared SPTR_* pointers, made on first use
    // Double-click detection: the last press.
    struct LastPress {
        uint8_t button = 0;
        uint32_t time = 0;
        Point pos;
        HWND hwnd = NULLHANDLE;
        bool valid = false;
    } last_press;
    USHORT key_modifiers = 0;
    // The focus cue (WinQueryFocusCue). A focus change counts as made by a key while a WM_CHAR is
    // being handled and no pointer press came after it: key_presses is the press count when the
    // innermost WM_CHAR under way began, or -1 when none is.
    bool focus_cue = false;
    int64_t pointer_presses = 0;
    int64_t key_presses = -1;

    // ---- clipboard ----
    // Open (WinOpenClipbrd) until WinCloseClipbrd. While it is open, clip_text is what the program
    // sees: the host's text, fetched at the first query, or what the program emptied or set, in
    // which case clip_changed says it goes to the host at the close.
    bool clip_open = false;
    bool clip_fetched = false;
    bool clip_changed = false;
    std::optional<std::string> clip_text;

    uint32_t alarms = 0;   // WinAlarm calls, for tests

    // ---- composition ----
    Compositor& compositor() { return m_compositor; }
    // Marks a desktop rectangle as changed, to be presented when the queue is next idle.
    void damage(const Rect& desktop_rect) { m_compositor.damage(desktop_rect); }
    // Hands the host what changed: the pointer shape, then the scene.
    void present();

    // ---- HostClient ----
    void push_input(const InputEvent& ev) override { m_input.push_back(ev); }
    void present_now() override { present(); }
    std::string dump_windows() override;
    void close_active() override;
    void close_all() override;
    void quit() override;
    void resize_desktop(int32_t width, int32_t height) override;

private:
    System() = default;

    HAB m_hab = NULLHANDLE;
    HMQ m_hmq = NULLHANDLE;
    std::thread::id m_thread;
    std::unique_ptr<Host> m_host;
    int32_t m_scale = 1;
    std::unique_ptr<gpi::FontCache> m_fonts;

    HandleTable<Window, HandleKind::Window> m_windows;
    HandleTable<PsRecord, HandleKind::PresentationSpace> m_ps;
    HandleTable<gpi::Pointer, HandleKind::Pointer> m_pointers;
    std::vector<std::unique_ptr<WindowClass>> m_classes;
    Window* m_desktop = nullptr;
    Window* m_object = nullptr;

    std::deque<QMSG> m_posted;
    std::deque<InputEvent> m_input;

    std::array<LONG, SYSCLR_CSYSCOLORS> m_sys_colors{};
    std::array<LONG, SV_CSYSVALUES> m_sys_values{};

    Compositor m_compositor;
};

// The record a window-system class keeps for a window, out of reach of the program's window
// words. Null for an invalid window.
void* window_class_data(HWND hwnd);
bool set_window_class_data(HWND hwnd, void* data);

// Makes a System for the calling thread with the given host; WinInitialize uses the host the
// environment asks for. NULLHANDLE with error set on failure.
HAB initialize_with_host(std::unique_ptr<Host> host, std::string& error);
// Destroys the calling thread's System (as WinTerminate does); false when it has none.
bool terminate_current();

}  // namespace pm
