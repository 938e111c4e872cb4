// flxtool export --html and the viewer, their text read back: the file and the module carried
// whole (inflated here by zlib, against the .flx and the module as the wasm build made them), the
// policy that names the page's one script and one style and allows nothing else, the title, and
// the refusals. How browsers play the pages is the page_in_browser and page_in_firefox tests'.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "sound/adpcm.h"
#include "tests/native/toolrun.h"
#include "tests/support/fixtures.h"

namespace floxa {
namespace {

std::vector<std::uint8_t> FromBase64(const std::string& text) {
    std::vector<std::uint8_t> out;
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* at = std::strchr(digits, c);
        if (c == '=' || at == nullptr) break;
        bits = bits << 6 | static_cast<std::uint32_t>(at - digits);
        if ((count += 6) >= 8) out.push_back(static_cast<std::uint8_t>(bits >> (count -= 8)));
    }
    return out;
}

std::vector<std::uint8_t> Inflate(const std::vector<std::uint8_t>& packed) {
    std::vector<std::uint8_t> out(1 << 20);
    z_stream z{};
    inflateInit(&z);
    z.next_in = const_cast<Bytef*>(packed.data());
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    inflateEnd(&z);
    EXPECT_EQ(result, Z_STREAM_END);
    return out;
}

// The text of the element that opens with `opening`, up to its end tag.
std::string Element(const std::string& page, const std::string& opening) {
    const std::size_t at = page.find(opening);
    if (at == std::string::npos) return "(no " + opening + ")";
    const std::size_t from = page.find('>', at) + 1;
    return page.substr(from, page.find("</", from) - from);
}

class Page : public test::ToolTest {
protected:
    std::string Export(const std::string& flx, const std::string& options = "") {
        const auto r = Tool("export '" + flx + "' --html " + Path("a.html") + options);
        EXPECT_EQ(r.code, 0) << r.err;
        return test::ReadText(Path("a.html"));
    }
};

// The page carries the file itself and the module the wasm build made, and the canvas's factor.
TEST_F(Page, CarriesTheFileAndTheModuleWhole) {
    const auto module = test::ReadBytes(FLOXA_WASM_MODULE);
    ASSERT_GT(module.size(), 1000u);
    struct Case {
        std::string what, options, scale;
        std::uint32_t frames;
    };
    // By default a picture of 13 x 3 grows by 16, the most the default takes it towards 240 pixels.
    const Case cases[] = {{"at scale 3", " --scale 3", "3", 3}, {"at the default scale", "", "16", 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnimationSource s = test::PatternAnimation(0, 13, 3, c.frames);
        AdpcmState state;
        s.loopClip = {EncodeAdpcm(state, test::Tone(660, 0.2, 7800)), 2};
        const std::string flx = Write("a.flx", EncodeAnimation(s));
        const std::string page = Export(flx, c.options);
        EXPECT_EQ(Inflate(FromBase64(Element(page, "<script type=\"application/octet-stream\" id=\"animation\""))),
                  test::ReadBytes(flx));
        EXPECT_EQ(Inflate(FromBase64(Element(page, "<script type=\"application/octet-stream\" id=\"core\""))), module);
        EXPECT_NE(page.find("data-scale=\"" + c.scale + "\""), std::string::npos);
        EXPECT_EQ(page.find("id=\"open\""), std::string::npos) << "a page of one file has no open control";
    }
}

// Its policy: nothing from anywhere, the one script and the one style by their hashes, and
// WebAssembly from the page's bytes; never 'unsafe-inline' or 'unsafe-eval'.
TEST_F(Page, AllowsOnlyWhatItHolds) {
    const std::string page = Export(Write("a.flx", EncodeAnimation(test::PatternAnimation(0, 4, 4, 2))));
    const std::size_t at = page.find("http-equiv=\"Content-Security-Policy\" content=\"");
    ASSERT_NE(at, std::string::npos);
    const std::size_t from = page.find("content=\"", at) + 9;
    const std::string policy = page.substr(from, page.find('"', from) - from);
    EXPECT_EQ(policy.rfind("default-src 'none'; script-src 'sha256-", 0), 0u) << policy;
    EXPECT_NE(policy.find("' 'wasm-unsafe-eval'; style-src 'sha256-"), std::string::npos) << policy;
    EXPECT_EQ(policy.find("unsafe-inline"), std::string::npos) << policy;
    EXPECT_EQ(policy.find("'unsafe-eval'"), std::string::npos) << policy;
    EXPECT_EQ(policy.find("data:"), std::string::npos) << policy;
    // One script that runs; the other two are data, which a browser does not run.
    std::size_t scripts = 0, running = 0;
    for (std::size_t s = page.find("<script"); s != std::string::npos; s = page.find("<script", s + 1)) {
        ++scripts;
        running += page.compare(s, 8, "<script>") == 0;
    }
    EXPECT_EQ(scripts, 3u);
    EXPECT_EQ(running, 1u);
}

// The page is passed on: its title is the animation's name alone, as text, whatever it holds, and
// the name it gives in its one-line reasons is the file's own.
TEST_F(Page, IsTitledByTheNameAloneAsText) {
    const std::string flx = Write("<i>&\"x\" @CORE@.flx", EncodeAnimation(test::PatternAnimation(0, 4, 4, 2)));
    const std::string page = Export(flx);
    EXPECT_NE(page.find("<title>&lt;i&gt;&amp;&quot;x&quot; @CORE@</title>"), std::string::npos);
    EXPECT_NE(page.find("data-name=\"&lt;i&gt;&amp;&quot;x&quot; @CORE@.flx\""), std::string::npos);
    EXPECT_EQ(page.find(dir_.string()), std::string::npos);
    EXPECT_EQ(page.find("<i>"), std::string::npos);
    // A name in another script reaches the title as it is, in the page's UTF-8.
    const std::string named = Export(Write("踊る.flx", EncodeAnimation(test::PatternAnimation(0, 4, 4, 2))));
    EXPECT_NE(named.find("<title>踊る</title>"), std::string::npos);
}

// A name that is no page, or a file the programs refuse: one line, exit 1, nothing written and an
// earlier file of that name kept.
TEST_F(Page, RefusesWhatItCannotWriteAndLeavesNothing) {
    const std::string flx = Write("a.flx", EncodeAnimation(test::PatternAnimation(0, 4, 4, 2)));
    auto bytes = EncodeAnimation(test::PatternAnimation(0, 4, 4, 2));
    bytes[0] = 'X';
    const std::string bad = Write("bad.flx", bytes);
    const std::string kept = Write("kept.html", {'o', 'l', 'd'});
    const std::string text = Write("notes.txt", {'o', 'l', 'd'});
    struct Case {
        std::string args, err;
        std::string untouched;
    };
    const Case cases[] = {
        {"export " + flx + " --html " + text, "flxtool: " + text + ": names no .html file\n", text},
        {"export " + bad + " --html " + kept, "flxtool: " + bad + ": refused: magic \"XLXDAT\" is not \"FLXDAT\"\n", kept},
    };
    for (const Case& c : cases) {
        const auto r = Tool(c.args);
        EXPECT_EQ(r.code, 1) << c.args;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(test::ReadText(c.untouched), "old");
    }
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        files += entry.path().filename() != "out" && entry.path().filename() != "err";
    }
    EXPECT_EQ(files, 4u) << "a temporary file was left behind";
}

// The viewer the build installs: the same module and script, an open control and no animation.
TEST(Viewer, HoldsTheModuleAndAnOpenControlButNoFile) {
    const std::string page = test::ReadText(FLOXA_VIEWER_PAGE);
    EXPECT_EQ(Inflate(FromBase64(Element(page, "<script type=\"application/octet-stream\" id=\"core\""))),
              test::ReadBytes(FLOXA_WASM_MODULE));
    EXPECT_EQ(Element(page, "<script type=\"application/octet-stream\" id=\"animation\""), "");
    EXPECT_NE(page.find("<input id=\"open\" type=\"file\" accept=\".flx\">"), std::string::npos);
    EXPECT_NE(page.find("data-scale=\"\""), std::string::npos);
}

}  // namespace
}  // namespace floxa
