// The Wayland clipboard.
//
// Implementation notes:
// - Text goes both ways as text/plain;charset=utf-8, also offered and accepted as UTF8_STRING
//   (what X programs through Xwayland ask for) and text/plain.
// - Reading: the offer is asked to write into a pipe of ours; we read it with a deadline of one
//   second and at most CLIP_MAXTEXT bytes, so a writer that stalls or never stops cannot hold
//   the program. Our own selection is answered from memory: asking ourselves through the
//   compositor would wait for an answer only we could give.
// - Serving: each request is written in full to the fd the compositor hands us, within the same
//   deadline, and closed; a reader that went away (EPIPE) is its own business. SIGPIPE is not raised for it (MSG_NOSIGNAL
//   is for sockets, so the write goes through a signal mask).
#include "pm/host/wayland/wl_clipboard.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <wayland-client.h>

#include <pm/pmwin.h>

namespace pm::wl {

namespace {

constexpr const char* k_types[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain"};
constexpr int k_read_deadline_ms = 1000;

uint64_t now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
}

// Writes all of text to fd without raising SIGPIPE for a reader that went.
void write_all(int fd, const std::string& text) {
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &block, &old);
    // The fd is the compositor's pipe to the reader, who has as long as we give a reading to
    // take it all.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    size_t done = 0;
    const uint64_t deadline = now_ms() + k_read_deadline_ms;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) break;
        const uint64_t t = now_ms();
        if (t >= deadline) break;
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, int(deadline - t)) <= 0) break;
    }
    // A SIGPIPE raised meanwhile is taken here, so that it does not arrive once unblocked.
    timespec zero{};
    siginfo_t info;
    while (sigtimedwait(&block, &info, &zero) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

Clipboard::Clipboard(wl_display* display, wl_data_device_manager* manager, wl_seat* seat)
    : m_display(display), m_manager(manager) {
    if (!manager || !seat) return;
    m_device = wl_data_device_manager_get_data_device(manager, seat);
    static const wl_data_device_listener listener = {
        .data_offer = &Clipboard::on_data_offer,
        .enter = [](void*, wl_data_device*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t, wl_data_offer* offer) {
            // No drag and drop: an offer of a drag is refused.
            if (offer) wl_data_offer_accept(offer, 0, nullptr);
        },
        .leave = [](void*, wl_data_device*) {},
        .motion = [](void*, wl_data_device*, uint32_t, wl_fixed_t, wl_fixed_t) {},
        .drop = [](void*, wl_data_device*) {},
        .selection = &Clipboard::on_selection,
    };
    wl_data_device_add_listener(m_device, &listener, this);
}

Clipboard::~Clipboard() {
    for (Offer& o : m_offers) wl_data_offer_destroy(o.offer);
    if (m_source) wl_data_source_destroy(m_source);
    if (m_device) wl_data_device_release(m_device);
}

Clipboard::Offer* Clipboard::find(wl_data_offer* offer) {
    for (Offer& o : m_offers)
        if (o.offer == offer) return &o;
    return nullptr;
}

void Clipboard::drop(wl_data_offer* offer) {
    std::erase_if(m_offers, [&](const Offer& o) {
        if (o.offer != offer) return false;
        wl_data_offer_destroy(o.offer);
        return true;
    });
}

void Clipboard::on_data_offer(void* data, wl_data_device*, wl_data_offer* offer) {
    auto* self = static_cast<Clipboard*>(data);
    self->m_offers.push_back({offer, {}});
    static const wl_data_offer_listener listener = {
        .offer =
            [](void* d, wl_data_offer* o, const char* type) {
                auto* c = static_cast<Clipboard*>(d);
                if (Offer* have = c->find(o); have && have->types.size() < 64) have->types.emplace_back(type);
            },
        .source_actions = [](void*, wl_data_offer*, uint32_t) {},
        .action = [](void*, wl_data_offer*, uint32_t) {},
    };
    wl_data_offer_add_listener(offer, &listener, self);
}

void Clipboard::on_selection(void* data, wl_data_device*, wl_data_offer* offer) {
    auto* self = static_cast<Clipboard*>(data);
    // The offer before is of no more use: every offer but the new selection's goes (the ones of
    // drags included).
    std::erase_if(self->m_offers, [&](const Offer& o) {
        if (o.offer == offer) return false;
        wl_data_offer_destroy(o.offer);
        return true;
    });
    self->m_selection = offer;
}

void Clipboard::on_send(void* data, wl_data_source*, const char*, int32_t fd) {
    write_all(fd, static_cast<Clipboard*>(data)->m_text);
    close(fd);
}

void Clipboard::on_cancelled(void* data, wl_data_source* source) {
    auto* self = static_cast<Clipboard*>(data);
    if (self->m_source == source) self->m_source = nullptr;
    wl_data_source_destroy(source);
}

std::optional<std::string> Clipboard::text() {
    // Our own selection is announced to us as an offer too; what we hold is answered here.
    if (m_source) return m_text.empty() ? std::nullopt : std::optional<std::string>(m_text);
    const Offer* o = m_selection ? find(m_selection) : nullptr;
    if (!o) return std::nullopt;
    const char* type = nullptr;
    for (const char* want : k_types)
        if (std::find(o->types.begin(), o->types.end(), want) != o->types.end()) {
            type = want;
            break;
        }
    if (!type) return std::nullopt;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return std::nullopt;
    wl_data_offer_receive(o->offer, type, fds[1]);
    close(fds[1]);
    wl_display_flush(m_display);
    std::string out;
    char buf[65536];
    const uint64_t deadline = now_ms() + k_read_deadline_ms;
    bool ended = false;
    while (!ended) {
        const uint64_t t = now_ms();
        if (t >= deadline) break;
        pollfd p{fds[0], POLLIN, 0};
        const int r = poll(&p, 1, int(deadline - t));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            ended = n == 0;
            break;
        }
        if (out.size() + size_t(n) > CLIP_MAXTEXT) break;
        out.append(buf, size_t(n));
    }
    close(fds[0]);
    if (!ended || out.empty()) return std::nullopt;
    return out;
}

bool Clipboard::set_text(const std::string& text, uint32_t serial) {
    if (!m_device) return false;
    static const wl_data_source_listener listener = {
        .target = [](void*, wl_data_source*, const char*) {},
        .send = &Clipboard::on_send,
        .cancelled = &Clipboard::on_cancelled,
        .dnd_drop_performed = [](void*, wl_data_source*) {},
        .dnd_finished = [](void*, wl_data_source*) {},
        .action = [](void*, wl_data_source*, uint32_t) {},
    };
    wl_data_source* source = wl_data_device_manager_create_data_source(m_manager);
    if (!source) return false;
    for (const char* type : k_types) wl_data_source_offer(source, type);
    wl_data_source_add_listener(source, &listener, this);
    if (m_source) wl_data_source_destroy(m_source);
    m_source = source;
    m_text = text;
    wl_data_device_set_selection(m_device, source, serial);
    wl_display_flush(m_display);
    return true;
}

}  // namespace pm::wl
