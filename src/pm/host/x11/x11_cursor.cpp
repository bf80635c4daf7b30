// Colour mouse pointers on an X server.
//
// Implementation notes:
// - A RENDER cursor is made from a 32-bit ARGB picture (premultiplied alpha: our pixels are
//   either opaque or fully transparent, so premultiplying changes nothing). The picture and its
//   pixmap go as soon as the cursor exists; the server keeps the cursor's own copy.
// - What the server can do (RENDER 0.5 or later, and its ARGB32 picture format) is asked for as
//   the host opens and read when the first pointer is set, so the question costs no wait.
#include "pm/host/x11/x11_cursor.h"

#include <algorithm>
#include <cstdlib>
#include <vector>


namespace pm::x11 {

Cursors::Cursors(xcb_connection_t* c, xcb_window_t root, bool swap) : m_c(c), m_root(root), m_swap(swap) {}

Cursors::~Cursors() {
    for (auto& [key, cursor] : m_cursors) xcb_free_cursor(m_c, cursor);
    if (m_blank) xcb_free_cursor(m_c, m_blank);
}

void Cursors::ask() {
    if (m_asked) return;
    m_asked = true;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(m_c, &xcb_render_id);
    if (!ext || !ext->present) return;
    m_version = xcb_render_query_version(m_c, 0, 11);
    m_formats = xcb_render_query_pict_formats(m_c);
}

bool Cursors::ready() {
    if (m_answered) return m_argb != 0;
    ask();
    m_answered = true;
    if (!m_version.sequence) return false;
    xcb_render_query_version_reply_t* v = xcb_render_query_version_reply(m_c, m_version, nullptr);
    xcb_render_query_pict_formats_reply_t* f = xcb_render_query_pict_formats_reply(m_c, m_formats, nullptr);
    if (v && f && (v->major_version > 0 || v->minor_version >= 5)) {
        for (auto it = xcb_render_query_pict_formats_formats_iterator(f); it.rem; xcb_render_pictforminfo_next(&it)) {
            const xcb_render_pictforminfo_t& p = *it.data;
            const xcb_render_directformat_t& d = p.direct;
            if (p.type == XCB_RENDER_PICT_TYPE_DIRECT && p.depth == 32 && d.alpha_shift == 24 && d.red_shift == 16 &&
                d.green_shift == 8 && d.blue_shift == 0 && d.alpha_mask == 0xFF && d.red_mask == 0xFF &&
                d.green_mask == 0xFF && d.blue_mask == 0xFF) {
                m_argb = p.id;
                break;
            }
        }
    }
    std::free(v);
    std::free(f);
    return m_argb != 0;
}

xcb_cursor_t Cursors::make(const uint32_t* argb, int32_t width, int32_t height, int32_t hot_x, int32_t hot_y) {
    const xcb_pixmap_t pixmap = xcb_generate_id(m_c);
    xcb_create_pixmap(m_c, 32, pixmap, m_root, uint16_t(width), uint16_t(height));
    const xcb_gcontext_t gc = xcb_generate_id(m_c);
    xcb_create_gc(m_c, gc, pixmap, 0, nullptr);
    std::vector<uint32_t> data(argb, argb + size_t(width) * size_t(height));
    if (m_swap)
        for (uint32_t& p : data) p = __builtin_bswap32(p);
    xcb_put_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(width), uint16_t(height), 0, 0, 0, 32,
                  uint32_t(data.size() * 4), reinterpret_cast<const uint8_t*>(data.data()));
    const xcb_render_picture_t picture = xcb_generate_id(m_c);
    xcb_render_create_picture(m_c, picture, pixmap, m_argb, 0, nullptr);
    const xcb_cursor_t cursor = xcb_generate_id(m_c);
    xcb_render_create_cursor(m_c, cursor, picture, uint16_t(hot_x), uint16_t(hot_y));
    xcb_render_free_picture(m_c, picture);
    xcb_free_gc(m_c, gc);
    xcb_free_pixmap(m_c, pixmap);
    return cursor;
}

xcb_cursor_t Cursors::get(uint32_t key, const PointerImage* image) {
    if (!ready()) return XCB_NONE;
    if (!image) {
        if (!m_blank) {
            const uint32_t clear = 0;
            m_blank = make(&clear, 1, 1, 0, 0);
        }
        return m_blank;
    }
    if (auto it = m_cursors.find(key); it != m_cursors.end()) return it->second;
    const int32_t w = image->width, h = image->height;
    if (w <= 0 || h <= 0 || image->pixels.size() != size_t(w) * size_t(h)) return XCB_NONE;
    // The image's rows are bottom-up, a cursor's top-down.
    std::vector<uint32_t> argb(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y)
        std::copy_n(image->pixels.data() + size_t(y) * size_t(w), size_t(w), argb.data() + size_t(h - 1 - y) * size_t(w));
    const xcb_cursor_t cursor = make(argb.data(), w, h, image->hotspot.x, h - 1 - image->hotspot.y);
    m_cursors.emplace(key, cursor);
    return cursor;
}

}  // namespace pm::x11
