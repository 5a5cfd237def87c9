/*
 * Tests ParseResourceReference, which splits text of the form module,number at its last comma.
 */
#include "platform/ResourceReference.h"

#include <gtest/gtest.h>

namespace korvane::platform {
namespace {

TEST(ResourceReference, ModuleAndNumberSplitAtTheLastComma) {
    struct Case {
        std::string_view Text;
        std::optional<std::string> Module;
        std::optional<int> Number;
    };
    // One leading "@" is dropped, so "@@x.dll" keeps one. Inside quotes a doubled quote yields a
    // single quote, and a lone quote stays as the module. A number that is not a whole integer
    // gives no number but keeps the module. Text without a comma gives no result at all.
    const Case cases[] = {
        {"@%SystemRoot%\\system32\\shell32.dll,-21770", "%SystemRoot%\\system32\\shell32.dll",
         -21770},
        {"%SystemRoot%\\system32\\imageres.dll,-112", "%SystemRoot%\\system32\\imageres.dll", -112},
        {"@\"C:\\My, Files\\x.dll\",-5", "C:\\My, Files\\x.dll", -5},
        {"\"a\"\"b\"c.dll\",-1", "a\"bc.dll", -1},
        {"\"\",3", "", 3},
        {"\",-1", "\"", -1},
        {"x.dll,abc", "x.dll", std::nullopt},
        {"x.dll,-1x", "x.dll", std::nullopt},
        {"x.dll,", "x.dll", std::nullopt},
        {"@@x.dll,-1", "@x.dll", -1},
        {"no comma", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseResourceReference(c.Text);
        ASSERT_EQ(parsed.has_value(), c.Module.has_value()) << c.Text;
        if (parsed) {
            EXPECT_EQ(parsed->Module, *c.Module) << c.Text;
            EXPECT_EQ(parsed->Number, c.Number) << c.Text;
        }
    }
}

} // namespace
} // namespace korvane::platform
