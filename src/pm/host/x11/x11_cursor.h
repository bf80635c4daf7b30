// Colour mouse pointers on an X server, made with the RENDER extension from the window system's
// own pointer images.
#pragma once

#include <cstdint>
#include <map>

#include <xcb/render.h>
#include <xcb/xcb.h>

#include "pm/base/pointer_image.h"

namespace pm::x11 {

class Cursors {
public:
    // swap: the server wants the other byte order in images.
    Cursors(xcb_connection_t* c, xcb_window_t root, bool swap);
    ~Cursors();
    Cursors(const Cursors&) = delete;
    Cursors& operator=(const Cursors&) = delete;

    // Asks the server what it can do, without waiting for the answer; call it early.
    void ask();
    // The cursor for the pointer shape with this key, made from its pixels the first time; a
    // cursor that shows nothing for a null image. XCB_NONE (the server's own pointer) where
    // the server has no colour cursors.
    xcb_cursor_t get(uint32_t key, const PointerImage* image);

private:
    bool ready();
    xcb_cursor_t make(const uint32_t* argb, int32_t width, int32_t height, int32_t hot_x, int32_t hot_y);

    xcb_connection_t* m_c;
    xcb_window_t m_root;
    bool m_swap;
    bool m_asked = false;
    bool m_answered = false;
    xcb_render_query_version_cookie_t m_version{};
    xcb_render_query_pict_formats_cookie_t m_formats{};
    xcb_render_pictformat_t m_argb = 0;  // 0 when there is no colour cursor
    xcb_cursor_t m_blank = XCB_NONE;
    std::map<uint32_t, xcb_cursor_t> m_cursors;  // by pointer key
};

}  // namespace pm::x11
