// The Wayland clipboard.
//
// Implementation notes:
// - Text goes both ways as text/plain;charset=utf-8, also offered and accepted as UTF8_STRING
//   (what X programs through Xwayland ask for) and text/plain.
// - Reading never waits for the program that offers the text, which may never write it: the
//   offer is asked to write into a pipe of ours, whose read end the host's wait() watches with
//   its connection. What comes is gathered as it comes, at most CLIP_MAXTEXT bytes; the end of
//   the pipe ends the read. The writer has kAnswerTime for all of it (the host's wait() sleeps
//   no longer than that while a read is pending); one that lets it pass gives no text, and that
//   selection is not asked again for kSilentFor, so each paste meanwhile finds no text at once.
//   Wayland names no owner: "the same selection" is the one the compositor announced, until it
//   announces another (a copy anywhere, or the selection given again as our keyboard focus
//   comes back, as weston does). Our own selection is answered from memory: asking ourselves
//   through the compositor would wait for an answer only we could give.
// - Serving: each request's fd (the compositor's pipe to the reader) is written without
//   blocking; what the reader does not take at once is written as it makes room, among the
//   host's other events, until kServeTime has passed, when that reader is dropped (its fd
//   closed). A reader that went away (EPIPE) is its own business; SIGPIPE is not raised for it
//   (MSG_NOSIGNAL is for sockets, so each write goes through a signal mask).
#include "pm/host/wayland/wl_clipboard.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <wayland-client.h>

#include <pm/pmwin.h>

namespace pm::wl {

namespace {

constexpr const char* k_types[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain"};

// Writes what fd takes now of data, without blocking and without raising SIGPIPE for a reader
// that went; as write(2), errno set on -1.
ssize_t write_now(int fd, const char* data, size_t size) {
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &block, &old);
    ssize_t n;
    do {
        n = write(fd, data, size);
    } while (n < 0 && errno == EINTR);
    const int saved = errno;
    // A SIGPIPE raised meanwhile is taken here, so that it does not arrive once unblocked.
    timespec zero{};
    siginfo_t info;
    while (sigtimedwait(&block, &info, &zero) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = saved;
    return n;
}

int ms_until(Clipboard::Clock::time_point t, Clipboard::Clock::time_point now) {
    if (t <= now) return 0;
    // Rounded up, so that a wait that ends finds the time passed.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(t - now).count();
    return int(std::min<int64_t>(left, 60000));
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
    if (m_read_fd >= 0) close(m_read_fd);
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
    ++self->m_selection_count;
}

void Clipboard::on_send(void* data, wl_data_source*, const char*, int32_t fd) {
    auto* self = static_cast<Clipboard*>(data);
    self->m_sender.send(fd, self->m_text);
}

Sender::~Sender() {
    for (Reader& r : m_readers) close(r.fd);
}

void Sender::send(int fd, std::shared_ptr<const std::string> text) {
    if (m_readers.size() >= kMaxReaders) {
        close(fd);
        return;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    Reader r{fd, std::move(text), 0, Clock::now() + kServeTime};
    if (write_some(r)) close(fd);
    else m_readers.push_back(std::move(r));
}

bool Sender::write_some(Reader& r) {
    while (r.done < r.text->size()) {
        const ssize_t n = write_now(r.fd, r.text->data() + r.done, r.text->size() - r.done);
        if (n > 0) r.done += size_t(n);
        else return !(n < 0 && errno == EAGAIN);
    }
    return true;
}

void Sender::watch(std::vector<pollfd>& fds) const {
    for (const Reader& r : m_readers) fds.push_back({r.fd, POLLOUT, 0});
}

void Sender::handle(const pollfd* fds, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (!fds[i].revents) continue;
        for (size_t k = 0; k < m_readers.size(); ++k) {
            if (m_readers[k].fd != fds[i].fd) continue;
            if (write_some(m_readers[k])) {
                close(m_readers[k].fd);
                m_readers.erase(m_readers.begin() + ptrdiff_t(k));
            }
            break;
        }
    }
}

void Sender::expire(Clock::time_point now) {
    std::erase_if(m_readers, [&](const Reader& r) {
        if (now < r.deadline) return false;
        close(r.fd);
        return true;
    });
}

std::optional<Sender::Clock::time_point> Sender::deadline() const {
    std::optional<Clock::time_point> first;
    for (const Reader& r : m_readers)
        if (!first || r.deadline < *first) first = r.deadline;
    return first;
}

void Clipboard::on_cancelled(void* data, wl_data_source* source) {
    auto* self = static_cast<Clipboard*>(data);
    if (self->m_source == source) self->m_source = nullptr;
    wl_data_source_destroy(source);
}

std::optional<std::string> Clipboard::text() {
    // Our own selection is announced to us as an offer too; what we hold is answered here.
    if (m_source) return m_text->empty() ? std::nullopt : std::optional<std::string>(*m_text);
    if (m_answered) {
        m_answered = false;
        return std::exchange(m_answer, std::nullopt);
    }
    if (pending()) return std::nullopt;
    const Offer* o = m_selection ? find(m_selection) : nullptr;
    if (!o) return std::nullopt;
    const Clock::time_point now = Clock::now();
    if (m_selection_count == m_silent_selection && now < m_silent_until) return std::nullopt;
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
    m_read_fd = fds[0];
    m_incoming.clear();
    m_asked_selection = m_selection_count;
    m_deadline = now + kAnswerTime;
    return std::nullopt;
}

void Clipboard::finish(std::optional<std::string> text) {
    close(m_read_fd);
    m_read_fd = -1;
    m_incoming.clear();
    m_incoming.shrink_to_fit();
    m_answer = std::move(text);
    m_answered = true;
    m_arrived = true;
}

void Clipboard::read_some() {
    char buf[65536];
    for (;;) {
        const ssize_t n = read(m_read_fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;
        if (n < 0) return finish(std::nullopt);
        if (n == 0) {
            // The writer is done: all of it came.
            if (m_incoming.empty()) return finish(std::nullopt);
            return finish(std::move(m_incoming));
        }
        // More than the window system's clipboard takes: no text, and no more reading of it.
        if (m_incoming.size() + size_t(n) > CLIP_MAXTEXT) return finish(std::nullopt);
        m_incoming.append(buf, size_t(n));
    }
}

void Clipboard::watch(std::vector<pollfd>& fds) const {
    if (m_read_fd >= 0) fds.push_back({m_read_fd, POLLIN, 0});
    m_sender.watch(fds);
}

void Clipboard::handle(const pollfd* fds, size_t count) {
    if (m_read_fd >= 0 && count > 0 && fds[0].fd == m_read_fd) {
        if (fds[0].revents) read_some();
        ++fds;
        --count;
    }
    m_sender.handle(fds, count);
}

void Clipboard::expire() {
    const Clock::time_point now = Clock::now();
    if (pending() && now >= m_deadline) {
        // Whatever came may still be in the pipe: it is taken if the writer ended meanwhile.
        read_some();
        if (pending()) {
            m_silent_selection = m_asked_selection;
            m_silent_until = now + kSilentFor;
            finish(std::nullopt);
        }
    }
    m_sender.expire(now);
}

int Clipboard::timeout_ms() const {
    const Clock::time_point now = Clock::now();
    int best = -1;
    auto take = [&](Clock::time_point t) {
        const int ms = ms_until(t, now);
        if (best < 0 || ms < best) best = ms;
    };
    if (pending()) take(m_deadline);
    if (const auto serving = m_sender.deadline()) take(*serving);
    return best;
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
    m_text = std::make_shared<const std::string>(text);
    wl_data_device_set_selection(m_device, source, serial);
    wl_display_flush(m_display);
    return true;
}

}  // namespace pm::wl
