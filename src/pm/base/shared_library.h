// A system library loaded when it is first needed, by its soname (dlopen), rather than linked:
// a program that needs it only sometimes (fontconfig when no kept answer holds, the keyboard's
// libraries once the first frame is shown) pays for its loading, relocation and pages only then.
// The package names such a library among its dependencies itself, since the linker no longer
// records it.
#pragma once

#include <string>

namespace pm {

class SharedLibrary {
public:
    // Never unloaded: what it made (fontconfig's configuration, a keymap) may be in use until
    // the process ends.
    explicit SharedLibrary(const char* soname) : m_soname(soname) {}
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Loads it, the first time; false when it cannot be had, with why in error() ("cannot load
    // libfoo.so.1 (...)"). A library that failed once is not tried again.
    bool load();
    const std::string& error() const { return m_error; }
    const char* soname() const { return m_soname; }

    // Points to what the loaded library exports under name: a function or an object. False, and
    // error() says which, when it exports no such thing (another version than the one built
    // against); to is then null.
    template <class T>
    bool bind(T*& to, const char* name) {
        to = reinterpret_cast<T*>(symbol(name));
        return to != nullptr;
    }

private:
    void* symbol(const char* name);

    const char* m_soname;
    void* m_handle = nullptr;
    bool m_tried = false;
    std::string m_error;
};

}  // namespace pm
