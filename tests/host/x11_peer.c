/* Another client on the tests' X server: the little a window manager and a clipboard manager do
 * to a program's windows, enough to check the program's part in their conventions.
 *
 *   x11_peer counter WINDOW
 *       Prints the window's _NET_WM_SYNC_REQUEST_COUNTER and that counter's value.
 *   x11_peer sync WINDOW VALUE WIDTH HEIGHT SHOT.ppm
 *       As a window manager's resize: sends _NET_WM_SYNC_REQUEST for VALUE, sizes the window to
 *       WIDTH x HEIGHT, waits until the counter reaches VALUE, and at once writes what the window
 *       shows then to SHOT.ppm. Status 1 when the counter never gets there (30 s).
 *   x11_peer manager keep|silent READY
 *       A clipboard manager: owns CLIPBOARD_MANAGER and creates READY. keep: on SAVE_TARGETS it
 *       reads the owner's TARGETS and text, takes CLIPBOARD itself, answers, and serves the text
 *       (UTF8_STRING, STRING, TARGETS) until killed. silent: it answers nothing (READY.asked is
 *       created when a request comes).
 *   x11_peer wm READY [ewmh]
 *       A window manager that frames nothing (no reparenting): owns WM_Sn and says so (MANAGER),
 *       names itself through _NET_SUPPORTING_WM_CHECK, offers _NET_WM_MOVERESIZE (moves only) and
 *       _NET_ACTIVE_WINDOW, maps and configures windows as they ask, and creates READY once it
 *       manages the screen. Runs until killed. ewmh: one that says it runs only through EWMH
 *       (no WM_Sn, no MANAGER), as some do.
 *   x11_peer claim WINDOW WIDTH HEIGHT [X Y]
 *       Sends the window a ConfigureNotify (SendEvent) that says it is WIDTH x HEIGHT (0 0: the
 *       size it really has) at X, Y on the screen (by default where it really is): a size or a
 *       place only claimed.
 *
 * A test's helper, never part of the product. */
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <xcb/sync.h>
#include <xcb/xcb.h>

static xcb_connection_t* c;
static xcb_screen_t* screen;
static int screen_number;

static void die(const char* why) {
    fprintf(stderr, "x11_peer: %s\n", why);
    exit(1);
}

static xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
    if (!r) die("cannot intern an atom");
    const xcb_atom_t a = r->atom;
    free(r);
    return a;
}

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static xcb_sync_counter_t counter_of(xcb_window_t w) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, atom("_NET_WM_SYNC_REQUEST_COUNTER"), XCB_ATOM_CARDINAL, 0, 1), NULL);
    xcb_sync_counter_t counter = XCB_NONE;
    if (r && r->format == 32 && xcb_get_property_value_length(r) == 4)
        counter = *(const uint32_t*)xcb_get_property_value(r);
    free(r);
    if (counter == XCB_NONE) die("the window names no _NET_WM_SYNC_REQUEST_COUNTER");
    return counter;
}

static int64_t counter_value(xcb_sync_counter_t counter) {
    xcb_generic_error_t* e = NULL;
    xcb_sync_query_counter_reply_t* r = xcb_sync_query_counter_reply(c, xcb_sync_query_counter(c, counter), &e);
    if (!r) die("the counter does not exist");
    const int64_t v = (int64_t)((uint64_t)(uint32_t)r->counter_value.hi << 32 | r->counter_value.lo);
    free(r);
    return v;
}

static void write_ppm(xcb_window_t w, int width, int height, const char* path) {
    xcb_get_image_reply_t* img = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, (uint16_t)width, (uint16_t)height, ~0u), NULL);
    if (!img || img->depth != 24) die("cannot read the window's pixels");
    if (xcb_get_image_data_length(img) < width * height * 4) die("the window's pixels are not 32-bit");
    const uint8_t* p = xcb_get_image_data(img);
    const int msb = xcb_get_setup(c)->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    FILE* f = fopen(path, "wb");
    if (!f) die("cannot write the picture");
    fprintf(f, "P6\n%d %d\n255\n", width, height);
    for (int i = 0; i < width * height; ++i, p += 4) {
        const uint8_t rgb[3] = {msb ? p[1] : p[2], msb ? p[2] : p[1], msb ? p[3] : p[0]};
        fwrite(rgb, 1, 3, f);
    }
    if (fclose(f) != 0) die("cannot write the picture");
    free(img);
}

static int sync_resize(xcb_window_t w, int64_t value, int width, int height, const char* shot) {
    const xcb_sync_counter_t counter = counter_of(w);
    xcb_client_message_event_t m;
    memset(&m, 0, sizeof m);
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = w;
    m.type = atom("WM_PROTOCOLS");
    m.data.data32[0] = atom("_NET_WM_SYNC_REQUEST");
    m.data.data32[1] = XCB_CURRENT_TIME;
    m.data.data32[2] = (uint32_t)((uint64_t)value & 0xFFFFFFFFu);
    m.data.data32[3] = (uint32_t)((uint64_t)value >> 32);
    xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, (const char*)&m);
    const uint32_t size[] = {(uint32_t)width, (uint32_t)height};
    xcb_configure_window(c, w, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_flush(c);
    const double deadline = now() + 30;
    while (counter_value(counter) < value) {
        if (now() > deadline) {
            fprintf(stderr, "x11_peer: the counter stayed at %lld, short of %lld\n", (long long)counter_value(counter),
                    (long long)value);
            return 1;
        }
        poll(NULL, 0, 5);
    }
    write_ppm(w, width, height, shot);
    return 0;
}

static int claim(xcb_window_t w, int width, int height, int argc, char** at) {
    xcb_translate_coordinates_reply_t* t =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, screen->root, 0, 0), NULL);
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), NULL);
    if (!t || !g) die("no such window");
    if (width == 0 && height == 0) {
        width = g->width;
        height = g->height;
    }
    free(g);
    if (argc == 2) {
        t->dst_x = (int16_t)atoi(at[0]);
        t->dst_y = (int16_t)atoi(at[1]);
    }
    xcb_configure_notify_event_t e;
    memset(&e, 0, sizeof e);
    e.response_type = XCB_CONFIGURE_NOTIFY;
    e.event = e.window = w;
    e.x = t->dst_x;
    e.y = t->dst_y;
    e.width = (uint16_t)width;
    e.height = (uint16_t)height;
    free(t);
    xcb_send_event(c, 0, w, XCB_EVENT_MASK_STRUCTURE_NOTIFY, (const char*)&e);
    /* A round trip: the event has gone once the answer is in. */
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), NULL));
    return 0;
}

/* ---- the window manager ---- */

static xcb_generic_event_t* wait_event(void);

static _Noreturn void window_manager(const char* ready, int ewmh_only) {
    const uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_generic_error_t* e =
        xcb_request_check(c, xcb_change_window_attributes_checked(c, screen->root, XCB_CW_EVENT_MASK, &redirect));
    if (e) die("another window manager runs");
    const xcb_window_t check = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, check, screen->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, NULL);
    char name[32];
    snprintf(name, sizeof name, "WM_S%d", screen_number);
    const xcb_atom_t selection = atom(name);
    if (!ewmh_only) xcb_set_selection_owner(c, check, selection, XCB_CURRENT_TIME);
    const xcb_atom_t moveresize = atom("_NET_WM_MOVERESIZE"), active = atom("_NET_ACTIVE_WINDOW");
    const xcb_atom_t supporting = atom("_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t supported[] = {moveresize, active, supporting};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 32, 3, supported);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, supporting, XCB_ATOM_WINDOW, 32, 1, &check);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, check, supporting, XCB_ATOM_WINDOW, 32, 1, &check);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, check, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, 8, "x11_peer");
    xcb_client_message_event_t m;
    memset(&m, 0, sizeof m);
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = screen->root;
    m.type = atom("MANAGER");
    m.data.data32[0] = XCB_CURRENT_TIME;
    m.data.data32[1] = selection;
    m.data.data32[2] = check;
    if (!ewmh_only) xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, (const char*)&m);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), NULL));
    FILE* f = fopen(ready, "w");
    if (!f || fclose(f) != 0) die("cannot create the ready file");

    /* A move under way: the window, where the pointer and the window were when it began. */
    xcb_window_t moving = XCB_NONE;
    int from_x = 0, from_y = 0, win_x = 0, win_y = 0;
    for (;;) {
        xcb_generic_event_t* ev = wait_event();
        switch (ev->response_type & 0x7F) {
        case XCB_MAP_REQUEST:
            xcb_map_window(c, ((const xcb_map_request_event_t*)ev)->window);
            break;
        case XCB_CONFIGURE_REQUEST: {
            const xcb_configure_request_event_t* r = (const xcb_configure_request_event_t*)ev;
            uint32_t values[7];
            int n = 0;
            if (r->value_mask & XCB_CONFIG_WINDOW_X) values[n++] = (uint32_t)r->x;
            if (r->value_mask & XCB_CONFIG_WINDOW_Y) values[n++] = (uint32_t)r->y;
            if (r->value_mask & XCB_CONFIG_WINDOW_WIDTH) values[n++] = r->width;
            if (r->value_mask & XCB_CONFIG_WINDOW_HEIGHT) values[n++] = r->height;
            if (r->value_mask & XCB_CONFIG_WINDOW_BORDER_WIDTH) values[n++] = r->border_width;
            if (r->value_mask & XCB_CONFIG_WINDOW_SIBLING) values[n++] = r->sibling;
            if (r->value_mask & XCB_CONFIG_WINDOW_STACK_MODE) values[n++] = r->stack_mode;
            xcb_configure_window(c, r->window, r->value_mask, values);
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            const xcb_client_message_event_t* cm = (const xcb_client_message_event_t*)ev;
            if (cm->type == active) {
                xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, cm->window, XCB_CURRENT_TIME);
            } else if (cm->type == moveresize && cm->data.data32[2] == 8 /* move */ && moving == XCB_NONE) {
                xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, cm->window), NULL);
                if (!g) break;
                win_x = g->x;
                win_y = g->y;
                free(g);
                from_x = (int)cm->data.data32[0];
                from_y = (int)cm->data.data32[1];
                /* The program lets go of the pointer first; a moment may pass before it has. */
                for (int i = 0; i < 100 && moving == XCB_NONE; ++i) {
                    xcb_grab_pointer_reply_t* gr = xcb_grab_pointer_reply(
                        c,
                        xcb_grab_pointer(c, 0, screen->root,
                                         XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_BUTTON_RELEASE,
                                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                                         XCB_CURRENT_TIME),
                        NULL);
                    if (gr && gr->status == XCB_GRAB_STATUS_SUCCESS) moving = cm->window;
                    free(gr);
                    if (moving == XCB_NONE) poll(NULL, 0, 10);
                }
            }
            break;
        }
        case XCB_MOTION_NOTIFY:
            if (moving != XCB_NONE) {
                const xcb_motion_notify_event_t* mn = (const xcb_motion_notify_event_t*)ev;
                const uint32_t to[] = {(uint32_t)(win_x + mn->root_x - from_x), (uint32_t)(win_y + mn->root_y - from_y)};
                xcb_configure_window(c, moving, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, to);
            }
            break;
        case XCB_BUTTON_RELEASE:
            if (moving != XCB_NONE) {
                xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
                moving = XCB_NONE;
            }
            break;
        default:
            break;
        }
        free(ev);
        xcb_flush(c);
    }
}

/* ---- the clipboard manager ---- */

static xcb_window_t me;
static xcb_atom_t CLIPBOARD, CLIPBOARD_MANAGER, SAVE_TARGETS, TARGETS, UTF8_STRING, SAVED;
static char* saved_text;
static size_t saved_len;

static xcb_generic_event_t* wait_event(void) {
    xcb_generic_event_t* ev = xcb_wait_for_event(c);
    if (!ev) die("the X server closed the connection");
    return ev;
}

/* Asks the CLIPBOARD's owner for target and waits for its answer; the property's bytes, or NULL. */
static char* fetch(xcb_atom_t target, xcb_timestamp_t time, size_t* len, xcb_atom_t* type) {
    xcb_convert_selection(c, me, CLIPBOARD, target, SAVED, time);
    xcb_flush(c);
    for (;;) {
        xcb_generic_event_t* ev = wait_event();
        if ((ev->response_type & 0x7F) != XCB_SELECTION_NOTIFY) {
            free(ev);
            continue;
        }
        const xcb_selection_notify_event_t* n = (const xcb_selection_notify_event_t*)ev;
        const xcb_atom_t property = n->property;
        free(ev);
        if (property == XCB_NONE) return NULL;
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(c, xcb_get_property(c, 1, me, SAVED, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20), NULL);
        if (!r) return NULL;
        *len = (size_t)xcb_get_property_value_length(r);
        *type = r->type;
        char* bytes = malloc(*len + 1);
        memcpy(bytes, xcb_get_property_value(r), *len);
        bytes[*len] = 0;
        free(r);
        return bytes;
    }
}

static void reply(const xcb_selection_request_event_t* r, xcb_atom_t property) {
    xcb_selection_notify_event_t n;
    memset(&n, 0, sizeof n);
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = r->time;
    n.requestor = r->requestor;
    n.selection = r->selection;
    n.target = r->target;
    n.property = property;
    xcb_send_event(c, 0, r->requestor, XCB_EVENT_MASK_NO_EVENT, (const char*)&n);
    xcb_flush(c);
}

static void save(const xcb_selection_request_event_t* r) {
    size_t len = 0;
    xcb_atom_t type = XCB_NONE;
    char* targets = fetch(TARGETS, r->time, &len, &type);
    int has_utf8 = 0;
    for (size_t i = 0; targets && type == XCB_ATOM_ATOM && i + 4 <= len; i += 4)
        has_utf8 |= *(const uint32_t*)(targets + i) == UTF8_STRING;
    free(targets);
    if (!has_utf8) die("the owner's TARGETS lack UTF8_STRING");
    saved_text = fetch(UTF8_STRING, r->time, &saved_len, &type);
    if (!saved_text) die("the owner refused UTF8_STRING");
    xcb_set_selection_owner(c, me, CLIPBOARD, r->time);
    reply(r, r->property != XCB_NONE ? r->property : r->target);
}

static void serve(const xcb_selection_request_event_t* r) {
    const xcb_atom_t property = r->property != XCB_NONE ? r->property : r->target;
    if (r->selection != CLIPBOARD || !saved_text) {
        reply(r, XCB_NONE);
    } else if (r->target == TARGETS) {
        const xcb_atom_t targets[] = {TARGETS, UTF8_STRING, XCB_ATOM_STRING};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, property, XCB_ATOM_ATOM, 32, 3, targets);
        reply(r, property);
    } else if (r->target == UTF8_STRING || r->target == XCB_ATOM_STRING) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, property, r->target, 8, (uint32_t)saved_len,
                            saved_text);
        reply(r, property);
    } else {
        reply(r, XCB_NONE);
    }
}

static _Noreturn void manager(int keep, const char* ready) {
    me = xcb_generate_id(c);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, me, screen->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    CLIPBOARD = atom("CLIPBOARD");
    CLIPBOARD_MANAGER = atom("CLIPBOARD_MANAGER");
    SAVE_TARGETS = atom("SAVE_TARGETS");
    TARGETS = atom("TARGETS");
    UTF8_STRING = atom("UTF8_STRING");
    SAVED = atom("X11_PEER_SAVED");
    xcb_set_selection_owner(c, me, CLIPBOARD_MANAGER, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* o =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, CLIPBOARD_MANAGER), NULL);
    if (!o || o->owner != me) die("cannot own CLIPBOARD_MANAGER");
    free(o);
    FILE* f = fopen(ready, "w");
    if (!f || fclose(f) != 0) die("cannot create the ready file");
    for (;;) {
        xcb_generic_event_t* ev = wait_event();
        if ((ev->response_type & 0x7F) == XCB_SELECTION_REQUEST) {
            const xcb_selection_request_event_t* r = (const xcb_selection_request_event_t*)ev;
            if (r->selection == CLIPBOARD_MANAGER && r->target == SAVE_TARGETS) {
                char asked[4096];
                snprintf(asked, sizeof asked, "%s.asked", ready);
                FILE* a = fopen(asked, "w");
                if (a) fclose(a);
                if (keep) save(r);
            } else if (r->selection == CLIPBOARD_MANAGER) {
                reply(r, XCB_NONE);
            } else {
                serve(r);
            }
        }
        free(ev);
    }
}

int main(int argc, char** argv) {
    if (argc < 2) die("usage: x11_peer counter|sync|manager ...");
    int n = 0;
    c = xcb_connect(NULL, &n);
    const int n0 = n;
    if (xcb_connection_has_error(c)) die("cannot open the display");
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (; n > 0 && it.rem; --n) xcb_screen_next(&it);
    screen = it.data;
    screen_number = n0;
    xcb_sync_initialize_reply_t* v = xcb_sync_initialize_reply(c, xcb_sync_initialize(c, 3, 1), NULL);
    free(v);
    if (!strcmp(argv[1], "counter") && argc == 3) {
        const xcb_sync_counter_t counter = counter_of((xcb_window_t)strtoul(argv[2], NULL, 0));
        printf("%u %lld\n", counter, (long long)counter_value(counter));
        return 0;
    }
    if (!strcmp(argv[1], "sync") && argc == 7)
        return sync_resize((xcb_window_t)strtoul(argv[2], NULL, 0), strtoll(argv[3], NULL, 0), atoi(argv[4]),
                           atoi(argv[5]), argv[6]);
    if (!strcmp(argv[1], "wm") && (argc == 3 || (argc == 4 && !strcmp(argv[3], "ewmh"))))
        window_manager(argv[2], argc == 4);
    if (!strcmp(argv[1], "claim") && (argc == 5 || argc == 7))
        return claim((xcb_window_t)strtoul(argv[2], NULL, 0), atoi(argv[3]), atoi(argv[4]), argc - 5, argv + 5);
    if (!strcmp(argv[1], "manager") && argc == 4 && (!strcmp(argv[2], "keep") || !strcmp(argv[2], "silent")))
        manager(!strcmp(argv[2], "keep"), argv[3]);
    die("usage: x11_peer counter WINDOW | sync WINDOW VALUE WIDTH HEIGHT SHOT.ppm | manager keep|silent READY | "
        "wm READY [ewmh] | claim WINDOW WIDTH HEIGHT [X Y]");
    return 1;
}
