// What the device does to a line before it prints it: outside text made printable, folders named by role.
#include "platform/device/folder_names.h"
#include "platform/device/printable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(PrintableTest, EscapesControlCharactersAndKeepsOtherText) {
    struct Case {
        std::string text;
        std::string expected;
    };
    for (const auto& c : {
             Case{"plain ✅ ’quoted’ 😀 back\\slash \\n", "plain ✅ ’quoted’ 😀 back\\slash \\n"},
             Case{"a\nforged: line", "a\\nforged: line"},
             Case{"\r\t\b\f", "\\r\\t\\b\\f"},
             Case{"nul\0end"s, "nul\\u0000end"},
             Case{"\x1b[2J\x1f\x7f", "\\u001b[2J\\u001f\\u007f"},
             // C1 controls, as UTF-8 and as stray bytes; U+00A0 is no control.
             Case{"\xc2\x80\xc2\x9b\xc2\x9f\xc2\xa0", "\\u0080\\u009b\\u009f\xc2\xa0"},
             Case{"\x9b[2J", "\\u009b[2J"},
             // Line and paragraph separators end a line for many readers; their neighbours are plain text.
             Case{"a\u2028b\u2029c \u2027\u2030", "a\\u2028b\\u2029c \u2027\u2030"},
             // Bidirectional formatting characters would show the line in another order than it holds; their
             // neighbours are plain text.
             Case{"\u202a\u202b\u202c\u202d\u202e \u2066\u2067\u2068\u2069",
                  "\\u202a\\u202b\\u202c\\u202d\\u202e \\u2066\\u2067\\u2068\\u2069"},
             Case{"\u2029\u202f\u2065\u206a", "\\u2029\u202f\u2065\u206a"},
             // Bytes of no well-formed sequence stay as they are, save the C1 range.
             Case{"\xe0\x9b\x80 \xc2", "\xe0\\u009b\\u0080 \xc2"},
             Case{"\xed\xa0\x80", "\xed\xa0\\u0080"},
         }) {
        EXPECT_EQ(device::printable(c.text), c.expected) << c.expected;
    }
}

TEST(FolderNamesTest, NamesAWholeFolderWhereItStartsAPath) {
    device::FolderNames names;
    names.add("/w/updates/", "<updates>");
    names.add("/w/updates/res", "<resources>");
    names.add("/w/with space", "<source>");
    struct Case {
        const char* line;
        const char* expected;
    };
    for (const auto& c : {
             Case{"runtime: bundle URL file:///w/updates/a.bundle",
                  "runtime: bundle URL file://<updates>/a.bundle"},
             Case{"/w/updates", "<updates>"},
             Case{"in /w/updates/ and k=/w/updates/b", "in <updates>/ and k=<updates>/b"},
             Case{R"({"path":"/w/updates","other":'/w/updates'})",
                  R"({"path":"<updates>","other":'<updates>'})"},
             // The innermost folder wins.
             Case{"file:///w/updates/res/main.jsbundle", "file://<resources>/main.jsbundle"},
             // Another folder that only begins with the same text, or a path that merely contains the folder.
             Case{"/w/updates2/a /w/updatesX x/w/updates/a", "/w/updates2/a /w/updatesX x/w/updates/a"},
             Case{"https://h/w/updates/a", "https://h/w/updates/a"},
             // One set of characters starts and ends a path.
             Case{"(/w/updates/a) [/w/updates] {/w/updates/b}", "(<updates>/a) [<updates>] {<updates>/b}"},
             Case{"x,/w/updates/a,/w/updates\t/w/updates/b", "x,<updates>/a,<updates>\t<updates>/b"},
             Case{"\t/w/updates=(/w/updates)", "\t<updates>=(<updates>)"},
             // The encoded form counts only in a file URL.
             Case{"file:///w/with%20space/a /w/with space/b /w/with%20space/c",
                  "file://<source>/a <source>/b /w/with%20space/c"},
         }) {
        EXPECT_EQ(names.apply(c.line), c.expected) << c.line;
    }
}

TEST(FolderNamesTest, TheRootFolderNamesOnlyTheSlashThatStartsAPath) {
    device::FolderNames names;
    names.add("/", "<updates>");
    names.add("/w/res", "<resources>");
    EXPECT_EQ(names.apply("bundle URL file:///a.bundle"), "bundle URL file://<updates>/a.bundle");
    EXPECT_EQ(names.apply("/a/b c/d \"/e\" https://h/x file:///w/res/m"),
              "<updates>/a/b c/d \"<updates>/e\" https://h/x file://<resources>/m");
    EXPECT_EQ(names.apply("a / b"), "a <updates>/ b");
}

} // namespace
