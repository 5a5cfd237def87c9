#include "app/cli/JsonText.h"

#include <gtest/gtest.h>

namespace korvane::cli {
namespace {

TEST(JsonTextTest, BytesThatAreNotUtf8BecomeSurrogateEscapes) {
    struct TCase {
        std::string_view Bytes;
        std::string_view Json;
    };
    const TCase cases[] = {
        {"plain", R"("plain")"},
        {"a\"b\\c/", R"("a\"b\\c/")"},
        {"\n\t\r\b\f\x01\x1f\x7f", "\"\\n\\t\\r\\b\\f\\u0001\\u001f\x7f\""},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
         "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
        {"\xff\xfe", R"("\udcff\udcfe")"},
        {"a\xc3", R"("a\udcc3")"},
        {"\xe2\x82z", R"("\udce2\udc82z")"},
        {"\xed\xa0\x80", R"("\udced\udca0\udc80")"},
        {"\xc0\xaf", R"("\udcc0\udcaf")"},
        {"\xf4\x90\x80\x80", R"("\udcf4\udc90\udc80\udc80")"},
        {std::string_view("nul\0end", 7), R"("nul\u0000end")"},
    };
    for (const auto& c : cases) {
        std::string out;
        AppendJsonString(out, c.Bytes);
        EXPECT_EQ(out, c.Json) << c.Json;
    }
}

TEST(JsonTextTest, Utf16BecomesUtf8AndLoneSurrogatesStayVisible) {
    struct TCase {
        std::u16string_view Units;
        std::string_view Json;
    };
    const TCase cases[] = {
        {u"a\u00e9\u20ac\"", "\"a\xc3\xa9\xe2\x82\xac\\\"\""},
        {u"\xd83d\xde00", "\"\xf0\x9f\x98\x80\""},
        {u"\xd800x", R"("\ud800x")"},
        {u"x\xdc00", R"("x\udc00")"},
        {u"\xde00\xd83d", R"("\ude00\ud83d")"},
    };
    for (const auto& c : cases) {
        std::string out;
        AppendJsonString(out, c.Units);
        EXPECT_EQ(out, c.Json) << c.Json;
    }
}

} // namespace
} // namespace korvane::cli
