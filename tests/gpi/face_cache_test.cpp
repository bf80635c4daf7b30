// The kept answer for the system face: used while what it depended on is as it was, a miss after
// any change to it or to the file itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "pm/gpi/face_cache.h"
#include "pm/gpi/font.h"

namespace pm::gpi::test {
namespace {

namespace fs = std::filesystem;

struct FaceCacheTest : ::testing::Test {
    fs::path dir;
    std::string cache, conf, conf_dir, fonts, face_file;
    // The variables the answer depends on, as the settings would hand them down.
    std::vector<EnvValue> vars;

    void SetUp() override {
        char tmpl[] = "/tmp/pm-face-cache-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        cache = (dir / "cache" / "pm" / "faces").string();
        conf_dir = (dir / "conf.d").string();
        conf = conf_dir + "/10-fonts.conf";
        fonts = (dir / "fonts").string();
        face_file = fonts + "/Face.ttf";
        fs::create_directories(conf_dir);
        fs::create_directories(fonts);
        std::ofstream(conf) << "<fontconfig/>\n";
        std::ofstream(face_file) << "not really a font, but a file\n";
        vars = {{"PM_FACE_CACHE_TEST_VAR", "one"}, {"PM_FACE_CACHE_UNSET", std::nullopt}};
        // Times well in the past, so that any change made by a case is seen.
        for (const std::string& p : {conf, conf_dir, fonts}) set_time(p, 1000000000);
    }
    void TearDown() override { fs::remove_all(dir); }
    static void set_time(const std::string& path, time_t t) {
        const struct timespec times[2] = {{t, 0}, {t, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
    }
    FaceCacheWatch watch() const {
        return {{conf, conf_dir, fonts, (dir / "absent.conf").string()}, vars};
    }
    std::optional<CachedFace> load(const std::string& path, std::string_view family) const {
        return load_face_cache(path, family, vars);
    }
    CachedFace face() const { return {"Test Sans", face_file, 2}; }
};

TEST_F(FaceCacheTest, AKeptAnswerIsFoundAgainForItsFamilyOnly) {
    std::string error;
    ASSERT_TRUE(save_face_cache(cache, face(), watch(), error)) << error;
    const std::optional<CachedFace> got = load(cache, "Test Sans");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->file, face_file);
    EXPECT_EQ(got->index, 2);
    EXPECT_FALSE(load(cache, "Other Sans")) << "another family is a miss";
    EXPECT_FALSE(load((dir / "nothing").string(), "Test Sans")) << "no file is a miss";
    struct stat st {};
    ASSERT_EQ(stat((dir / "cache" / "pm").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the directory made for it is the user's alone";
}

// Each change to what the answer depended on makes it a miss.
TEST_F(FaceCacheTest, AnyChangeToWhatItDependedOnIsAMiss) {
    const struct {
        const char* what;
        std::function<void(FaceCacheTest&)> change;
    } cases[] = {
        {"a configuration file edited", [](FaceCacheTest& t) { set_time(t.conf, 1000000001); }},
        {"a configuration file added", [](FaceCacheTest& t) { std::ofstream(t.conf_dir + "/20-more.conf") << "x"; }},
        {"a font installed", [](FaceCacheTest& t) { std::ofstream(t.fonts + "/New.ttf") << "x"; }},
        {"the face file gone", [](FaceCacheTest& t) { fs::remove(t.face_file); set_time(t.fonts, 1000000000); }},
        {"a watched path that was absent made", [](FaceCacheTest& t) { std::ofstream(t.dir / "absent.conf") << "x"; }},
        {"a variable changed", [](FaceCacheTest& t) { t.vars[0].value = "two"; }},
        {"a variable unset", [](FaceCacheTest& t) { t.vars[0].value.reset(); }},
        {"a variable that was unset set", [](FaceCacheTest& t) { t.vars[1].value = ""; }},
        {"a variable no longer handed down", [](FaceCacheTest& t) { t.vars.erase(t.vars.begin()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vars = {{"PM_FACE_CACHE_TEST_VAR", "one"}, {"PM_FACE_CACHE_UNSET", std::nullopt}};
        std::ofstream(face_file) << "not really a font, but a file\n";
        for (const std::string& p : {conf, conf_dir, fonts}) set_time(p, 1000000000);
        std::string error;
        ASSERT_TRUE(save_face_cache(cache, face(), watch(), error)) << error;
        ASSERT_TRUE(load(cache, "Test Sans"));
        c.change(*this);
        EXPECT_FALSE(load(cache, "Test Sans"));
        fs::remove(conf_dir + "/20-more.conf");
        fs::remove(fonts + "/New.ttf");
        fs::remove(dir / "absent.conf");
    }
}

// A file that is not what the cache writes is a miss, whatever is wrong with it.
TEST_F(FaceCacheTest, AFileOfAnotherFormIsAMiss) {
    std::string error;
    ASSERT_TRUE(save_face_cache(cache, face(), watch(), error)) << error;
    std::string good;
    {
        std::ifstream in(cache);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string face_line = "face 2 Test Sans\t" + face_file + "\n";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"another version", "pm-faces 2\n" + face_line},
        {"cut short", good.substr(0, good.size() - 1)},
        {"an unknown line", good + "colour red\n"},
        {"a relative face file", "pm-faces 1\nface 2 Test Sans\tFace.ttf\n"},
        {"a negative index", "pm-faces 1\nface -1 Test Sans\t" + face_file + "\n"},
        {"a bad time", "pm-faces 1\npath x 0 " + conf + "\n" + face_line},
        {"no face", "pm-faces 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(cache, std::ios::trunc) << c.text;
        EXPECT_FALSE(load(cache, "Test Sans"));
    }
    // A symlink at the cache's name is not followed.
    fs::remove(cache);
    const std::string elsewhere = (dir / "elsewhere").string();
    std::ofstream(elsewhere) << good;
    fs::create_symlink(elsewhere, cache);
    EXPECT_FALSE(load(cache, "Test Sans"));
}

TEST_F(FaceCacheTest, NamesItCannotHoldAreRefused) {
    std::string error;
    CachedFace f = face();
    f.family = "Two\nLines";
    EXPECT_FALSE(save_face_cache(cache, f, watch(), error));
    f = face();
    f.file = "relative.ttf";
    EXPECT_FALSE(save_face_cache(cache, f, watch(), error));
    FaceCacheWatch w = watch();
    w.paths.push_back("/a/path\nwith a break");
    EXPECT_FALSE(save_face_cache(cache, face(), w, error));
    EXPECT_FALSE(load(cache, "Test Sans")) << "nothing was written";
}

}  // namespace
}  // namespace pm::gpi::test

namespace pm::gpi::test {
namespace {

FontMeasures some_measures() {
    FontMeasures m;
    for (size_t b = 0; b < 256; ++b) m.advances[b] = int32_t(b % 13);
    m.x_height = 6, m.lowercase_ascent = 9, m.lowercase_descent = 2;
    return m;
}

// Measures come back for their font, size and tag alone, and only while the font file is as it
// was; other fonts' measures stay beside them.
TEST_F(FaceCacheTest, FontMeasuresAreKeptPerFontSizeAndTagWhileTheFileIsUnchanged) {
    const std::string path = (dir / "cache" / "pm" / "measures").string();
    const FontMeasuresKey key{"ft2.12.1-tt35-normal", face_file, 0, 13};
    std::string error;
    ASSERT_TRUE(save_font_measures(path, key, some_measures(), error)) << error;
    FontMeasures other = some_measures();
    other.x_height = 7;
    FontMeasuresKey key2 = key;
    key2.pixels = 16;
    ASSERT_TRUE(save_font_measures(path, key2, other, error)) << error;
    EXPECT_EQ(load_font_measures(path, key), some_measures());
    EXPECT_EQ(load_font_measures(path, key2), other);
    FontMeasuresKey k = key;
    k.tag = "ft2.13.0-tt35-normal";
    EXPECT_FALSE(load_font_measures(path, k)) << "another FreeType";
    k = key;
    k.index = 1;
    EXPECT_FALSE(load_font_measures(path, k)) << "another face of the file";
    set_time(face_file, 1000000005);
    EXPECT_FALSE(load_font_measures(path, key)) << "the font file changed";
}

// A font made with its measures kept is the font made by measuring, metric for metric.
TEST(FontMeasuresKept, AFontFromKeptMeasuresIsTheMeasuredOne) {
    char tmpl[] = "/tmp/pm-measures-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    FaceEnvironment env;
    env.cache_home = tmpl;
    std::string error;
    std::unique_ptr<FontCache> measured = FontCache::create(1, error, env);
    ASSERT_TRUE(measured) << error;
    std::unique_ptr<FontCache> kept = FontCache::create(1, error, env);
    ASSERT_TRUE(kept) << error;
    const Font& a = measured->system_font();
    const Font& b = kept->system_font();
    EXPECT_EQ(std::memcmp(&a.metrics(), &b.metrics(), sizeof(FONTMETRICS)), 0);
    for (int c = 0; c < 256; ++c) EXPECT_EQ(a.advance(uint8_t(c)), b.advance(uint8_t(c))) << "byte " << c;
    EXPECT_TRUE(fs::exists(fs::path(tmpl) / "pm" / "measures")) << "the first one kept its measures";
    fs::remove_all(tmpl);
}

}  // namespace
}  // namespace pm::gpi::test
