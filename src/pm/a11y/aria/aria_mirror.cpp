// The page's bridge: the accessible tree mirrored as a document the browser's screen readers
// read (aria_mirror.js), kept in step with each snapshot. It runs on the page's one thread: the
// window system hands it each tree as it publishes it (Channel::set_sink), and it hands the
// page the tree as JSON, which aria_mirror.js turns into elements with ARIA roles. Activating a
// mirrored button comes back through the canvas host's queue as a click request
// (HostClient::click_accessible), so it is carried out when the program fetches it.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "pm/a11y/bridge.h"

extern "C" {
// aria_mirror.js
void pm_aria_update(const char* json);
}

namespace pm::a11y {

namespace {

void append_json_string(std::string& out, const std::string& s) {
    out += '"';
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else if (c < 0x80) {
            out += char(c);
        } else {
            // Window texts are Latin-1 (the window system's fonts show 0xA0 to 0xFF).
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    out += '"';
}

// {"top":[ids],"objects":[{"id","role","name","description","text","hasText","click","states",
// "x","y","w","h","children":[ids]}]}; roles and states by name (tree.h).
std::string to_json(const Tree& tree) {
    std::string out = "{\"top\":[";
    for (size_t i = 0; i < tree.top_level().size(); ++i) {
        if (i) out += ',';
        out += std::to_string(tree.top_level()[i]);
    }
    out += "],\"objects\":[";
    bool first = true;
    for (const Object& o : tree.objects()) {
        if (!first) out += ',';
        first = false;
        out += "{\"id\":" + std::to_string(o.id) + ",\"role\":";
        append_json_string(out, std::string(role_name(o.role)));
        out += ",\"name\":";
        append_json_string(out, o.name);
        out += ",\"description\":";
        append_json_string(out, o.description);
        out += ",\"hasText\":";
        out += o.has_text ? "true" : "false";
        out += ",\"text\":";
        append_json_string(out, o.text);
        out += ",\"click\":";
        out += o.click ? "true" : "false";
        out += ",\"states\":[";
        bool first_state = true;
        for (int i = 0; i < kStateCount; ++i) {
            if (!(o.states & (1u << i))) continue;
            if (!first_state) out += ',';
            first_state = false;
            append_json_string(out, std::string(state_name(1u << i)));
        }
        out += "],\"x\":" + std::to_string(o.extents.x0) + ",\"y\":" + std::to_string(o.extents.y0) +
               ",\"w\":" + std::to_string(o.extents.width()) + ",\"h\":" + std::to_string(o.extents.height()) +
               ",\"children\":[";
        for (size_t i = 0; i < o.children.size(); ++i) {
            if (i) out += ',';
            out += std::to_string(o.children[i]);
        }
        out += "]}";
    }
    out += "]}";
    return out;
}

}  // namespace

std::unique_ptr<Bridge> Bridge::start_aria() {
    auto bridge = std::make_unique<Bridge>(nullptr, nullptr);
    bridge->channel().set_sink([](std::shared_ptr<const Tree> tree) {
        if (tree) pm_aria_update(to_json(*tree).c_str());
    });
    bridge->channel().set_listening(true);
    return bridge;
}

}  // namespace pm::a11y
