#include "pm/base/shared_library.h"

#include <dlfcn.h>

namespace pm {

bool SharedLibrary::load() {
    if (m_tried) return m_handle != nullptr;
    m_tried = true;
    // Local: its names do not take part in resolving anyone else's.
    m_handle = dlopen(m_soname, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* why = dlerror();
        m_error = std::string("cannot load ") + m_soname + " (" + (why ? why : "unknown reason") + ")";
    }
    return m_handle != nullptr;
}

void* SharedLibrary::symbol(const char* name) {
    if (!m_handle) return nullptr;
    void* p = dlsym(m_handle, name);
    if (!p) m_error = std::string(m_soname) + " has no " + name + " (not the version this program was built with)";
    return p;
}

}  // namespace pm
