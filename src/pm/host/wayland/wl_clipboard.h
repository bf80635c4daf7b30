// The desktop's clipboard on Wayland: the seat's selection through wl_data_device, read from
// whoever offers it and served to others while we hold it.
#pragma once

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <memory>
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

// Text served to other programs' readers, each through the fd the compositor hands over (its
// pipe to the reader): written as the reader makes room, never waiting for it. A reader that has
// not taken all of it within kServeTime is dropped (its fd closed), as is one that went away.
class Sender {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kServeTime{1000};
    // Readers served at once; a request beyond them is closed unanswered.
    static constexpr size_t kMaxReaders = 32;

    Sender() = default;
    ~Sender();
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    // Takes fd (it is closed once done with) and writes what the reader takes now of text.
    void send(int fd, std::shared_ptr<const std::string> text);
    // The readers that have not taken all of their text yet.
    size_t readers() const { return m_readers.size(); }
    // Their fds, to poll for room; handle() is given back the same entries as poll left them.
    void watch(std::vector<pollfd>& fds) const;
    void handle(const pollfd* fds, size_t count);
    // Drops the readers whose time has passed by now.
    void expire(Clock::time_point now);
    // The first reader's deadline; nullopt when there is no reader.
    std::optional<Clock::time_point> deadline() const;

private:
    struct Reader {
        int fd = -1;
        std::shared_ptr<const std::string> text;  // shared: it may be a megabyte
        size_t done = 0;
        Clock::time_point deadline{};
    };
    // Writes what the reader takes now; true when it is done with (all written, or gone).
    static bool write_some(Reader& r);

    std::vector<Reader> m_readers;
};

class Clipboard {
public:
    Clipboard(wl_display* display, wl_data_device_manager* manager, wl_seat* seat);
    ~Clipboard();
    Clipboard(const Clipboard&) = delete;
    Clipboard& operator=(const Clipboard&) = delete;

    using Clock = std::chrono::steady_clock;
    // How long an offer has to write its text, and how long a selection that did not is left
    // unasked. (What we serve goes through a Sender.)
    static constexpr std::chrono::milliseconds kAnswerTime{1000};
    static constexpr std::chrono::seconds kSilentFor{30};

    // The selection's text, never waiting for its owner: ours while we hold it, or the answer
    // that came since the last call. Otherwise the offer is asked to write it into a pipe of
    // ours and the read is pending() until the pipe ends or kAnswerTime passes; a call while
    // one is pending asks nothing more. nullopt when there is no selection, none of a text
    // type, more text than CLIP_MAXTEXT, or the selection is one that let kAnswerTime pass
    // within the last kSilentFor.
    std::optional<std::string> text();
    bool pending() const { return m_read_fd >= 0; }
    // True once after a pending read ended (with text or without): the next text() has it.
    bool take_arrival() {
        const bool a = m_arrived;
        m_arrived = false;
        return a;
    }
    // Takes the selection with this text; serial is that of the user's last input event, which
    // the compositor checks. False when no data device is to be had.
    bool set_text(const std::string& text, uint32_t serial);

    // The pipes the host's wait watches with its connection: the pending read's, and each
    // reader's that has not taken all we serve yet. handle() is given back the same entries,
    // as poll left them; then expire() ends what is past its time.
    void watch(std::vector<pollfd>& fds) const;
    void handle(const pollfd* fds, size_t count);
    void expire();
    // Milliseconds until the next of those deadlines (rounded up); -1 when there is none.
    int timeout_ms() const;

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
    void read_some();
    void finish(std::optional<std::string> text);

    wl_display* m_display;
    wl_data_device* m_device = nullptr;
    wl_data_device_manager* m_manager;
    std::vector<Offer> m_offers;           // offers announced and not yet dropped
    wl_data_offer* m_selection = nullptr;  // the selection's, null for none or ours
    // Counts the selections announced: a selection is the same one while this stays (an offer's
    // address may come again for another).
    uint64_t m_selection_count = 0;
    wl_data_source* m_source = nullptr;  // ours, while we hold the selection
    std::shared_ptr<const std::string> m_text = std::make_shared<const std::string>();  // what we serve
    Sender m_sender;

    // The read under way: its pipe, what came so far, of which selection, until when.
    int m_read_fd = -1;
    std::string m_incoming;
    uint64_t m_asked_selection = 0;
    Clock::time_point m_deadline{};
    bool m_arrived = false;
    bool m_answered = false;              // m_answer is for the next text()
    std::optional<std::string> m_answer;  // the last read's text, for the next text()
    // The selection that let a read's time pass, and until when it is left alone.
    uint64_t m_silent_selection = 0;
    Clock::time_point m_silent_until{};
};

}  // namespace pm::wl
