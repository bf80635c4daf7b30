/* Another client on the tests' Wayland compositor: a program that takes the selection (the
 * clipboard) with a text type and a type of its own, MARKER, by which a test sees that it holds
 * the selection (wl-paste --list-types). Once the compositor has taken the selection it prints
 * "ready": a compositor that keeps a copy of each selection (weston does) has asked for it by
 * then, so the requests printed after that line are other programs'.
 *
 *   wl_owner silent MARKER
 *       Never writes: each fd it is handed to write the text into is kept open, unwritten, so
 *       that the reader's pipe neither fills nor ends. Prints "asked TYPE" for each request and
 *       "closed" when a reader closes its end of the pipe (its poll says POLLERR).
 *   wl_owner write MARKER TEXT
 *       Writes TEXT into each fd it is handed, in two pieces a tenth of a second apart (a reader
 *       has to gather it), and closes it. Prints "asked TYPE" for each request.
 *
 * Either ends with status 0 when another client takes the selection (cancelled), and prints
 * "gone" then. Lines go to standard output, flushed one by one.
 *
 * A test's helper, never part of the product. */
#include <errno.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <wayland-client.h>

static struct wl_seat* seat;
static struct wl_data_device_manager* manager;
static const char* mode;
static const char* text;
static int held[256];
static int held_count;
static int gone;
static uint32_t sync_serial;
static int synced;

static void die(const char* why) {
    fprintf(stderr, "wl_owner: %s\n", why);
    exit(1);
}

static void say(const char* what, const char* arg) {
    printf(arg ? "%s %s\n" : "%s\n", what, arg);
    fflush(stdout);
}

static void global(void* data, struct wl_registry* r, uint32_t name, const char* iface, uint32_t version) {
    (void)data;
    (void)version;
    if (strcmp(iface, wl_seat_interface.name) == 0 && !seat) seat = wl_registry_bind(r, name, &wl_seat_interface, 1);
    else if (strcmp(iface, wl_data_device_manager_interface.name) == 0)
        manager = wl_registry_bind(r, name, &wl_data_device_manager_interface, 1);
}
static void global_remove(void* data, struct wl_registry* r, uint32_t name) {
    (void)data;
    (void)r;
    (void)name;
}
static const struct wl_registry_listener registry_listener = {global, global_remove};

static void target(void* data, struct wl_data_source* s, const char* type) {
    (void)data;
    (void)s;
    (void)type;
}

static void send(void* data, struct wl_data_source* s, const char* type, int32_t fd) {
    (void)data;
    (void)s;
    say("asked", type);
    if (strcmp(mode, "silent") == 0) {
        if (held_count < (int)(sizeof held / sizeof held[0])) held[held_count++] = fd;
        else close(fd);
        return;
    }
    const size_t n = strlen(text);
    size_t done = 0;
    while (done < n) {
        const size_t piece = done == 0 && n > 1 ? n / 2 : n - done;
        const ssize_t w = write(fd, text + done, piece);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        done += (size_t)w;
        if (done < n) {
            const struct timespec pause = {0, 100 * 1000 * 1000};
            nanosleep(&pause, NULL);
        }
    }
    close(fd);
}

static void cancelled(void* data, struct wl_data_source* s) {
    (void)data;
    wl_data_source_destroy(s);
    gone = 1;
}

static const struct wl_data_source_listener source_listener = {target, send, cancelled, NULL, NULL, NULL};

static void sync_done(void* data, struct wl_callback* cb, uint32_t serial) {
    (void)data;
    wl_callback_destroy(cb);
    sync_serial = serial;
    synced = 1;
}
static const struct wl_callback_listener sync_listener = {sync_done};

int main(int argc, char** argv) {
    if (argc < 3 || (strcmp(argv[1], "silent") != 0 && strcmp(argv[1], "write") != 0) ||
        (strcmp(argv[1], "write") == 0 && argc < 4))
        die("usage: wl_owner silent MARKER | write MARKER TEXT");
    mode = argv[1];
    text = argc > 3 ? argv[3] : "";
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) die("cannot connect to the compositor");
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    if (wl_display_roundtrip(display) < 0) die("the compositor went away");
    if (!seat || !manager) die("the compositor has no seat or no data device manager");
    struct wl_data_device* device = wl_data_device_manager_get_data_device(manager, seat);
    struct wl_data_source* source = wl_data_device_manager_create_data_source(manager);
    wl_data_source_add_listener(source, &source_listener, NULL);
    wl_data_source_offer(source, "text/plain;charset=utf-8");
    wl_data_source_offer(source, "text/plain");
    wl_data_source_offer(source, argv[2]);
    /* The selection is set with the compositor's latest serial, newer than any selection's so
     * far (the serial a sync's callback carries). */
    struct wl_callback* cb = wl_display_sync(display);
    wl_callback_add_listener(cb, &sync_listener, NULL);
    while (!synced)
        if (wl_display_dispatch(display) < 0) die("the compositor went away");
    wl_data_device_set_selection(device, source, sync_serial);
    if (wl_display_roundtrip(display) < 0) die("the compositor went away");
    say("ready", NULL);

    while (!gone) {
        struct pollfd fds[1 + sizeof held / sizeof held[0]];
        const int polled = held_count;
        fds[0].fd = wl_display_get_fd(display);
        fds[0].events = POLLIN;
        for (int i = 0; i < polled; ++i) {
            fds[1 + i].fd = held[i];
            fds[1 + i].events = 0; /* POLLERR comes anyway: the reader closed its end */
        }
        while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
        wl_display_flush(display);
        if (poll(fds, (nfds_t)(1 + polled), -1) < 0) {
            wl_display_cancel_read(display);
            if (errno == EINTR) continue;
            die("poll failed");
        }
        if (fds[0].revents & POLLIN) {
            if (wl_display_read_events(display) < 0) die("the compositor went away");
        } else {
            wl_display_cancel_read(display);
        }
        if (wl_display_dispatch_pending(display) < 0) die("the compositor went away");
        /* The fds polled are the first ones held; those whose reader left are closed. */
        int kept = 0;
        for (int i = 0; i < held_count; ++i) {
            if (i < polled && (fds[1 + i].revents & (POLLERR | POLLHUP))) {
                say("closed", NULL);
                close(held[i]);
            } else {
                held[kept++] = held[i];
            }
        }
        held_count = kept;
    }
    say("gone", NULL);
    wl_display_disconnect(display);
    return 0;
}
