// Windows mode, written once for every display host.
//
// Implementation notes:
// - present walks the scene from the bottom up. For each window, in this order: its title, its
//   owner, the window manager letting go of a maximised state the window system ended, its
//   rectangle, its pixels (all of it when the window is stale: new, sized, or exposed; else the
//   damaged rectangles; nothing while it is not viewable, which makes it stale), then showing
//   it, restoring it and minimising it. Pixels go before the window is shown, so that it
//   appears with them; a window that becomes viewable by being shown takes all of them then.
// - A window is kept while its surface is visible or minimised (a minimised window is an icon
//   in the task bar, not a window to destroy); hidden, it is unmapped.
// - The frame or dialog at the top of the scene is the one the window system activated: when it
//   changes, the host raises it. Without a window manager nothing else gives a window the
//   keyboard, so that window also takes it then, and again whenever a window of ours goes
//   (a menu or dialog that held the keyboard would leave it with no window at all); a press
//   in a window gives it the keyboard too. With every frame minimised the window system gives
//   the keyboard to another window (its window list), which then takes it. A window that is
//   not yet viewable (just mapped, waiting for its first exposure) takes it once it is.
// - Minimising is the window manager's (an icon, a task-bar entry); with none running, the
//   window is unmapped instead, and mapped again when the window system restores it.
// - Echoes: a reported position equal to one we asked for is ours, and so is every position
//   asked before it (the window manager skipped them); for k_move_settle_ms after our last
//   move, a position we did not ask for is still the window manager on its way to ours. A size
//   is ours when it is one we asked for (and every size asked before it); any other size is the
//   window manager's, and so is the position that comes with it.
#include "pm/host/native_windows.h"

#include <algorithm>

namespace pm {

NativeWindow* NativeWindows::find(uint32_t id) {
    return find_if([id](const NativeWindow& w) { return w.id == id; });
}

void NativeWindows::destroy_all() {
    for (auto& w : m_windows) m_host.destroy_window(*w);
    m_windows.clear();
}

void NativeWindows::place(NativeWindow& w, const Rect& rect) {
    if (rect == w.rect) return;
    const bool moved = rect.x0 != w.rect.x0 || rect.y1 != w.rect.y1;
    const bool sized = rect.width() != w.rect.width() || rect.height() != w.rect.height();
    m_host.place_window(w, rect, moved, sized);
    if (moved) {
        w.moves.push_back({rect.x0, rect.y1});
        if (w.moves.size() > 64) w.moves.pop_front();
        w.moved_at = m_host.now();
    }
    if (sized) {
        w.sizes.emplace_back(rect.width(), rect.height());
        if (w.sizes.size() > 64) w.sizes.pop_front();
        w.moved_at = m_host.now();
        w.stale = true;
    }
    w.rect = rect;
}

NativeWindow* NativeWindows::make(const SceneSurface& s) {
    auto made = std::make_unique<NativeWindow>();
    made->id = s.id;
    made->kind = s.kind;
    made->rect = s.rect;
    made->title.assign(s.title);
    made->owner = s.owner;
    made->min_size = s.min_size;
    if (!m_host.create_window(*made)) return nullptr;
    NativeWindow* w = m_windows.emplace_back(std::move(made)).get();
    if (w->owner) m_host.set_owner(*w, find(w->owner));
    return w;
}

void NativeWindows::announce(const Scene& scene) {
    // A menu is shown by the server the moment it is mapped (no window manager stands between):
    // mapped before its pixels, it would show what lies under it. It waits for its present.
    for (size_t i = 1; i < scene.surfaces.size(); ++i) {
        const SceneSurface& s = scene.surfaces[i];
        if (!s.visible || s.minimized || !s.surface || s.surface->empty() || find(s.id)) continue;
        if (s.kind != SurfaceKind::Frame && s.kind != SurfaceKind::Dialog) continue;
        NativeWindow* w = make(s);
        if (!w) continue;
        m_host.show_window(*w);
        w->mapped = true;
        w->stale = true;  // all of it goes once it is viewable and painted
    }
}

NativeWindows::Presented NativeWindows::present(const Scene& scene) {
    Presented done;
    for (auto& w : m_windows) w->seen = false;
    uint32_t top = 0;
    uint32_t other_top = 0;  // the topmost shown window that is neither a frame nor a menu
    bool refocus = false;  // a window of ours went: the keyboard may have gone with it
    for (size_t i = 1; i < scene.surfaces.size(); ++i) {
        const SceneSurface& s = scene.surfaces[i];
        NativeWindow* w = find(s.id);
        const bool wanted = (s.visible || s.minimized) && s.surface && !s.surface->empty();
        if (!w) {
            if (!wanted || !(w = make(s))) continue;
        }
        w->seen = true;
        if (!wanted) {
            if (w->mapped) {
                m_host.hide_window(*w);
                refocus = true;
            }
            w->mapped = w->viewable = false;
            continue;
        }
        if (s.title != w->title) {
            w->title.assign(s.title);
            m_host.set_title(*w);
        }
        if (s.owner != w->owner) {
            w->owner = s.owner;
            m_host.set_owner(*w, find(s.owner));
        }
        const bool pm_unmaximized = !s.maximized && w->scene_maximized;
        w->scene_maximized = s.maximized;
        if (pm_unmaximized && w->wm_maximized) {
            // Restored inside: the window manager lets go of its maximised state first, so that
            // it takes the window's new place and size.
            m_host.unmaximize_window(*w);
            w->wm_maximized = false;
        }
        // The smallest size never exceeds the size the window is given: a limit that goes down
        // goes before the new size, one that goes up after it.
        const Point lower{std::min(w->min_size.x, s.min_size.x), std::min(w->min_size.y, s.min_size.y)};
        if (lower != w->min_size) {
            w->min_size = lower;
            m_host.set_min_size(*w);
        }
        place(*w, s.rect);
        if (s.min_size != w->min_size) {
            w->min_size = s.min_size;
            m_host.set_min_size(*w);
        }
        auto upload = [&] {
            if (!w->viewable) {
                w->stale = true;
            } else if (w->stale) {
                const Rect all = s.surface->bounds();
                m_host.upload(*w, s, std::span<const Rect>(&all, 1));
                w->stale = false;
                done.uploaded = true;
            } else if (!s.damage.empty()) {
                m_host.upload(*w, s, s.damage);
                done.uploaded = true;
            }
        };
        upload();
        const bool pm_minimized = s.minimized && !w->scene_minimized;
        const bool pm_restored = !s.minimized && w->scene_minimized;
        w->scene_minimized = s.minimized;
        if (s.visible && !w->mapped) {
            m_host.show_window(*w);
            w->mapped = true;
            w->minimized = false;
            // Shown at once (a host whose show waits for the window): all of its pixels now.
            if (w->viewable && w->stale) upload();
        } else if (pm_restored && w->minimized) {
            m_host.restore_window(*w);
            w->minimized = false;
        }
        if (pm_minimized && !w->minimized) {
            if (m_host.window_manager_running()) {
                m_host.minimize_window(*w);
                w->minimized = true;
            } else if (w->mapped) {
                // No one to make it an icon: it goes from the screen until the window system
                // shows it again (the way back is the window system's own window list).
                m_host.hide_window(*w);
                w->mapped = w->viewable = false;
                refocus = true;
            }
        }
        if (s.visible && (s.kind == SurfaceKind::Frame || s.kind == SurfaceKind::Dialog)) top = s.id;
        if (s.visible && s.kind == SurfaceKind::Other) other_top = s.id;
        if (s.visible && s.kind == SurfaceKind::Menu) done.menu_shown = true;
        if (w->mapped) done.any_shown = true;
    }
    for (auto& w : m_windows)
        if (!w->seen) {
            refocus |= w->mapped;
            m_host.destroy_window(*w);
        }
    std::erase_if(m_windows, [](const std::unique_ptr<NativeWindow>& w) { return !w->seen; });
    // The window system raised a frame (activation, a new dialog): so does the screen.
    NativeWindow* shown_top = top ? find(top) : nullptr;
    if (shown_top && (!shown_top->mapped || shown_top->minimized)) shown_top = nullptr;
    if (top && top != m_top) {
        if (shown_top) m_host.raise_window(*shown_top);
        m_top = top;
        refocus = true;
    }
    // The window that holds the keyboard without a window manager: the top frame or dialog, else
    // (every frame minimised) the topmost other window, where the window system then puts the
    // keyboard. One that takes no keys until it is viewable takes them once it is.
    NativeWindow* keyboard = shown_top;
    if (!top && other_top) keyboard = find(other_top);
    if (keyboard && (!keyboard->mapped || keyboard->minimized)) keyboard = nullptr;
    if (!keyboard) m_focus_due = 0;
    else if ((refocus || m_focus_due == keyboard->id) && !m_host.window_manager_running()) {
        if (keyboard->viewable) {
            m_host.focus_window(*keyboard);
            m_focus_due = 0;
        } else {
            m_focus_due = keyboard->id;
        }
    }
    return done;
}

bool NativeWindows::configure_matters(const NativeWindow& w, int32_t width, int32_t height) const {
    if (width == w.rect.width() && height == w.rect.height()) return true;
    return std::find(w.sizes.begin(), w.sizes.end(), std::make_pair(width, height)) == w.sizes.end();
}

bool NativeWindows::configured(NativeWindow& w, const Rect& rect, HostClient& client) {
    const bool sized = rect.width() != w.rect.width() || rect.height() != w.rect.height();
    if (sized) {
        const auto it = std::find(w.sizes.begin(), w.sizes.end(), std::make_pair(rect.width(), rect.height()));
        if (it != w.sizes.end()) {
            // The echo of a size of ours on its way (and of those asked before it).
            w.sizes.erase(w.sizes.begin(), it + 1);
            return false;
        }
        // The window manager's size: the window keeps what it showed from one corner, the rest
        // is drawn anew, and the frame takes the size.
        w.sizes.clear();
        w.moves.clear();
        w.rect = rect;
        w.stale = true;
        client.window_sized(w.id, rect);
        return true;
    }
    // The echo of a move of ours, or of one still on its way.
    const Point corner{rect.x0, rect.y1};
    for (auto it = w.moves.begin(); it != w.moves.end(); ++it) {
        if (*it == corner) {
            w.moves.erase(w.moves.begin(), it + 1);
            return false;
        }
    }
    if (!w.moves.empty() && m_host.now() - w.moved_at < k_move_settle_ms) return false;
    w.moves.clear();
    if (rect.x0 == w.rect.x0 && rect.y0 == w.rect.y0) return false;
    w.rect = rect;
    client.window_moved(w.id, {rect.x0, rect.y0});
    return true;
}

bool NativeWindows::released_by_window_manager(NativeWindow& w, const Rect& rect, HostClient& client) {
    w.framed = false;
    w.wm_drag = false;
    w.moves.clear();
    w.sizes.clear();
    if (rect == w.rect) return false;
    const bool sized = rect.width() != w.rect.width() || rect.height() != w.rect.height();
    w.rect = rect;
    if (sized) {
        w.stale = true;
        client.window_sized(w.id, rect);
    } else {
        client.window_moved(w.id, {rect.x0, rect.y0});
    }
    return true;
}

bool NativeWindows::window_manager_gone(HostClient& client) {
    bool gave = false;
    for (auto& w : m_windows) {
        w->wm_maximized = false;
        if (w->minimized && w->mapped && m_host.really_mapped(*w) == true) gave |= minimized(*w, false, client);
        if (const std::optional<Rect> r = m_host.real_rect(*w)) {
            gave |= released_by_window_manager(*w, *r, client);
        } else {
            w->framed = false;
            w->wm_drag = false;
        }
    }
    NativeWindow* top = m_top ? find(m_top) : nullptr;
    if (top && top->mapped && !top->minimized && m_host.keyboard_free()) {
        if (top->viewable) m_host.focus_window(*top);
        else m_focus_due = top->id;
    }
    return gave;
}

bool NativeWindows::minimized(NativeWindow& w, bool minimized, HostClient& client) {
    if (minimized == w.minimized) return false;
    w.minimized = minimized;
    client.window_state(w.id, minimized ? HostClient::WindowState::Minimized : HostClient::WindowState::Restored);
    return true;
}

bool NativeWindows::maximized(NativeWindow& w, bool maximized, HostClient& client) {
    if (maximized == w.wm_maximized) return false;
    w.wm_maximized = maximized;
    client.window_state(w.id, maximized ? HostClient::WindowState::Maximized : HostClient::WindowState::Restored);
    return true;
}

bool NativeWindows::focus_in(NativeWindow& w, HostClient& client) {
    m_focus_lost = false;
    client.window_activated(w.id);
    return true;
}

void NativeWindows::exposed(NativeWindow& w) {
    w.viewable = true;
    w.stale = true;
}

bool NativeWindows::close_requested(NativeWindow& w, HostClient& client) {
    client.close_window(w.id);
    return true;
}

bool NativeWindows::destroyed(NativeWindow& w, HostClient& client) {
    const uint32_t id = w.id;
    std::erase_if(m_windows, [&](const std::unique_ptr<NativeWindow>& p) { return p.get() == &w; });
    if (m_top == id) m_top = 0;
    if (m_drag_release == id) m_drag_release = 0;
    if (m_focus_due == id) m_focus_due = 0;
    client.close_window(id);
    return true;
}

void NativeWindows::pressed(NativeWindow& w) {
    if (w.mapped && !m_host.window_manager_running()) m_host.focus_window(w);
}

void NativeWindows::buttons_released() {
    for (auto& w : m_windows) w->wm_drag = false;
}

bool NativeWindows::begin_drag(uint32_t id, uint8_t edges, Point pos) {
    NativeWindow* w = find(id);
    if (!w || w->kind == SurfaceKind::Menu || !w->mapped || !w->viewable) return false;
    if (!m_host.window_manager_running() || !m_host.hand_drag(*w, edges, pos)) return false;
    w->wm_drag = true;
    m_drag_release = id;
    return true;
}

bool NativeWindows::settle(HostClient& client, bool focus_still_ours, Point last_pos) {
    bool gave = false;
    if (m_focus_lost) {
        // The focus left a window of ours and no other of ours took it: another program has it.
        m_focus_lost = false;
        if (!focus_still_ours) {
            client.window_activated(0);
            gave = true;
        }
    }
    if (m_drag_release) {
        // The release of a drag the window manager took over goes to it, not to us.
        InputEvent up;
        up.kind = InputEvent::Kind::ButtonUp;
        up.button = 1;
        up.pos = last_pos;
        up.window = m_drag_release;
        up.time = m_host.now();
        m_drag_release = 0;
        client.push_input(up);
        gave = true;
    }
    return gave;
}

}  // namespace pm
