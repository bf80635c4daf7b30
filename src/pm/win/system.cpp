// The System: creation and destruction of one world, its handle tables, system colours and
// values, and WinTerminate / the message queue calls. WinInitialize is the composition root's
// (src/pm/init.cpp): it picks the host and the window system's own classes.
#include "pm/win/system.h"

#include <atomic>
#include <cstdio>

#include "pm/gpi/font.h"
#include "pm/gpi/pointer.h"
#include "pm/gpi/ps.h"
#include "pm/win/internal.h"

namespace pm {

namespace {

// Holds one world per thread from start to end: initialize_with_host builds it with System::create
// and parks it here, and the Win calls below reach it through sys_for_call and check the caller's
// handle before acting. This pointer owns the world, while detail::t_current only points at the
// one in use, so create and ~System can switch the latter for a while and put it back. Inside the
// world, windows, presentation spaces and pointers live in handle tables, and code that may run a
// window procedure looks its handles up again afterwards.
thread_local std::unique_ptr<System> t_owned;

// Each world starts its handle generations somewhere new, so that a handle kept from an earlier
// world is not valid in a later one.
uint32_t next_generation_base() {
    // Atomic because worlds may be made on several threads at once. The result lies in 1..4000, so
    // it is nonzero and fits the 12 bits that the anchor and queue handles give it. Successive
    // worlds get 1, 98, 195 and so on; 97 shares no factor with 4000, so a base comes back only
    // after 4000 worlds.
    static std::atomic<uint32_t> counter{0};
    return 1 + (counter.fetch_add(1) * 97) % 4000;
}

struct SysColorDefault {
    LONG index;
    LONG rgb;
};

// The classic look: pale grey faces, white highlights, dark grey shadows.
constexpr SysColorDefault kSysColorDefaults[] = {
    {SYSCLR_SHADOWHILITEBGND, 0x808080}, {SYSCLR_SHADOWHILITEFGND, 0xFFFFFF},
    {SYSCLR_SHADOWTEXT, 0x808080},       {SYSCLR_ENTRYFIELD, 0xFFFFCC},
    {SYSCLR_MENUDISABLEDTEXT, 0x808080}, {SYSCLR_MENUHILITE, 0xFFFFFF},
    {SYSCLR_MENUHILITEBGND, 0x000080},   {SYSCLR_PAGEBACKGROUND, 0xFFFFFF},
    {SYSCLR_FIELDBACKGROUND, 0xCCCCCC},  {SYSCLR_BUTTONLIGHT, 0xFFFFFF},
    {SYSCLR_BUTTONMIDDLE, 0xCCCCCC},     {SYSCLR_BUTTONDARK, 0x808080},
    {SYSCLR_BUTTONDEFAULT, 0x000000},    {SYSCLR_TITLEBOTTOM, 0x808080},
    {SYSCLR_SHADOW, 0x808080},           {SYSCLR_ICONTEXT, 0xFFFFFF},
    {SYSCLR_DIALOGBACKGROUND, 0xCCCCCC}, {SYSCLR_HILITEFOREGROUND, 0xFFFFFF},
    {SYSCLR_HILITEBACKGROUND, 0x000080}, {SYSCLR_INACTIVETITLETEXTBGND, 0xCCCCCC},
    {SYSCLR_ACTIVETITLETEXTBGND, 0x000080}, {SYSCLR_INACTIVETITLETEXT, 0x404040},
    {SYSCLR_ACTIVETITLETEXT, 0xFFFFFF},  {SYSCLR_OUTPUTTEXT, 0x000000},
    {SYSCLR_WINDOWSTATICTEXT, 0x000080}, {SYSCLR_SCROLLBAR, 0xCCCCCC},
    {SYSCLR_BACKGROUND, 0x4F7A9E},       {SYSCLR_ACTIVETITLE, 0x000080},
    {SYSCLR_INACTIVETITLE, 0xA0A0A0},    {SYSCLR_MENU, 0xCCCCCC},
    {SYSCLR_WINDOW, 0xFFFFFF},           {SYSCLR_WINDOWFRAME, 0x000000},
    {SYSCLR_MENUTEXT, 0x000000},         {SYSCLR_WINDOWTEXT, 0x000000},
    {SYSCLR_TITLETEXT, 0xFFFFFF},        {SYSCLR_ACTIVEBORDER, 0xCCCCCC},
    {SYSCLR_INACTIVEBORDER, 0xCCCCCC},   {SYSCLR_APPWORKSPACE, 0xCCCCCC},
    {SYSCLR_HELPBACKGROUND, 0xFFFFFF},   {SYSCLR_HELPTEXT, 0x000080},
    {SYSCLR_HELPHILITE, 0x008080},
};

// Handed to each new presentation space as its colour callback. It asks the current world at the
// time of the call, so a colour changed later is picked up without touching the space. An index
// out of range gives nullopt, which the 0 from sys_color could not tell apart from black.
std::optional<uint32_t> system_color_lookup(LONG index) {
    System* sys = System::current();
    if (!sys || index < SYSCLR_FIRST || index > SYSCLR_LAST) return std::nullopt;
    return uint32_t(sys->sys_color(index)) & 0xFFFFFF;
}

}  // namespace

void System::set_current(System* sys) { detail::t_current = sys; }

std::unique_ptr<System> System::create(std::unique_ptr<Host> host, std::string& error,
                                       ClassRegistrar register_classes, const gpi::FaceEnvironment& faces) {
    std::unique_ptr<System> sys(new System());
    // The world is made with itself current, as every window-manager walk expects.
    struct Current {
        System* previous = detail::t_current;
        explicit Current(System* s) { detail::t_current = s; }
        ~Current() { detail::t_current = previous; }
    } current(sys.get());
    const uint32_t gen = next_generation_base();
    sys->m_windows = HandleTable<Window, HandleKind::Window>(gen);
    sys->m_ps = HandleTable<PsRecord, HandleKind::PresentationSpace>(gen);
    sys->m_pointers = HandleTable<gpi::Pointer, HandleKind::Pointer>(gen);
    sys->m_thread = std::this_thread::get_id();
    sys->m_host = std::move(host);
    sys->m_scale = std::clamp(sys->m_host->scale(), 1, kMaxDeviceScale);
    sys->m_hab = (uint32_t(HandleKind::Anchor) << 28) | (gen << 16) | 1;

    sys->m_fonts = gpi::FontCache::create(sys->m_scale, error, faces);
    if (!sys->m_fonts) return nullptr;

    for (const SysColorDefault& c : kSysColorDefaults) sys->set_sys_color(c.index, c.rgb);

    const int32_t w = std::clamp(sys->m_host->width(), 1, kMaxSurfaceExtent);
    const int32_t h = std::clamp(sys->m_host->height(), 1, kMaxSurfaceExtent);
    const LONG s = sys->m_scale;
    const std::pair<LONG, LONG> values[] = {
        {SV_SWAPBUTTON, 0},          {SV_DBLCLKTIME, 500},         {SV_CXDBLCLK, 4 * s},
        {SV_CYDBLCLK, 4 * s},        {SV_CXSIZEBORDER, 4 * s},     {SV_CYSIZEBORDER, 4 * s},
        {SV_ALARM, 1},               {SV_CURSORRATE, 500},         {SV_FIRSTSCROLLRATE, 400},
        {SV_SCROLLRATE, 50},         {SV_CXSCREEN, w},             {SV_CYSCREEN, h},
        {SV_CXVSCROLL, 16 * s},      {SV_CYHSCROLL, 16 * s},       {SV_CXBORDER, s},
        {SV_CYBORDER, s},            {SV_CXDLGFRAME, 3 * s},       {SV_CYDLGFRAME, 3 * s},
        {SV_CYTITLEBAR, 20 * s},     {SV_CXMINMAXBUTTON, 20 * s},  {SV_CYMINMAXBUTTON, 20 * s},
        {SV_CYMENU, 20 * s},         {SV_CXFULLSCREEN, w},         {SV_CYFULLSCREEN, h - 20 * s},
        {SV_CXICON, 32 * s},         {SV_CYICON, 32 * s},          {SV_CXPOINTER, 32 * s},
        {SV_CYPOINTER, 32 * s},      {SV_CMOUSEBUTTONS, 3},        {SV_MOUSEPRESENT, 1},
        {SV_CXMINTRACK, 120 * s},    {SV_CYMINTRACK, 40 * s},      {SV_CXMAXTRACK, kMaxWindowExtent},
        {SV_CYMAXTRACK, kMaxWindowExtent}, {SV_CYWINDOWLIST, 24 * s}, {SV_DEVICESCALE, s},
    };
    for (auto [index, value] : values) sys->set_sys_value(index, value);

    if (register_classes) register_classes(*sys);

    auto make_root = [&](Rect r, ULONG style) -> Window* {
        auto win = std::make_unique<Window>();
        win->cls = sys->find_class(ClassProperty::Desktop);
        win->proc = win->cls ? win->cls->proc : WinDefWindowProc;
        win->rect = r;
        win->style = style;
        win->created = true;
        Window* raw = win.get();
        raw->hwnd = sys->add_window(std::move(win));
        return raw;
    };
    sys->m_desktop = make_root({0, 0, w, h}, WS_VISIBLE);
    // In windows mode the user's own desktop shows between the windows: ours is never drawn and
    // keeps no pixels.
    sys->m_desktop->surface = sys->windows_mode() ? std::make_unique<Surface>() : std::make_unique<Surface>(w, h);
    sys->m_object = make_root({0, 0, 0, 0}, 0);
    sys->m_object->proc = WinDefWindowProc;
    sys->m_compositor.resize(w, h);
    invalidate(*sys, sys->m_desktop, nullptr, false);
    return sys;
}

// Makes this world current while it is torn down, because the window procedures that get
// WM_DESTROY may call back into the API and must find the world they belong to.
System::~System() {
    System* previous = detail::t_current;
    detail::t_current = this;
    // Destroy every window the program left, with WM_DESTROY, so that each releases what it
    // holds; then the tables free presentation spaces and pointers.
    for (Window* root : {m_desktop, m_object}) {
        if (!root) continue;
        // Starts again from the first child each round, since destroying one window can run
        // program code that changes the list.
        while (!root->children.empty()) {
            Window* w = root->children.front();
            // Kept because w may be freed by destroy_window; only the handle can be asked about
            // afterwards. If the same window is still in front, it is discarded, without which
            // this loop would never end.
            const HWND h = w->hwnd;
            destroy_window(*this, w);
            // A window that would not go (its destruction already under way) goes unasked.
            if (Window* still = window(h); still && !root->children.empty() && root->children.front() == still)
                discard_window(*this, still);
        }
    }
    // When this world was itself the current one, the pointer is cleared rather than left aimed at
    // freed memory.
    detail::t_current = previous == this ? nullptr : previous;
}

// The handle repeats the anchor's generation bits with the queue kind. A second call while a queue
// exists fails; after destroy_queue a new call succeeds and yields the same handle value.
HMQ System::create_queue() {
    if (m_hmq) return NULLHANDLE;  // one queue per thread
    m_hmq = (uint32_t(HandleKind::Queue) << 28) | (m_hab & 0x0FFF0000) | 1;
    return m_hmq;
}

bool System::destroy_queue(HMQ hmq) {
    if (!hmq || hmq != m_hmq) return false;
    m_hmq = NULLHANDLE;
    m_queue.clear_posted();
    return true;
}

// The two constant handles are answered before the table is asked, so callers can pass
// HWND_DESKTOP or HWND_OBJECT wherever a real handle fits. Callers test the result for null.
Window* System::window(HWND hwnd) const {
    if (hwnd == HWND_DESKTOP) return m_desktop;
    if (hwnd == HWND_OBJECT) return m_object;
    return m_windows.get(hwnd);
}

HWND System::add_window(std::unique_ptr<Window> w) {
    Window* raw = w.get();
    HWND hwnd = m_windows.add(std::move(w));
    // Written only when the table gave a handle, because ownership has already passed on with the
    // move.
    if (hwnd) raw->hwnd = hwnd;
    return hwnd;
}

std::unique_ptr<Window> System::remove_window(HWND hwnd) { return m_windows.remove(hwnd); }

// Names match exactly, case included. The result stays valid as more classes are added, since the
// vector holds pointers to the classes and not the classes themselves.
const WindowClass* System::find_class(std::string_view name) const {
    for (const auto& c : m_classes)
        if (c->name == name) return c.get();
    return nullptr;
}

const WindowClass* System::find_class(ClassProperty p) const {
    const WindowClass* found = nullptr;
    for (const auto& c : m_classes)
        if (has(c->properties.is, p)) found = c.get();
    return found;
}

bool System::register_class(std::string_view name, PFNWP proc, ULONG style, ULONG cb_words,
                            ClassProperties properties) {
    if (name.empty() || !proc || cb_words > 1024) return false;
    // Registering a class again replaces what it was registered with, for new windows.
    WindowClass* c = nullptr;
    for (auto& known : m_classes)
        if (known->name == name) c = known.get();
    if (!c) {
        c = m_classes.emplace_back(std::make_unique<WindowClass>()).get();
        c->name = std::string(name);
    }
    c->proc = proc;
    c->style = style;
    c->window_words = cb_words;
    c->properties = properties;
    return true;
}

bool register_window_class(System& sys, std::string_view name, PFNWP proc, ULONG style, ULONG cb_words,
                           ClassProperties properties) {
    return sys.register_class(name, proc, style, cb_words, properties);
}

HWND System::ps_window(HPS hps) const {
    PsRecord* r = m_ps.get(hps);
    return r ? r->hwnd : NULLHANDLE;
}

// Reuses a spare record where there is one, else builds one. The colour callback is set only on a
// new space and is kept through reopen.
HPS System::open_ps(Surface* surface, Point origin, Region clip, const gpi::Font* font, HWND owner, bool paint) {
    std::unique_ptr<PsRecord> rec;
    if (!m_spare_ps.empty()) {
        rec = std::move(m_spare_ps.back());
        m_spare_ps.pop_back();
        rec->ps->reopen(surface, origin, std::move(clip), font);
    } else {
        rec = std::make_unique<PsRecord>();
        rec->ps = std::make_unique<gpi::PresentationSpace>(surface, origin, std::move(clip), font);
        rec->ps->set_system_colors(system_color_lookup);
    }
    // Set on both paths: a reused record still carries the owner and paint flag of its last use.
    rec->hwnd = owner;
    rec->paint = paint;
    return m_ps.add(std::move(rec));
}

// A closed presentation space is kept for the next paint, a few of them at most: paints come one
// at a time, and a window that holds several open is rare.
void System::recycle_ps(std::unique_ptr<PsRecord> rec) {
    constexpr size_t kMaxSparePs = 4;
    // With four already kept, the record is simply freed when the parameter goes out of scope.
    if (rec && m_spare_ps.size() < kMaxSparePs) m_spare_ps.push_back(std::move(rec));
}

// The handle dies first, then the damage is recorded, then the record is recycled; the clip must
// be read before the record is given up. An owner window that is already gone is passed over.
bool System::remove_ps(HPS hps) {
    std::unique_ptr<PsRecord> rec = m_ps.remove(hps);
    if (!rec) return false;
    // Whatever the PS drew shows at the next present.
    if (Window* w = window(rec->hwnd)) damage_surface_region(*this, w, rec->ps->clip());
    recycle_ps(std::move(rec));
    return true;
}

// Closes what a window still holds open. Unlike remove_ps, it marks no damage.
void System::release_window_ps(HWND hwnd) {
    if (m_ps.size() == 0) return;
    // Handles are gathered first, so that the table is not changed while it is being walked.
    std::vector<HPS> gone;
    m_ps.for_each([&](uint32_t h, const PsRecord& r) {
        if (r.hwnd == hwnd) gone.push_back(h);
    });
    for (HPS h : gone) recycle_ps(m_ps.remove(h));
}

// Does for spaces still open what remove_ps does at closing: their clip counts as changed, and
// they stay open.
void System::damage_open_ps() {
    if (m_ps.size() == 0) return;  // the usual case: every paint has ended
    m_ps.for_each([&](uint32_t, const PsRecord& r) {
        if (Window* w = window(r.hwnd)) damage_surface_region(*this, w, r.ps->clip());
    });
}

gpi::Pointer* System::pointer(HPOINTER hptr) const { return m_pointers.get(hptr); }

HPOINTER System::shared_system_pointer(LONG sptr) const {
    auto it = m_system_pointers.find(sptr);
    return it == m_system_pointers.end() ? NULLHANDLE : it->second;
}
// Never returns null: without a spare the caller gets a new empty surface. Taking the spare leaves
// none behind.
std::unique_ptr<Surface> System::take_spare_surface() {
    return m_spare_surface ? std::move(m_spare_surface) : std::make_unique<Surface>();
}

void System::keep_spare_surface(std::unique_ptr<Surface> surface) {
    // The larger block stays (a surface that is a view may still keep one); the pixels go.
    if (surface && surface->capacity() > (m_spare_surface ? m_spare_surface->capacity() : 0)) {
        // A spare of capacity 4000 outlives an offered 3000, which is freed, but gives way to
        // 5000. A surface with no capacity is never kept.
        surface->clear_keeping_block();
        m_spare_surface = std::move(surface);
    }
}

HPOINTER System::add_pointer(std::unique_ptr<gpi::Pointer> ptr) { return m_pointers.add(std::move(ptr)); }

// Points at the stored owner rather than the pointer itself, so a caller can tell an id with no
// entry (null) from one recorded with an empty pointer. Ownership stays here.
const std::unique_ptr<gpi::Pointer>* System::resource_pointer(ULONG id) const {
    auto it = m_resource_pointers.find(id);
    return it == m_resource_pointers.end() ? nullptr : &it->second;
}

void System::set_resource_pointer(ULONG id, std::unique_ptr<gpi::Pointer> ptr) {
    m_resource_pointers[id] = std::move(ptr);
}
bool System::destroy_pointer(HPOINTER hptr) {
    // Cleared first, so the input state does not go on naming a pointer that no longer exists.
    if (hptr == m_input.pointer_shape) m_input.pointer_shape = NULLHANDLE;
    return m_pointers.remove(hptr) != nullptr;
}

// Returns 0 for an index out of range, the same as black; callers that care must check the range
// themselves.
LONG System::sys_color(LONG index) const {
    if (index < SYSCLR_FIRST || index > SYSCLR_LAST) return 0;
    return m_sys_colors[size_t(index - SYSCLR_FIRST)];
}

void System::set_sys_color(LONG index, LONG rgb) {
    if (index < SYSCLR_FIRST || index > SYSCLR_LAST) return;
    // Only the low 24 bits are kept: 0xFF123456 is stored as 0x123456.
    m_sys_colors[size_t(index - SYSCLR_FIRST)] = rgb & 0xFFFFFF;
}

LONG System::sys_value(LONG index) const {
    if (index < 0 || index >= SV_CSYSVALUES) return 0;
    return m_sys_values[size_t(index)];
}

void System::set_sys_value(LONG index, LONG value) {
    if (index < 0 || index >= SV_CSYSVALUES) return;
    m_sys_values[size_t(index)] = value;
}

// ---- initialisation -----------------------------------------------------------------------

HAB initialize_with_host(std::unique_ptr<Host> host, std::string& error, System::ClassRegistrar register_classes,
                         const gpi::FaceEnvironment& faces) {
    if (System::current()) {
        error = "this thread already has an anchor block";
        return NULLHANDLE;
    }
    std::unique_ptr<System> sys = System::create(std::move(host), error, register_classes, faces);
    if (!sys) return NULLHANDLE;
    t_owned = std::move(sys);
    detail::t_current = t_owned.get();
    return detail::t_current->hab();
}

bool terminate_current() {
    if (!t_owned) return false;
    // Moved out before destruction, so that a WinTerminate called from a WM_DESTROY handler finds
    // t_owned empty and returns FALSE instead of destroying the world twice.
    std::unique_ptr<System> sys = std::move(t_owned);
    sys.reset();
    detail::t_current = nullptr;
    return true;
}

}  // namespace pm

using namespace pm;

BOOL APIENTRY WinTerminate(HAB hab) {
    System* sys = sys_for_call();
    if (!sys || hab != sys->hab()) return FALSE;
    return terminate_current() ? TRUE : FALSE;
}

HMQ APIENTRY WinCreateMsgQueue(HAB hab, LONG) {
    System* sys = sys_for_call();
    if (!sys || hab != sys->hab()) return NULLHANDLE;
    return sys->create_queue();
}

BOOL APIENTRY WinDestroyMsgQueue(HMQ hmq) {
    System* sys = sys_for_call();
    return sys && sys->destroy_queue(hmq) ? TRUE : FALSE;
}

// Any window of this thread's world gives the same anchor, HWND_DESKTOP included.
HAB APIENTRY WinQueryAnchorBlock(HWND hwnd) {
    System* sys = sys_for_call();
    return sys && sys->window(hwnd) ? sys->hab() : NULLHANDLE;
}

// Takes either HWND_DESKTOP or the desktop's real handle. A result of 0 may mean black or a
// refused call.
LONG APIENTRY WinQuerySysColor(HWND hwndDesktop, LONG clr, LONG) {
    System* sys = sys_for_call();
    if (!sys || (hwndDesktop != HWND_DESKTOP && sys->window(hwndDesktop) != sys->desktop())) return 0;
    return sys->sys_color(clr);
}

LONG APIENTRY WinQuerySysValue(HWND hwndDesktop, LONG iSysValue) {
    System* sys = sys_for_call();
    if (!sys || (hwndDesktop != HWND_DESKTOP && sys->window(hwndDesktop) != sys->desktop())) return 0;
    return sys->sys_value(iSysValue);
}

BOOL APIENTRY WinSetSysValue(HWND hwndDesktop, LONG iSysValue, LONG lValue) {
    System* sys = sys_for_call();
    // The index is checked here because set_sys_value ignores a bad one silently, and the caller
    // is owed FALSE.
    if (!sys || hwndDesktop != HWND_DESKTOP || iSysValue < 0 || iSysValue >= SV_CSYSVALUES) return FALSE;
    sys->set_sys_value(iSysValue, lValue);
    return TRUE;
}

// Checks the whole request before storing anything, so a refused call changes no colour. A count
// of zero is accepted in either format: nothing is stored, but windows are still told and redrawn.
BOOL APIENTRY WinSetSysColors(HWND hwndDesktop, ULONG flOptions, ULONG flFormat, LONG clrFirst,
                              ULONG cclr, PLONG pclr) {
    System* sys = sys_for_call();
    if (!sys || hwndDesktop != HWND_DESKTOP || (cclr && !pclr) || cclr > 2 * SYSCLR_CSYSCOLORS) return FALSE;
    (void)flOptions;
    // The array holds index and colour in turn, so cclr counts both: two colours need four
    // entries. That is why the limit above is twice the number of colours.
    if (flFormat == LCOLF_INDRGB) {
        if (cclr % 2) return FALSE;
        for (ULONG i = 0; i < cclr; i += 2)
            if (pclr[i] < SYSCLR_FIRST || pclr[i] > SYSCLR_LAST) return FALSE;
        for (ULONG i = 0; i < cclr; i += 2) sys->set_sys_color(pclr[i], pclr[i + 1]);
    } else if (flFormat == LCOLF_CONSECRGB) {
        // Widened to 64 bits so that a large start plus the count cannot wrap. Starting at
        // SYSCLR_LAST - 1, two colours fit and three are refused.
        if (clrFirst < SYSCLR_FIRST || int64_t(clrFirst) + cclr - 1 > SYSCLR_LAST) return FALSE;
        for (ULONG i = 0; i < cclr; ++i) sys->set_sys_color(clrFirst + LONG(i), pclr[i]);
    } else {
        return FALSE;
    }
    // Every window hears of the change once, then everything is drawn again.
    std::vector<HWND> all;
    // Handles rather than pointers, because a procedure may destroy other windows while it handles
    // the message; each is looked up again before its turn. Windows created meanwhile are not
    // told.
    sys->for_each_window([&](uint32_t h, const Window&) { all.push_back(h); });
    for (HWND h : all)
        if (Window* w = sys->window(h)) send(*sys, w, WM_SYSCOLORCHANGE, MPFROMLONG(flOptions), 0);
    invalidate(*sys, sys->desktop(), nullptr, true);
    return TRUE;
}
