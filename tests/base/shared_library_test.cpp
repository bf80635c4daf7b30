// A library loaded by its soname on first use: what it exports is found; a library or a name
// that is not there fails with a reason that names it, and is not tried again.
#include <gtest/gtest.h>

#include <string>

#include "pm/base/shared_library.h"

namespace {

TEST(SharedLibrary, BindsWhatALoadedLibraryExportsAndSaysWhatIsMissing) {
    struct Case {
        const char* soname;
        const char* symbol;
        bool loads;
        bool binds;
        const char* error_has;  // "" when there is no error
    } const cases[] = {
        {"libc.so.6", "strlen", true, true, ""},
        {"libc.so.6", "pm_no_such_function", true, false, "libc.so.6 has no pm_no_such_function"},
        {"libpm-no-such-library.so.9", "strlen", false, false, "cannot load libpm-no-such-library.so.9 ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.soname) + " " + c.symbol);
        pm::SharedLibrary lib(c.soname);
        EXPECT_TRUE(lib.error().empty()) << "an error before anything was tried";
        EXPECT_EQ(lib.load(), c.loads);
        EXPECT_EQ(lib.load(), c.loads) << "a second load says the same";
        size_t (*f)(const char*) = nullptr;
        EXPECT_EQ(lib.bind(f, c.symbol), c.binds);
        EXPECT_EQ(f != nullptr, c.binds);
        if (f) {
            EXPECT_EQ(f("four"), 4u);
        }
        if (*c.error_has) {
            EXPECT_NE(lib.error().find(c.error_has), std::string::npos) << lib.error();
        } else {
            EXPECT_EQ(lib.error(), "");
        }
    }
}

}  // namespace
