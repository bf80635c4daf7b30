// The System: all state of one anchor block (docs/ARCHITECTURE.md, rule 6). WinInitialize makes
// one for the calling thread and WinTerminate destroys it with every window, presentation space
// and pointer still alive. Nothing else in pm is global but the thread's pointer to its System.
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

#include "pm/a11y/bridge.h"
#include "pm/base/geometry.h"
#include "pm/base/handles.h"
#include "pm/base/surface.h"
#include "pm/base/limits.h"
#include "pm/host/host.h"
#include "pm/win/clipboard_state.h"
#include "pm/win/compositor.h"
#include "pm/win/input_state.h"
#include "pm/win/limits.h"
#include "pm/win/message_queue.h"
#include "pm/win/message_spy.h"
#include "pm/win/window.h"

namespace pm {

namespace gpi {
class PresentationSpace;
class Pointer;
class FontCache;
class Font;
struct FaceEnvironment;
}  // namespace gpi


class System;

namespace detail {
// The System of the calling thread (System::current); only system.cpp sets it.
inline thread_local System* t_current = nullptr;
}  // namespace detail

struct PsRecord {
    std::unique_ptr<gpi::PresentationSpace> ps;
    HWND hwnd = NULLHANDLE;
    bool paint = false;
};

class System final : public HostClient {
public:
    // Registers the window system's own classes in a new System, before its desktop is made.
    using ClassRegistrar = void (*)(System& sys);
    // Null when the host or the system font cannot be had; error says why. faces: where the
    // font finder keeps its answers (from the program's settings).
    static std::unique_ptr<System> create(std::unique_ptr<Host> host, std::string& error,
                                          ClassRegistrar register_classes, const gpi::FaceEnvironment& faces);
    ~System() override;

    // The System of the calling thread, or null.
    static System* current() { return detail::t_current; }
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
    // The class registered with property p (class_api.h) last, or null.
    const WindowClass* find_class(ClassProperty p) const;
    bool register_class(std::string_view name, PFNWP proc, ULONG style, ULONG cb_words,
                        ClassProperties properties = {});

    // ---- presentation spaces and pointers ----
    gpi::PresentationSpace* ps(HPS hps) const {
        PsRecord* r = m_ps.get(hps);
        return r ? r->ps.get() : nullptr;
    }
    HWND ps_window(HPS hps) const;  // the window a PS draws on
    // A presentation space for owner on surface: a spare one when there is one (a paint reuses
    // the storage of the last one), else a new one.
    HPS open_ps(Surface* surface, Point origin, Region clip, const gpi::Font* font, HWND owner, bool paint);
    bool remove_ps(HPS hps);
    void release_window_ps(HWND hwnd);   // frees every PS of a window that is going away
    void damage_open_ps();               // what open PSs drew shows at the next present
    void clip_open_ps(Window* top);      // open PSs on top's surface draw nothing more

    // The surface of a top-level window that went, kept for the next one made (a dialog or a menu
    // opened again is the same size): its block, not its pixels. A new surface when there is none.
    std::unique_ptr<Surface> take_spare_surface();
    void keep_spare_surface(std::unique_ptr<Surface> surface);

    gpi::Pointer* pointer(HPOINTER hptr) const;
    HPOINTER add_pointer(std::unique_ptr<gpi::Pointer> ptr);
    bool destroy_pointer(HPOINTER hptr);
    // The pointer of the program's RT_POINTER resource id as its first load decoded it (null
    // when its data is not a pointer), or nothing before the first load. The resources are the
    // program's own and do not change while it runs: every later load copies this one.
    const std::unique_ptr<gpi::Pointer>* resource_pointer(ULONG id) const;
    void set_resource_pointer(ULONG id, std::unique_ptr<gpi::Pointer> ptr);

    gpi::FontCache& fonts() { return *m_fonts; }

    // ---- host, scale, system colours and values ----
    Host& host() { return *m_host; }
    int32_t scale() const { return m_scale; }
    LONG sys_color(LONG index) const;      // RGB; 0 for an index out of range
    void set_sys_color(LONG index, LONG rgb);
    LONG sys_value(LONG index) const;      // 0 for an index out of range
    void set_sys_value(LONG index, LONG value);

    // ---- the parts ----
    // The posted messages and the input waiting (queue.cpp writes it).
    MessageQueue& queue() { return m_queue; }
    // Focus, capture, activation, the pointer (input.cpp writes it, pointer.cpp the shape).
    InputState& input() { return m_input; }
    const InputState& input() const { return m_input; }
    // The shared SPTR_* pointer of an id, made on first use; NULLHANDLE when there is none yet.
    HPOINTER shared_system_pointer(LONG sptr) const;
    void set_shared_system_pointer(LONG sptr, HPOINTER hptr) { m_system_pointers[sptr] = hptr; }

    // The clipboard while a program has it open (clipboard.cpp writes it).
    ClipboardState& clipboard() { return m_clipboard; }
    // The window told of the clipboard's changes (WinSetClipbrdViewer), or NULLHANDLE.
    HWND& clipboard_viewer() { return m_clipboard_viewer; }

    // The message spy (message_spy.h), or an empty function.
    const MessageSpy& spy() const { return m_spy; }
    void set_spy(MessageSpy spy) { m_spy = std::move(spy); }

    // ---- composition ----
    Compositor& compositor() { return m_compositor; }
    // Marks a desktop rectangle as changed, to be presented when the queue is next idle.
    void damage(const Rect& desktop_rect) { m_compositor.damage(desktop_rect); }
    // Hands the host what changed: the pointer shape, then the scene; then the accessible tree
    // to the bridge, when one listens and the tree changed.
    void present();
    // A top-level window shows for the first time: before its first paint the host is handed
    // the scene (Host::announce), once, however many windows come.
    void announce_soon() { m_announce = true; }
    bool announce_pending() const { return m_announce; }
    void announce();

    // ---- assistive technologies ----
    // The bridge that tells them of the windows (a11y/bridge.h), or none.
    void set_accessibility_bridge(std::unique_ptr<a11y::Bridge> bridge) { m_bridge = std::move(bridge); }
    // Carries out what they asked for (accessible.h); false when they asked nothing.
    bool run_accessible_requests();

    // ---- HostClient ----
    void push_input(const InputEvent& ev) override { m_queue.push_input(ev); }
    void present_now() override { present(); }
    void present_all() override {
        m_compositor.damage(m_desktop->rect);
        present();
    }
    std::string dump_windows() override;
    std::string dump_accessible() override;
    void click_accessible(uint32_t id) override;
    void close_active() override;
    void close_all() override;
    void quit() override;
    void resize_desktop(int32_t width, int32_t height) override;
    void window_moved(uint32_t id, Point pos) override;
    void window_sized(uint32_t id, const Rect& rect) override;
    void close_window(uint32_t id) override;
    void window_activated(uint32_t id) override;
    void window_state(uint32_t id, WindowState state) override;
    void clipboard_arrived() override;  // clipboard.cpp

    // Windows mode: the desktop is the user's screen and each top-level window a native window
    // of the host's; the desktop itself is never drawn.
    bool windows_mode() const { return m_host->mode() == HostMode::Windows; }

private:
    System() = default;
    // Windows mode: the window manager holds frame w maximised at rect; a maximised frame goes
    // there at once, one about to be maximised when it is.
    void maximize_into(Window* w, const Rect& rect);
    // Keeps a closed presentation space for the next open_ps, or lets it go.
    void recycle_ps(std::unique_ptr<PsRecord> rec);

    HAB m_hab = NULLHANDLE;
    HMQ m_hmq = NULLHANDLE;
    std::thread::id m_thread;
    std::unique_ptr<Host> m_host;
    int32_t m_scale = 1;
    std::unique_ptr<gpi::FontCache> m_fonts;

    HandleTable<Window, HandleKind::Window> m_windows;
    HandleTable<PsRecord, HandleKind::PresentationSpace> m_ps;
    std::vector<std::unique_ptr<PsRecord>> m_spare_ps;  // closed, kept for the next open_ps
    std::unique_ptr<Surface> m_spare_surface;            // see take_spare_surface
    bool m_announce = false;                             // see announce_soon
    HandleTable<gpi::Pointer, HandleKind::Pointer> m_pointers;
    std::vector<std::unique_ptr<WindowClass>> m_classes;
    Window* m_desktop = nullptr;
    Window* m_object = nullptr;

    MessageQueue m_queue;
    InputState m_input;
    std::map<LONG, HPOINTER> m_system_pointers;  // the shared SPTR_* pointers
    std::map<ULONG, std::unique_ptr<gpi::Pointer>> m_resource_pointers;  // decoded, by resource id
    MessageSpy m_spy;
    ClipboardState m_clipboard;
    HWND m_clipboard_viewer = NULLHANDLE;

    std::array<LONG, SYSCLR_CSYSCOLORS> m_sys_colors{};
    std::array<LONG, SV_CSYSVALUES> m_sys_values{};

    Compositor m_compositor;

    // Last, so that it goes first: its thread may wake the host until it has stopped.
    void publish_accessible();
    std::shared_ptr<const a11y::Tree> m_a11y_published;
    uint32_t m_a11y_session = 0;
    std::unique_ptr<a11y::Bridge> m_bridge;
};

// Makes a System for the calling thread with the given host and classes. NULLHANDLE with error
// set on failure. pm::initialize (pm/init.h) is the one that programs and tests call.
HAB initialize_with_host(std::unique_ptr<Host> host, std::string& error, System::ClassRegistrar register_classes,
                         const gpi::FaceEnvironment& faces);
// Destroys the calling thread's System (as WinTerminate does); false when it has none.
bool terminate_current();

}  // namespace pm
