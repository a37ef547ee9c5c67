#include <gtest/gtest.h>

#include <unordered_set>

#include "Platform/Foundation/URL.h"

using namespace platform;

namespace {

URL parsed(std::string_view text) {
  auto url = URL::string(text);
  EXPECT_TRUE(url) << text;
  return url.value_or(*URL::string("x:"));
}

}  // namespace

TEST(URL, KeepsOddButValidTextsExactlyAsTyped) {
  for (const auto* text : {"HTTP://Example.COM:0080/a/./b/../c?", "http://h/p?#", "http://h//x//?a=1&&b#f?/",
                           "http://[::FFFF:127.0.0.1]:/%7e", "mailto:someone@example.org", "//host/only",
                           "relative/path?q", "?only-a-query", "#only-a-fragment", "http://user:pa%3Ass@h/",
                           "urn:isbn:0451450523", "http://h/%E2%82%AC", "file:///tmp/a%20b.txt", "http://[v1.x]/"}) {
    EXPECT_EQ(parsed(text).absoluteString(), text);
  }
}

TEST(URL, RefusesTextThatIsNoURL) {
  for (const auto* text : {"", " ", "http://h/a b", "http://h/\t", "http://h/%", "http://h/%2", "http://h/%zz",
                           "http://h/\xC3\xA9", "http://h/<p>", "http://h/{x}", "http://h/a|b", "http://h/a\\b",
                           "http://h/\"", "http://h/^", "http://h/`", "http://[::1/", "http://[zz]/", "http://h:80a/",
                           "http://h:65536/", "http://a@b@c/", "http://h/#a#b", "1http://h", "a:b/c:d?e[",
                           "seg:ment/ok?x]", "with:colon-first/../../x\x01"}) {
    EXPECT_FALSE(URL::string(text)) << text;
  }
  // A colon in the first segment of a relative reference would read as a scheme.
  EXPECT_FALSE(URL::string("1a:b"));
  EXPECT_TRUE(URL::string("./1a:b"));
}

TEST(URL, SplitsTheParts) {
  const auto url = parsed("https://us%20er:secret@Example.com:8443/a%20b/c.tar.gz?x=1&y#frag");
  EXPECT_EQ(url.scheme(), "https");
  EXPECT_EQ(url.user(), "us er");
  EXPECT_EQ(url.password(), "secret");
  EXPECT_EQ(url.host(), "Example.com");
  EXPECT_EQ(url.port(), 8443);
  EXPECT_EQ(url.path(), "/a b/c.tar.gz");
  EXPECT_EQ(url.percentEncodedPath(), "/a%20b/c.tar.gz");
  EXPECT_EQ(url.query(), "x=1&y");
  EXPECT_EQ(url.fragment(), "frag");
  EXPECT_EQ(url.lastPathComponent(), "c.tar.gz");
  EXPECT_EQ(url.pathExtension(), "gz");
  EXPECT_FALSE(url.isFileURL());
}

TEST(URL, TellsAbsentPartsFromEmptyOnes) {
  EXPECT_EQ(parsed("http://h/p?").query(), "");
  EXPECT_EQ(parsed("http://h/p").query(), std::nullopt);
  EXPECT_EQ(parsed("http://h/p#").fragment(), "");
  EXPECT_EQ(parsed("http://h/p").fragment(), std::nullopt);
  EXPECT_EQ(parsed("http://h:/p").port(), std::nullopt);
  EXPECT_EQ(parsed("http://h:0/p").port(), 0);
  EXPECT_EQ(parsed("http://@h/").user(), "");
  EXPECT_EQ(parsed("http://h/").user(), std::nullopt);
  EXPECT_EQ(parsed("http://[::1]:8080/").host(), "::1");
  // No host for an empty authority or none at all.
  EXPECT_EQ(parsed("file:///tmp/x").host(), std::nullopt);
  EXPECT_EQ(parsed("mailto:a@b").host(), std::nullopt);
  EXPECT_EQ(parsed("http://h").path(), "");
}

TEST(URL, NamesTheLastPathComponentAndItsExtension) {
  struct Case {
    const char* text;
    const char* last;
    const char* extension;
  };
  for (const auto& [text, last, extension] :
       {Case{"http://h/dir/", "dir", ""}, Case{"http://h/", "/", ""}, Case{"http://h", "", ""},
        Case{"http://h/.bashrc", ".bashrc", ""}, Case{"http://h/name.", "name.", ""},
        Case{"http://h/a.b/c", "c", ""}, Case{"http://h/r%C3%A9sum%C3%A9.pdf?x.y", "résumé.pdf", "pdf"}}) {
    const auto url = parsed(text);
    EXPECT_EQ(url.lastPathComponent(), last) << text;
    EXPECT_EQ(url.pathExtension(), extension) << text;
  }
}

TEST(URL, BuildsFileURLsFromPaths) {
  const auto url = URL::fileURL("/tmp/a b/100%?#.txt");
  EXPECT_EQ(url.absoluteString(), "file:///tmp/a%20b/100%25%3F%23.txt");
  EXPECT_TRUE(url.isFileURL());
  EXPECT_EQ(url.path(), "/tmp/a b/100%?#.txt");
  EXPECT_TRUE(parsed("FILE:///x").isFileURL());
  // Path bytes that are not UTF-8 survive the trip.
  EXPECT_EQ(URL::fileURL("/tmp/\xFF").path(), "/tmp/\xFF");
}

TEST(URLDeathTest, FileURLsNeedAbsolutePaths) {
  EXPECT_DEATH(URL::fileURL("relative.txt"), "A file URL needs an absolute path, not: relative.txt");
}

TEST(URL, AppendsAndDeletesPathComponentsBeforeQueryAndFragment) {
  EXPECT_EQ(parsed("http://h/a?q#f").appendingPathComponent("b c").absoluteString(), "http://h/a/b%20c?q#f");
  EXPECT_EQ(parsed("http://h/a/").appendingPathComponent("b").absoluteString(), "http://h/a/b");
  EXPECT_EQ(parsed("http://h").appendingPathComponent("b").absoluteString(), "http://h/b");
  EXPECT_EQ(parsed("http://h/a").appendingPathComponent("/b").absoluteString(), "http://h/a/b");
  EXPECT_EQ(URL::fileURL("/tmp").appendingPathComponent("x/y.z").path(), "/tmp/x/y.z");
  // Neither a scheme nor an authority may appear out of an appended component.
  EXPECT_EQ(parsed("?q").appendingPathComponent("a:b").absoluteString(), "a%3Ab?q");
  EXPECT_EQ(parsed("s:").appendingPathComponent("//x").absoluteString(), "s:x");

  EXPECT_EQ(parsed("file:///tmp/dir/file?q").deletingLastPathComponent().absoluteString(), "file:///tmp/dir/?q");
  EXPECT_EQ(parsed("file:///tmp/dir/").deletingLastPathComponent().absoluteString(), "file:///tmp/");
  EXPECT_EQ(parsed("http://h/").deletingLastPathComponent().absoluteString(), "http://h/");
  EXPECT_EQ(parsed("rel#f").deletingLastPathComponent().absoluteString(), "./#f");
}

TEST(URL, ComparesAndHashesByText) {
  EXPECT_EQ(parsed("http://h/a"), parsed("http://h/a"));
  EXPECT_NE(parsed("http://h/a"), parsed("http://H/a"));
  EXPECT_NE(parsed("http://h/%7e"), parsed("http://h/~"));
  const std::unordered_set<URL> set{parsed("http://h/a"), parsed("http://h/a"), parsed("http://h/b")};
  EXPECT_EQ(set.size(), 2u);
}

TEST(URL, CopiesShareOneTextAndAURLMovedFromStaysWhole) {
  const URL original = parsed("http://example.com/a/long/enough/path?with=query");
  URL copy = original;
  EXPECT_EQ(&copy.absoluteString(), &original.absoluteString());

  URL moved = std::move(copy);
  EXPECT_EQ(moved, original);
  // A moved-from URL is still the same URL: nothing reads a hollow text.
  EXPECT_EQ(copy.absoluteString(), original.absoluteString());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(copy.host(), "example.com");  // NOLINT(bugprone-use-after-move)

  copy = parsed("https://other/");
  EXPECT_EQ(original.absoluteString(), "http://example.com/a/long/enough/path?with=query");
  EXPECT_EQ(moved.appendingPathComponent("b").absoluteString(), "http://example.com/a/long/enough/path/b?with=query");
}
