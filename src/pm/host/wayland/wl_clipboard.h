// The desktop's clipboard on Wayland: the seat's selection through wl_data_device, read from
// whoever offers it and served to others while we hold it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct wl_data_device;
struct wl_data_device_manager;
struct wl_data_offer;
struct wl_data_source;
struct wl_display;
struct wl_seat;

namespace pm::wl {

class Clipboard {
public:
    Clipboard(wl_display* display, wl_data_device_manager* manager, wl_seat* seat);
    ~Clipboard();
    Clipboard(const Clipboard&) = delete;
    Clipboard& operator=(const Clipboard&) = delete;

    // The selection's text: ours while we hold it, else read from its owner as UTF-8 text,
    // waiting a bounded time for it. nullopt when there is none, none of a text type, no answer
    // in time, or more than the window system's clipboard takes.
    std::optional<std::string> text();
    // Takes the selection with this text; serial is that of the user's last input event, which
    // the compositor checks. False when no data device is to be had.
    bool set_text(const std::string& text, uint32_t serial);

private:
    struct Offer {
        wl_data_offer* offer = nullptr;
        std::vector<std::string> types;
    };
    static void on_data_offer(void* data, wl_data_device* device, wl_data_offer* offer);
    static void on_selection(void* data, wl_data_device* device, wl_data_offer* offer);
    static void on_send(void* data, wl_data_source* source, const char* type, int32_t fd);
    static void on_cancelled(void* data, wl_data_source* source);
    Offer* find(wl_data_offer* offer);
    void drop(wl_data_offer* offer);

    wl_display* m_display;
    wl_data_device* m_device = nullptr;
    wl_data_device_manager* m_manager;
    std::vector<Offer> m_offers;           // offers announced and not yet dropped
    wl_data_offer* m_selection = nullptr;  // the selection's, null for none or ours
    wl_data_source* m_source = nullptr;    // ours, while we hold the selection
    std::string m_text;                    // what we serve
};

}  // namespace pm::wl
