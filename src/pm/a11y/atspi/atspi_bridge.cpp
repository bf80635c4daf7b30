// The AT-SPI 2 bridge: the accessible tree on the accessibility bus, spoken directly in the
// AT-SPI D-Bus interfaces through sd-bus (libsystemd), on the bridge's own thread (bridge.h).
//
// Implementation notes:
// - Finding the bus: AT_SPI_BUS_ADDRESS, else org.a11y.Bus.GetAddress on the session bus (which
//   D-Bus activation may answer by starting at-spi-bus-launcher). Every call is asynchronous, so
//   the thread always comes back to its poll and stops as soon as it is asked to. No bus (no
//   org.a11y.Bus, a refused connection) ends the thread quietly: no assistive technology runs.
// - Registering: org.a11y.atspi.Socket.Embed on the registry with our root, as every toolkit
//   does; the registry answers with the desktop, our root's parent, and sets our Id.
// - Objects: /org/a11y/atspi/accessible/root is the application (its children the top-level
//   windows); every other object is /org/a11y/atspi/accessible/<window handle>, answered by one
//   fallback vtable per interface from the latest snapshot. An object the snapshot no longer
//   holds is unknown (org.freedesktop.DBus.Error.UnknownObject), as a destroyed widget is.
// - Interfaces: Accessible, Component (extents in screen, window and parent coordinates), Action
//   ("click" on push buttons), Text (labels and the status bar) and Application on the root;
//   org.a11y.atspi.Cache.GetItems answers an empty list, so clients ask each object themselves
//   and stay in step through the events.
// - Events: the snapshots' differences (tree.h) as org.a11y.atspi.Event.* signals of signature
//   siiva{sv}.
// - Text on the bus is UTF-8; window texts that are not are read as Latin-1.
#include <poll.h>
#include <systemd/sd-bus.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "pm/a11y/bridge.h"

namespace pm::a11y {

namespace {

constexpr const char* kPrefix = "/org/a11y/atspi/accessible";
constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";
constexpr const char* kNullPath = "/org/a11y/atspi/null";
constexpr const char* kRegistry = "org.a11y.atspi.Registry";
constexpr const char* kEventObject = "org.a11y.atspi.Event.Object";
constexpr const char* kEventWindow = "org.a11y.atspi.Event.Window";
constexpr const char* kEventFocus = "org.a11y.atspi.Event.Focus";

// AT-SPI's role numbers (AtspiRole), by our Role.
constexpr uint32_t kAtspiRole[kRoleCount] = {
    67,   // unknown
    23,   // frame
    16,   // dialog
    104,  // title bar
    39,   // panel
    43,   // push button
    54,   // status bar
    29,   // label
    27,   // image
    34,   // menu bar
    33,   // menu
    35,   // menu item
    31,   // list
    20,   // filler
};
constexpr uint32_t kAtspiRoleApplication = 75;

// AT-SPI's state numbers (AtspiStateType), in the order of our state bits.
constexpr uint32_t kAtspiState[kStateCount] = {
    1,   // active
    39,  // default (ATSPI_STATE_IS_DEFAULT)
    8,   // enabled
    11,  // focusable
    12,  // focused
    15,  // iconified
    16,  // modal
    20,  // pressed
    24,  // sensitive
    25,  // showing
    30,  // visible
};

enum Coord : uint32_t { kScreen = 0, kWindow = 1, kParent = 2 };

bool valid_utf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = s[i];
        size_t n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
        if (n == 9 || (n == 1 && c < 0xC2) || i + n >= s.size() + (n ? 0 : 1)) return false;
        for (size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n + 1;
    }
    return true;
}

std::string utf8(std::string_view s) {
    if (valid_utf8(s)) return std::string(s);
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x80) {
            out += char(c);
        } else {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The text's characters (code points), as AT-SPI counts offsets.
std::u32string characters(const std::string& s) {
    const std::string u = utf8(s);
    std::u32string out;
    for (size_t i = 0; i < u.size();) {
        const unsigned char c = u[i];
        const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (size_t k = 1; k < n && i + k < u.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(u[i + k]) & 0x3F);
        out += cp;
        i += n;
    }
    return out;
}

std::string from_characters(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

struct BusUnref {
    void operator()(sd_bus* b) const { sd_bus_flush_close_unref(b); }
};
using BusPtr = std::unique_ptr<sd_bus, BusUnref>;

class AtspiBridge {
public:
    explicit AtspiBridge(Channel& channel) : m_channel(channel) {}
    // Runs until the channel says stop: on the accessibility bus at atspi_address when one is
    // given (AT_SPI_BUS_ADDRESS), else at the address the session bus gives.
    void run(const std::string& atspi_address);

private:
    // ---- connecting ----
    bool ask_for_address();
    static int on_address(sd_bus_message* m, void* userdata, sd_bus_error* error);
    bool open_a11y_bus(const char* address);
    static int on_embedded(sd_bus_message* m, void* userdata, sd_bus_error* error);
    bool add_objects();

    // ---- objects ----
    // The object a path names: 0 for the application, the window handle for another; false
    // when it names nothing the latest snapshot holds.
    bool object_of(const char* path, uint32_t& id) const;
    const Object* find(sd_bus_message* m) const;
    std::string path_of(uint32_t id) const;
    int append_ref(sd_bus_message* reply, uint32_t id) const;
    Rect extents_in(const Object& o, uint32_t coord) const;
    static int find_accessible(sd_bus*, const char* path, const char*, void* userdata, void** found, sd_bus_error*);
    static int find_component(sd_bus*, const char* path, const char*, void* userdata, void** found, sd_bus_error*);
    static int find_action(sd_bus*, const char* path, const char*, void* userdata, void** found, sd_bus_error*);
    static int find_text(sd_bus*, const char* path, const char*, void* userdata, void** found, sd_bus_error*);
    static int find_application(sd_bus*, const char* path, const char*, void* userdata, void** found,
                                sd_bus_error*);

    // ---- Accessible ----
    static int get_name(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata,
                        sd_bus_error*);
    static int get_description(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply,
                               void* userdata, sd_bus_error*);
    static int get_parent(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata,
                          sd_bus_error*);
    static int get_child_count(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply,
                               void* userdata, sd_bus_error*);
    static int get_empty_string(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                                sd_bus_error*);
    static int get_locale(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                          sd_bus_error*);
    static int get_accessible_id(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply,
                                 void* userdata, sd_bus_error*);
    static int child_at_index(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int get_children(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int index_in_parent(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int relation_set(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int role(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int role_name(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int state(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int attributes(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int application(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int interfaces(sd_bus_message* m, void* userdata, sd_bus_error* error);

    // ---- Component ----
    static int contains(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int accessible_at_point(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int extents(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int position(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int size(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int layer(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int mdi_z_order(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int grab_focus(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int alpha(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int refuse(sd_bus_message* m, void* userdata, sd_bus_error* error);

    // ---- Action ----
    static int get_n_actions(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                             sd_bus_error*);
    static int action_name(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int action_description(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int action_key_binding(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int actions(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int do_action(sd_bus_message* m, void* userdata, sd_bus_error* error);

    // ---- Text ----
    static int get_character_count(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply,
                                   void* userdata, sd_bus_error*);
    static int get_caret_offset(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                                sd_bus_error*);
    static int text(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int character_at_offset(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int text_at_offset(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int text_beside_offset(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int n_selections(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int text_attributes(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int default_attributes(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int character_extents(sd_bus_message* m, void* userdata, sd_bus_error* error);

    // ---- Application ----
    static int get_toolkit_name(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                                sd_bus_error*);
    static int get_version(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                           sd_bus_error*);
    static int get_atspi_version(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                                 sd_bus_error*);
    static int get_id(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                      sd_bus_error*);
    static int set_id(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void* userdata,
                      sd_bus_error*);
    static int app_locale(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int bus_address(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int cache_items(sd_bus_message* m, void* userdata, sd_bus_error* error);

    // ---- events ----
    void take_tree();
    void emit(const Event& e, const Tree& before);
    void signal(uint32_t id, const char* interface, const char* member, const char* detail, int32_t d1, int32_t d2,
                const char* vtype, ...);

    static AtspiBridge& self(void* userdata) { return *static_cast<AtspiBridge*>(userdata); }

    Channel& m_channel;
    BusPtr m_session;   // only until the accessibility bus's address is known
    BusPtr m_bus;       // the accessibility bus
    bool m_failed = false;
    std::string m_unique;                  // our name on the accessibility bus
    std::string m_desktop_name = kRegistry;
    std::string m_desktop_path = kRootPath;
    int32_t m_app_id = 0;
    std::shared_ptr<const Tree> m_tree = std::make_shared<const Tree>();
};

// ---- connecting ---------------------------------------------------------------------------

bool AtspiBridge::ask_for_address() {
    sd_bus* b = nullptr;
    if (sd_bus_open_user(&b) < 0) return false;
    m_session.reset(b);
    return sd_bus_call_method_async(b, nullptr, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                    on_address, this, "") >= 0;
}

int AtspiBridge::on_address(sd_bus_message* m, void* userdata, sd_bus_error*) {
    AtspiBridge& b = self(userdata);
    const char* address = nullptr;
    // No org.a11y.Bus: no assistive technology can run; the bridge ends quietly.
    if (sd_bus_message_is_method_error(m, nullptr) || sd_bus_message_read(m, "s", &address) < 0 || !address ||
        !*address || !b.open_a11y_bus(address))
        b.m_failed = true;
    return 0;
}

bool AtspiBridge::open_a11y_bus(const char* address) {
    sd_bus* b = nullptr;
    if (sd_bus_new(&b) < 0) return false;
    BusPtr bus(b);
    if (sd_bus_set_address(b, address) < 0 || sd_bus_set_bus_client(b, 1) < 0 || sd_bus_start(b) < 0) return false;
    m_bus = std::move(bus);
    if (!add_objects()) return false;
    const char* unique = nullptr;
    if (sd_bus_get_unique_name(m_bus.get(), &unique) < 0 || !unique) return false;
    m_unique = unique;
    return sd_bus_call_method_async(m_bus.get(), nullptr, kRegistry, kRootPath, "org.a11y.atspi.Socket", "Embed",
                                    on_embedded, this, "(so)", unique, kRootPath) >= 0;
}

int AtspiBridge::on_embedded(sd_bus_message* m, void* userdata, sd_bus_error*) {
    AtspiBridge& b = self(userdata);
    const char* name = nullptr;
    const char* path = nullptr;
    if (sd_bus_message_is_method_error(m, nullptr) || sd_bus_message_read(m, "(so)", &name, &path) < 0) {
        b.m_failed = true;
        return 0;
    }
    b.m_desktop_name = name;
    b.m_desktop_path = path;
    b.m_channel.set_listening(true);
    return 0;
}

// ---- objects ------------------------------------------------------------------------------

bool AtspiBridge::object_of(const char* path, uint32_t& id) const {
    const std::string_view p(path);
    const std::string_view prefix(kPrefix);
    if (p.size() <= prefix.size() + 1 || p.substr(0, prefix.size()) != prefix || p[prefix.size()] != '/') return false;
    const std::string_view rest = p.substr(prefix.size() + 1);
    if (rest == "root") {
        id = 0;
        return true;
    }
    uint32_t v = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), v);
    if (ec != std::errc() || end != rest.data() + rest.size() || v == 0) return false;
    if (!m_tree->find(v)) return false;
    id = v;
    return true;
}

const Object* AtspiBridge::find(sd_bus_message* m) const {
    uint32_t id = 0;
    return object_of(sd_bus_message_get_path(m), id) ? m_tree->find(id) : nullptr;
}

std::string AtspiBridge::path_of(uint32_t id) const {
    return id ? std::string(kPrefix) + "/" + std::to_string(id) : std::string(kRootPath);
}

int AtspiBridge::append_ref(sd_bus_message* reply, uint32_t id) const {
    return sd_bus_message_append(reply, "(so)", m_unique.c_str(), path_of(id).c_str());
}

Rect AtspiBridge::extents_in(const Object& o, uint32_t coord) const {
    Rect r = o.extents;
    const Object* base = coord == kWindow ? m_tree->find(o.top) : coord == kParent ? m_tree->find(o.parent) : nullptr;
    if (base && (coord == kWindow || coord == kParent)) r = r.offset(-base->extents.x0, -base->extents.y0);
    return r;
}

int AtspiBridge::find_accessible(sd_bus*, const char* path, const char*, void* userdata, void** found, sd_bus_error*) {
    uint32_t id;
    if (!self(userdata).object_of(path, id)) return 0;
    *found = userdata;
    return 1;
}

int AtspiBridge::find_component(sd_bus*, const char* path, const char*, void* userdata, void** found, sd_bus_error*) {
    uint32_t id;
    if (!self(userdata).object_of(path, id) || id == 0) return 0;
    *found = userdata;
    return 1;
}

int AtspiBridge::find_action(sd_bus*, const char* path, const char*, void* userdata, void** found, sd_bus_error*) {
    uint32_t id;
    const AtspiBridge& b = self(userdata);
    if (!b.object_of(path, id) || id == 0 || !b.m_tree->find(id)->click) return 0;
    *found = userdata;
    return 1;
}

int AtspiBridge::find_text(sd_bus*, const char* path, const char*, void* userdata, void** found, sd_bus_error*) {
    uint32_t id;
    const AtspiBridge& b = self(userdata);
    if (!b.object_of(path, id) || id == 0 || !b.m_tree->find(id)->has_text) return 0;
    *found = userdata;
    return 1;
}

int AtspiBridge::find_application(sd_bus*, const char* path, const char*, void* userdata, void** found,
                                  sd_bus_error*) {
    if (std::strcmp(path, kRootPath) != 0) return 0;
    *found = userdata;
    return 1;
}

// ---- Accessible -----------------------------------------------------------------------------

int AtspiBridge::get_name(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata,
                          sd_bus_error*) {
    const AtspiBridge& b = self(userdata);
    uint32_t id = 0;
    if (!b.object_of(path, id)) return -ENOENT;
    if (id == 0) return sd_bus_message_append(reply, "s", utf8(program_invocation_short_name).c_str());
    return sd_bus_message_append(reply, "s", utf8(b.m_tree->find(id)->name).c_str());
}

int AtspiBridge::get_description(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply,
                                 void* userdata, sd_bus_error*) {
    const AtspiBridge& b = self(userdata);
    uint32_t id = 0;
    if (!b.object_of(path, id)) return -ENOENT;
    return sd_bus_message_append(reply, "s", id ? utf8(b.m_tree->find(id)->description).c_str() : "");
}

int AtspiBridge::get_parent(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata,
                            sd_bus_error*) {
    const AtspiBridge& b = self(userdata);
    uint32_t id = 0;
    if (!b.object_of(path, id)) return -ENOENT;
    if (id == 0) return sd_bus_message_append(reply, "(so)", b.m_desktop_name.c_str(), b.m_desktop_path.c_str());
    return b.append_ref(reply, b.m_tree->find(id)->parent);
}

int AtspiBridge::get_child_count(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply,
                                 void* userdata, sd_bus_error*) {
    const AtspiBridge& b = self(userdata);
    uint32_t id = 0;
    if (!b.object_of(path, id)) return -ENOENT;
    const size_t n = id ? b.m_tree->find(id)->children.size() : b.m_tree->top_level().size();
    return sd_bus_message_append(reply, "i", int32_t(n));
}

int AtspiBridge::get_empty_string(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                                  sd_bus_error*) {
    return sd_bus_message_append(reply, "s", "");
}

int AtspiBridge::get_locale(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                            sd_bus_error*) {
    return sd_bus_message_append(reply, "s", "C");
}

int AtspiBridge::get_accessible_id(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply,
                                   void* userdata, sd_bus_error*) {
    const AtspiBridge& b = self(userdata);
    uint32_t id = 0;
    if (!b.object_of(path, id)) return -ENOENT;
    // The window's id (QWS_ID), which test robots may look for; none for the application.
    return sd_bus_message_append(reply, "s", id ? std::to_string(b.m_tree->find(id)->window_id).c_str() : "");
}

int AtspiBridge::child_at_index(sd_bus_message* m, void* userdata, sd_bus_error*) {
    const AtspiBridge& b = self(userdata);
    int32_t i = 0;
    if (int r = sd_bus_message_read(m, "i", &i); r < 0) return r;
    uint32_t id = 0;
    if (!b.object_of(sd_bus_message_get_path(m), id)) return -ENOENT;
    const std::vector<uint32_t>& kids = id ? b.m_tree->find(id)->children : b.m_tree->top_level();
    if (i < 0 || size_t(i) >= kids.size())
        return sd_bus_reply_method_return(m, "(so)", b.m_unique.c_str(), kNullPath);
    return sd_bus_reply_method_return(m, "(so)", b.m_unique.c_str(), b.path_of(kids[size_t(i)]).c_str());
}

int AtspiBridge::get_children(sd_bus_message* m, void* userdata, sd_bus_error*) {
    const AtspiBridge& b = self(userdata);
    uint32_t id = 0;
    if (!b.object_of(sd_bus_message_get_path(m), id)) return -ENOENT;
    const std::vector<uint32_t>& kids = id ? b.m_tree->find(id)->children : b.m_tree->top_level();
    sd_bus_message* reply = nullptr;
    int r = sd_bus_message_new_method_return(m, &reply);
    if (r < 0) return r;
    r = sd_bus_message_open_container(reply, 'a', "(so)");
    for (size_t i = 0; r >= 0 && i < kids.size(); ++i) r = b.append_ref(reply, kids[i]);
    if (r >= 0) r = sd_bus_message_close_container(reply);
    if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
}

int AtspiBridge::index_in_parent(sd_bus_message* m, void* userdata, sd_bus_error*) {
    const AtspiBridge& b = self(userdata);
    uint32_t id = 0;
    if (!b.object_of(sd_bus_message_get_path(m), id)) return -ENOENT;
    return sd_bus_reply_method_return(m, "i", id ? int32_t(b.m_tree->index_in_parent(id)) : -1);
}

int AtspiBridge::relation_set(sd_bus_message* m, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "a(ua(so))", 0);
}

int AtspiBridge::role(sd_bus_message* m, void* userdata, sd_bus_error*) {
    const AtspiBridge& b = self(userdata);
    uint32_t id = 0;
    if (!b.object_of(sd_bus_message_get_path(m), id)) return -ENOENT;
    return sd_bus_reply_method_return(m, "u", id ? kAtspiRole[int(b.m_tree->find(id)->role)] : kAtspiRoleApplication);
}

int AtspiBridge::role_name(sd_bus_message* m, void* userdata, sd_bus_error*) {
    const AtspiBridge& b = self(userdata);
    uint32_t id = 0;
    if (!b.object_of(sd_bus_message_get_path(m), id)) return -ENOENT;
    const std::string name = id ? std::string(a11y::role_name(b.m_tree->find(id)->role)) : "application";
    return sd_bus_reply_method_return(m, "s", name.c_str());
}

int AtspiBridge::state(sd_bus_message* m, void* userdata, sd_bus_error*) {
    const AtspiBridge& b = self(userdata);
    uint32_t id = 0;
    if (!b.object_of(sd_bus_message_get_path(m), id)) return -ENOENT;
    uint32_t words[2] = {0, 0};
    if (id) {
        const uint32_t states = b.m_tree->find(id)->states;
        for (int i = 0; i < kStateCount; ++i)
            if (states & (1u << i)) words[kAtspiState[i] / 32] |= 1u << (kAtspiState[i] % 32);
    }
    return sd_bus_reply_method_return(m, "au", 2, words[0], words[1]);
}

int AtspiBridge::attributes(sd_bus_message* m, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "a{ss}", 1, "toolkit", "pm");
}

int AtspiBridge::application(sd_bus_message* m, void* userdata, sd_bus_error*) {
    const AtspiBridge& b = self(userdata);
    return sd_bus_reply_method_return(m, "(so)", b.m_unique.c_str(), kRootPath);
}

int AtspiBridge::interfaces(sd_bus_message* m, void* userdata, sd_bus_error*) {
    const AtspiBridge& b = self(userdata);
    uint32_t id = 0;
    if (!b.object_of(sd_bus_message_get_path(m), id)) return -ENOENT;
    if (id == 0) return sd_bus_reply_method_return(m, "as", 2, "org.a11y.atspi.Accessible", "org.a11y.atspi.Application");
    const Object& o = *b.m_tree->find(id);
    const char* names[4] = {"org.a11y.atspi.Accessible", "org.a11y.atspi.Component", nullptr, nullptr};
    int n = 2;
    if (o.click) names[n++] = "org.a11y.atspi.Action";
    if (o.has_text) names[n++] = "org.a11y.atspi.Text";
    return n == 2   ? sd_bus_reply_method_return(m, "as", 2, names[0], names[1])
           : n == 3 ? sd_bus_reply_method_return(m, "as", 3, names[0], names[1], names[2])
                    : sd_bus_reply_method_return(m, "as", 4, names[0], names[1], names[2], names[3]);
}

// ---- Component ----------------------------------------------------------------------------

int AtspiBridge::contains(sd_bus_message* m, void* userdata, sd_bus_error*) {
    const AtspiBridge& b = self(userdata);
    int32_t x = 0, y = 0;
    uint32_t coord = 0;
    if (int r = sd_bus_message_read(m, "iiu", &x, &y, &coord); r < 0) return r;
    const Object* o = b.find(m);
    if (!o) return -ENOENT;
    return sd_bus_reply_method_return(m, "b", b.extents_in(*o, coord).contains(Point{x, y}) ? 1 : 0);
}

int AtspiBridge::accessible_at_point(sd_bus_message* m, void* userdata, sd_bus_error*) {
    const AtspiBridge& b = self(userdata);
    int32_t x = 0, y = 0;
    uint32_t coord = 0;
    if (int r = sd_bus_message_read(m, "iiu", &x, &y, &coord); r < 0) return r;
    const Object* o = b.find(m);
    if (!o) return -ENOENT;
    // Back to the screen, where the tree keeps its extents.
    const Rect here = b.extents_in(*o, coord);
    const Point screen{x - here.x0 + o->extents.x0, y - here.y0 + o->extents.y0};
    const uint32_t hit = b.m_tree->object_at(screen, o->id);
    if (hit == 0 || hit == o->id) return sd_bus_reply_method_return(m, "(so)", b.m_unique.c_str(), kNullPath);
    return sd_bus_reply_method_return(m, "(so)", b.m_unique.c_str(), b.path_of(hit).c_str());
}

int AtspiBridge::extents(sd_bus_message* m, void* userdata, sd_bus_error*) {
    const AtspiBridge& b = self(userdata);
    uint32_t coord = 0;
    if (int r = sd_bus_message_read(m, "u", &coord); r < 0) return r;
    const Object* o = b.find(m);
    if (!o) return -ENOENT;
    const Rect r = b.extents_in(*o, coord);
    return sd_bus_reply_method_return(m, "(iiii)", r.x0, r.y0, r.width(), r.height());
}

int AtspiBridge::position(sd_bus_message* m, void* userdata, sd_bus_error*) {
    const AtspiBridge& b = self(userdata);
    uint32_t coord = 0;
    if (int r = sd_bus_message_read(m, "u", &coord); r < 0) return r;
    const Object* o = b.find(m);
    if (!o) return -ENOENT;
    const Rect r = b.extents_in(*o, coord);
    return sd_bus_reply_method_return(m, "ii", r.x0, r.y0);
}

int AtspiBridge::size(sd_bus_message* m, void* userdata, sd_bus_error*) {
    const Object* o = self(userdata).find(m);
    if (!o) return -ENOENT;
    return sd_bus_reply_method_return(m, "ii", o->extents.width(), o->extents.height());
}

int AtspiBridge::layer(sd_bus_message* m, void* userdata, sd_bus_error*) {
    const Object* o = self(userdata).find(m);
    if (!o) return -ENOENT;
    return sd_bus_reply_method_return(m, "u", o->parent == 0 ? 7u : 3u);  // ATSPI_LAYER_WINDOW, _WIDGET
}

int AtspiBridge::mdi_z_order(sd_bus_message* m, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "n", int16_t(-1));
}

int AtspiBridge::grab_focus(sd_bus_message* m, void* userdata, sd_bus_error*) {
    AtspiBridge& b = self(userdata);
    const Object* o = b.find(m);
    if (!o) return -ENOENT;
    const bool can = (o->states & kFocusable) && (o->states & kEnabled) && (o->states & kShowing);
    if (can) b.m_channel.request({Request::Kind::Focus, o->id});
    return sd_bus_reply_method_return(m, "b", can ? 1 : 0);
}

int AtspiBridge::alpha(sd_bus_message* m, void*, sd_bus_error*) { return sd_bus_reply_method_return(m, "d", 1.0); }

// Moving, sizing and scrolling are the user's and the program's, not an assistive technology's.
int AtspiBridge::refuse(sd_bus_message* m, void*, sd_bus_error*) { return sd_bus_reply_method_return(m, "b", 0); }

// ---- Action ---------------------------------------------------------------------------------

int AtspiBridge::get_n_actions(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                               sd_bus_error*) {
    return sd_bus_message_append(reply, "i", 1);  // only push buttons have the interface
}

int AtspiBridge::action_name(sd_bus_message* m, void*, sd_bus_error*) {
    int32_t i = 0;
    if (int r = sd_bus_message_read(m, "i", &i); r < 0) return r;
    return sd_bus_reply_method_return(m, "s", i == 0 ? "click" : "");
}

int AtspiBridge::action_description(sd_bus_message* m, void*, sd_bus_error*) {
    int32_t i = 0;
    if (int r = sd_bus_message_read(m, "i", &i); r < 0) return r;
    return sd_bus_reply_method_return(m, "s", i == 0 ? "Presses the button" : "");
}

int AtspiBridge::action_key_binding(sd_bus_message* m, void*, sd_bus_error*) {
    int32_t i = 0;
    if (int r = sd_bus_message_read(m, "i", &i); r < 0) return r;
    return sd_bus_reply_method_return(m, "s", i == 0 ? "space" : "");
}

int AtspiBridge::actions(sd_bus_message* m, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "a(sss)", 1, "click", "Presses the button", "space");
}

int AtspiBridge::do_action(sd_bus_message* m, void* userdata, sd_bus_error*) {
    AtspiBridge& b = self(userdata);
    int32_t i = 0;
    if (int r = sd_bus_message_read(m, "i", &i); r < 0) return r;
    const Object* o = b.find(m);
    if (!o) return -ENOENT;
    // A disabled button does nothing, as the space bar does nothing there.
    const bool can = i == 0 && o->click && (o->states & kEnabled) && (o->states & kShowing);
    if (can) b.m_channel.request({Request::Kind::Click, o->id});
    return sd_bus_reply_method_return(m, "b", can ? 1 : 0);
}

// ---- Text -----------------------------------------------------------------------------------

int AtspiBridge::get_character_count(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply,
                                     void* userdata, sd_bus_error*) {
    const AtspiBridge& b = self(userdata);
    uint32_t id = 0;
    if (!b.object_of(path, id) || id == 0) return -ENOENT;
    return sd_bus_message_append(reply, "i", int32_t(characters(b.m_tree->find(id)->text).size()));
}

int AtspiBridge::get_caret_offset(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                                  sd_bus_error*) {
    return sd_bus_message_append(reply, "i", int32_t(-1));  // no caret: the text is read-only
}

// start..end of the text's characters, end -1 the end, both clamped.
std::string slice(const std::string& text, int32_t start, int32_t end) {
    const std::u32string c = characters(text);
    const int32_t n = int32_t(c.size());
    if (end < 0 || end > n) end = n;
    start = std::clamp(start, 0, n);
    if (end < start) end = start;
    return from_characters(c.substr(size_t(start), size_t(end - start)));
}

int AtspiBridge::text(sd_bus_message* m, void* userdata, sd_bus_error*) {
    int32_t start = 0, end = -1;
    if (int r = sd_bus_message_read(m, "ii", &start, &end); r < 0) return r;
    const Object* o = self(userdata).find(m);
    if (!o) return -ENOENT;
    return sd_bus_reply_method_return(m, "s", slice(o->text, start, end).c_str());
}

int AtspiBridge::character_at_offset(sd_bus_message* m, void* userdata, sd_bus_error*) {
    int32_t offset = 0;
    if (int r = sd_bus_message_read(m, "i", &offset); r < 0) return r;
    const Object* o = self(userdata).find(m);
    if (!o) return -ENOENT;
    const std::u32string c = characters(o->text);
    return sd_bus_reply_method_return(m, "i", offset >= 0 && size_t(offset) < c.size() ? int32_t(c[size_t(offset)]) : 0);
}

// The text is one line: a character at the offset for the character boundary, the whole line
// for every other.
int AtspiBridge::text_at_offset(sd_bus_message* m, void* userdata, sd_bus_error*) {
    int32_t offset = 0;
    uint32_t boundary = 0;
    if (int r = sd_bus_message_read(m, "iu", &offset, &boundary); r < 0) return r;
    const Object* o = self(userdata).find(m);
    if (!o) return -ENOENT;
    const int32_t n = int32_t(characters(o->text).size());
    if (offset < 0 || offset > n) return sd_bus_reply_method_return(m, "sii", "", 0, 0);
    if (boundary == 0) {
        const int32_t end = std::min(offset + 1, n);
        return sd_bus_reply_method_return(m, "sii", slice(o->text, offset, end).c_str(), offset, end);
    }
    return sd_bus_reply_method_return(m, "sii", slice(o->text, 0, n).c_str(), 0, n);
}

int AtspiBridge::text_beside_offset(sd_bus_message* m, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "sii", "", 0, 0);
}

int AtspiBridge::n_selections(sd_bus_message* m, void*, sd_bus_error*) { return sd_bus_reply_method_return(m, "i", 0); }

int AtspiBridge::text_attributes(sd_bus_message* m, void* userdata, sd_bus_error*) {
    const Object* o = self(userdata).find(m);
    if (!o) return -ENOENT;
    return sd_bus_reply_method_return(m, "a{ss}ii", 0, 0, int32_t(characters(o->text).size()));
}

int AtspiBridge::default_attributes(sd_bus_message* m, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "a{ss}", 0);
}

int AtspiBridge::character_extents(sd_bus_message* m, void* userdata, sd_bus_error*) {
    int32_t offset = 0;
    uint32_t coord = 0;
    if (int r = sd_bus_message_read(m, "iu", &offset, &coord); r < 0) return r;
    const Object* o = self(userdata).find(m);
    if (!o) return -ENOENT;
    // Where the glyphs lie is the control's to know; the whole text's box stands for each.
    const Rect r = self(userdata).extents_in(*o, coord);
    return sd_bus_reply_method_return(m, "iiii", r.x0, r.y0, r.width(), r.height());
}

// ---- Application ----------------------------------------------------------------------------

int AtspiBridge::get_toolkit_name(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                                  sd_bus_error*) {
    return sd_bus_message_append(reply, "s", "pm");
}

int AtspiBridge::get_version(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                             sd_bus_error*) {
    return sd_bus_message_append(reply, "s", "1");
}

int AtspiBridge::get_atspi_version(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                                   sd_bus_error*) {
    return sd_bus_message_append(reply, "s", "2.1");
}

int AtspiBridge::get_id(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                        sd_bus_error*) {
    return sd_bus_message_append(reply, "i", self(userdata).m_app_id);
}

int AtspiBridge::set_id(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void* userdata,
                        sd_bus_error*) {
    return sd_bus_message_read(value, "i", &self(userdata).m_app_id);
}

int AtspiBridge::app_locale(sd_bus_message* m, void*, sd_bus_error*) {
    uint32_t lctype = 0;
    if (int r = sd_bus_message_read(m, "u", &lctype); r < 0) return r;
    return sd_bus_reply_method_return(m, "s", "C");
}

// Everything goes through the accessibility bus; no connection of our own is offered.
int AtspiBridge::bus_address(sd_bus_message* m, void*, sd_bus_error*) { return sd_bus_reply_method_return(m, "s", ""); }

int AtspiBridge::cache_items(sd_bus_message* m, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "a((so)(so)(so)iiassusau)", 0);
}

// ---- the vtables ---------------------------------------------------------------------------

bool AtspiBridge::add_objects() {
    static const sd_bus_vtable accessible[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_PROPERTY("Name", "s", get_name, 0, 0),
        SD_BUS_PROPERTY("Description", "s", get_description, 0, 0),
        SD_BUS_PROPERTY("Parent", "(so)", get_parent, 0, 0),
        SD_BUS_PROPERTY("ChildCount", "i", get_child_count, 0, 0),
        SD_BUS_PROPERTY("Locale", "s", get_locale, 0, 0),
        SD_BUS_PROPERTY("AccessibleId", "s", get_accessible_id, 0, 0),
        SD_BUS_PROPERTY("HelpText", "s", get_empty_string, 0, 0),
        SD_BUS_METHOD("GetChildAtIndex", "i", "(so)", child_at_index, 0),
        SD_BUS_METHOD("GetChildren", "", "a(so)", get_children, 0),
        SD_BUS_METHOD("GetIndexInParent", "", "i", index_in_parent, 0),
        SD_BUS_METHOD("GetRelationSet", "", "a(ua(so))", relation_set, 0),
        SD_BUS_METHOD("GetRole", "", "u", role, 0),
        SD_BUS_METHOD("GetRoleName", "", "s", role_name, 0),
        SD_BUS_METHOD("GetLocalizedRoleName", "", "s", role_name, 0),
        SD_BUS_METHOD("GetState", "", "au", state, 0),
        SD_BUS_METHOD("GetAttributes", "", "a{ss}", attributes, 0),
        SD_BUS_METHOD("GetApplication", "", "(so)", application, 0),
        SD_BUS_METHOD("GetInterfaces", "", "as", interfaces, 0),
        SD_BUS_VTABLE_END,
    };
    static const sd_bus_vtable component[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Contains", "iiu", "b", contains, 0),
        SD_BUS_METHOD("GetAccessibleAtPoint", "iiu", "(so)", accessible_at_point, 0),
        SD_BUS_METHOD("GetExtents", "u", "(iiii)", extents, 0),
        SD_BUS_METHOD("GetPosition", "u", "ii", position, 0),
        SD_BUS_METHOD("GetSize", "", "ii", size, 0),
        SD_BUS_METHOD("GetLayer", "", "u", layer, 0),
        SD_BUS_METHOD("GetMDIZOrder", "", "n", mdi_z_order, 0),
        SD_BUS_METHOD("GrabFocus", "", "b", grab_focus, 0),
        SD_BUS_METHOD("GetAlpha", "", "d", alpha, 0),
        SD_BUS_METHOD("SetExtents", "iiiiu", "b", refuse, 0),
        SD_BUS_METHOD("SetPosition", "iiu", "b", refuse, 0),
        SD_BUS_METHOD("SetSize", "ii", "b", refuse, 0),
        SD_BUS_METHOD("ScrollTo", "u", "b", refuse, 0),
        SD_BUS_METHOD("ScrollToPoint", "uii", "b", refuse, 0),
        SD_BUS_VTABLE_END,
    };
    static const sd_bus_vtable action[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_PROPERTY("NActions", "i", get_n_actions, 0, 0),
        SD_BUS_METHOD("GetDescription", "i", "s", action_description, 0),
        SD_BUS_METHOD("GetName", "i", "s", action_name, 0),
        SD_BUS_METHOD("GetLocalizedName", "i", "s", action_name, 0),
        SD_BUS_METHOD("GetKeyBinding", "i", "s", action_key_binding, 0),
        SD_BUS_METHOD("GetActions", "", "a(sss)", actions, 0),
        SD_BUS_METHOD("DoAction", "i", "b", do_action, 0),
        SD_BUS_VTABLE_END,
    };
    static const sd_bus_vtable text_vtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_PROPERTY("CharacterCount", "i", get_character_count, 0, 0),
        SD_BUS_PROPERTY("CaretOffset", "i", get_caret_offset, 0, 0),
        SD_BUS_METHOD("GetText", "ii", "s", text, 0),
        SD_BUS_METHOD("GetCharacterAtOffset", "i", "i", character_at_offset, 0),
        SD_BUS_METHOD("GetTextAtOffset", "iu", "sii", text_at_offset, 0),
        SD_BUS_METHOD("GetStringAtOffset", "iu", "sii", text_at_offset, 0),
        SD_BUS_METHOD("GetTextBeforeOffset", "iu", "sii", text_beside_offset, 0),
        SD_BUS_METHOD("GetTextAfterOffset", "iu", "sii", text_beside_offset, 0),
        SD_BUS_METHOD("GetNSelections", "", "i", n_selections, 0),
        SD_BUS_METHOD("SetCaretOffset", "i", "b", refuse, 0),
        SD_BUS_METHOD("GetAttributes", "i", "a{ss}ii", text_attributes, 0),
        SD_BUS_METHOD("GetAttributeRun", "ib", "a{ss}ii", text_attributes, 0),
        SD_BUS_METHOD("GetDefaultAttributes", "", "a{ss}", default_attributes, 0),
        SD_BUS_METHOD("GetDefaultAttributeSet", "", "a{ss}", default_attributes, 0),
        SD_BUS_METHOD("GetCharacterExtents", "iu", "iiii", character_extents, 0),
        SD_BUS_VTABLE_END,
    };
    static const sd_bus_vtable app[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_PROPERTY("ToolkitName", "s", get_toolkit_name, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_PROPERTY("Version", "s", get_version, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_PROPERTY("AtspiVersion", "s", get_atspi_version, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_WRITABLE_PROPERTY("Id", "i", get_id, set_id, 0, 0),
        SD_BUS_METHOD("GetLocale", "u", "s", app_locale, 0),
        SD_BUS_METHOD("GetApplicationBusAddress", "", "s", bus_address, 0),
        SD_BUS_VTABLE_END,
    };
    static const sd_bus_vtable cache[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("GetItems", "", "a((so)(so)(so)iiassusau)", cache_items, 0),
        SD_BUS_VTABLE_END,
    };
    sd_bus* b = m_bus.get();
    return sd_bus_add_fallback_vtable(b, nullptr, kPrefix, "org.a11y.atspi.Accessible", accessible, find_accessible,
                                      this) >= 0 &&
           sd_bus_add_fallback_vtable(b, nullptr, kPrefix, "org.a11y.atspi.Component", component, find_component,
                                      this) >= 0 &&
           sd_bus_add_fallback_vtable(b, nullptr, kPrefix, "org.a11y.atspi.Action", action, find_action, this) >= 0 &&
           sd_bus_add_fallback_vtable(b, nullptr, kPrefix, "org.a11y.atspi.Text", text_vtable, find_text, this) >= 0 &&
           sd_bus_add_fallback_vtable(b, nullptr, kPrefix, "org.a11y.atspi.Application", app, find_application,
                                      this) >= 0 &&
           sd_bus_add_object_vtable(b, nullptr, "/org/a11y/atspi/cache", "org.a11y.atspi.Cache", cache, this) >= 0;
}

// ---- events ---------------------------------------------------------------------------------

void AtspiBridge::signal(uint32_t id, const char* interface, const char* member, const char* detail, int32_t d1,
                         int32_t d2, const char* vtype, ...) {
    sd_bus_message* m = nullptr;
    if (sd_bus_message_new_signal(m_bus.get(), &m, path_of(id).c_str(), interface, member) < 0) return;
    va_list ap;
    va_start(ap, vtype);
    int r = sd_bus_message_append(m, "sii", detail, d1, d2);
    if (r >= 0) r = sd_bus_message_open_container(m, 'v', vtype);
    if (r >= 0) r = sd_bus_message_appendv(m, vtype, ap);
    if (r >= 0) r = sd_bus_message_close_container(m);
    if (r >= 0) r = sd_bus_message_append(m, "a{sv}", 0);
    va_end(ap);
    if (r >= 0) sd_bus_send(m_bus.get(), m, nullptr);
    sd_bus_message_unref(m);
}

void AtspiBridge::emit(const Event& e, const Tree& before) {
    using K = Event::Kind;
    const Object* o = m_tree->find(e.object);
    switch (e.kind) {
    case K::ChildAdded:
    case K::ChildRemoved:
        signal(e.object, kEventObject, "ChildrenChanged", e.kind == K::ChildAdded ? "add" : "remove", e.index, 0,
               "(so)", m_unique.c_str(), path_of(e.child).c_str());
        break;
    case K::WindowCreated: signal(e.object, kEventWindow, "Create", "", 0, 0, "s", ""); break;
    case K::WindowDestroyed: signal(e.object, kEventWindow, "Destroy", "", 0, 0, "s", ""); break;
    case K::WindowActivated: signal(e.object, kEventWindow, "Activate", "", 0, 0, "s", ""); break;
    case K::WindowDeactivated: signal(e.object, kEventWindow, "Deactivate", "", 0, 0, "s", ""); break;
    case K::Focus: signal(e.object, kEventFocus, "Focus", "", 0, 0, "i", 0); break;
    case K::StateChanged: {
        const std::string name(state_name(e.state));
        signal(e.object, kEventObject, "StateChanged", name.c_str(), e.on ? 1 : 0, 0, "i", 0);
        break;
    }
    case K::NameChanged:
        if (o) signal(e.object, kEventObject, "PropertyChange", "accessible-name", 0, 0, "s", utf8(o->name).c_str());
        break;
    case K::DescriptionChanged:
        if (o)
            signal(e.object, kEventObject, "PropertyChange", "accessible-description", 0, 0, "s",
                   utf8(o->description).c_str());
        break;
    case K::TextChanged:
        if (o) {
            const Object* old = before.find(e.object);
            const std::string was = old ? utf8(old->text) : std::string();
            const std::string now = utf8(o->text);
            signal(e.object, kEventObject, "TextChanged", "delete", 0, int32_t(characters(was).size()), "s",
                   was.c_str());
            signal(e.object, kEventObject, "TextChanged", "insert", 0, int32_t(characters(now).size()), "s",
                   now.c_str());
        }
        break;
    case K::BoundsChanged:
        if (o)
            signal(e.object, kEventObject, "BoundsChanged", "", 0, 0, "(iiii)", o->extents.x0, o->extents.y0,
                   o->extents.width(), o->extents.height());
        break;
    }
}

void AtspiBridge::take_tree() {
    std::shared_ptr<const Tree> next = m_channel.take_tree();
    if (!next) return;
    std::shared_ptr<const Tree> before = std::move(m_tree);
    m_tree = std::move(next);
    // Sent after the swap: a client that asks about an object on hearing of it finds it.
    for (const Event& e : changes(*before, *m_tree)) emit(e, *before);
}

void AtspiBridge::run(const std::string& atspi_address) {
    const bool started = !atspi_address.empty() ? open_a11y_bus(atspi_address.c_str()) : ask_for_address();
    if (!started) return;
    while (!m_channel.stopping() && !m_failed) {
        sd_bus* b = m_bus ? m_bus.get() : m_session.get();
        if (m_bus && m_session) m_session.reset();  // the address is known: the session bus has done its part
        int r;
        while ((r = sd_bus_process(b, nullptr)) > 0) {
        }
        if (r < 0 || m_failed) break;  // the bus went away
        if (m_bus && b != m_bus.get()) continue;  // the address came: on to the accessibility bus
        if (m_channel.listening()) take_tree();
        pollfd fds[2] = {{sd_bus_get_fd(b), short(sd_bus_get_events(b)), 0}, {m_channel.notify_fd(), POLLIN, 0}};
        uint64_t until = 0;
        int timeout = -1;
        if (sd_bus_get_timeout(b, &until) >= 0 && until != UINT64_MAX) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            const uint64_t now_us = uint64_t(now.tv_sec) * 1000000u + uint64_t(now.tv_nsec) / 1000u;
            timeout = until <= now_us ? 0 : int(std::min<uint64_t>((until - now_us + 999) / 1000, 60000));
        }
        if (::poll(fds, 2, timeout) < 0 && errno != EINTR) break;
        if (fds[1].revents & POLLIN) m_channel.clear_notify();
    }
    m_channel.set_listening(false);
}

}  // namespace
}  // namespace pm::a11y

// The module's one entry point, found by name (a11y/bridge.cpp): runs the bridge on the calling
// thread until the channel says stop or no accessibility bus can be had; atspi_address is the
// accessibility bus the environment named ("" for none: the session bus says where it is).
extern "C" __attribute__((visibility("default"))) void pm_run_atspi_bridge(pm::a11y::Channel* channel,
                                                                            const char* atspi_address) {
    pm::a11y::AtspiBridge(*channel).run(atspi_address ? atspi_address : "");
}
