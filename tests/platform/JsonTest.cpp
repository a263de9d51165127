/*
 * Checks that JSON from outside is accepted up to a fixed nesting depth and refused with a reason
 * beyond it, or when it is malformed. Every text goes through both the reporting and the throwing
 * parser, which must agree on the verdict and the wording.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Json.h"

namespace pomora {
namespace {

// Depth 3 gives "[[[]]]".
std::string Nested(int depth, char open = '[', char close = ']') {
    return std::string(static_cast<size_t>(depth), open) +
           std::string(static_cast<size_t>(depth), close);
}

// Objects nested `depth` deep: {"a":{"a":...{}}}.
std::string NestedObjects(int depth) {
    std::string text;
    for (int i = 1; i < depth; ++i)
        text += "{\"a\":";
    // Depth 3 adds two openings, the innermost "{}" and two closings, so the pair in the middle
    // counts as a level.
    return text + "{}" + std::string(static_cast<size_t>(depth - 1), '}');
}

TEST(Json, OutsideTextIsRefusedWithAReasonWhenItIsNoJsonOrNestsTooDeep) {
    const int max = JsonUtils::MaxDepth;
    struct Case {
        const char* name;
        std::string text;
        const char* reason;  // nullptr: accepted
    };
    // Two cases are both too deep and unclosed; depth must be the reason given. The NUL case
    // passes its length, 13, because a plain C string would end at the NUL. Seven characters
    // precede it, so it is byte 8 counted from one.
    const Case cases[] = {
        {"arrays at the limit", Nested(max), nullptr},
        {"objects at the limit", NestedObjects(max), nullptr},
        {"brackets inside a string do not count", "[\"" + Nested(max * 4) + "\"]", nullptr},
        {"arrays one beyond", Nested(max + 1), "nested deeper than 128 levels"},
        {"objects one beyond", NestedObjects(max + 1), "nested deeper than 128 levels"},
        {"a hostile profile", "{\"nickname\":" + Nested(100'000), "nested deeper"},
        {"unclosed and deep", std::string(1'000'000, '['), "nested deeper"},
        {"malformed", "{\"a\":", "parse error"},
        {"bad UTF-8", "\"\xff\"", "parse error"},
        {"a NUL ends nothing", std::string("{\"a\":1}\0{\"b\":", 13), "a NUL byte at byte 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        Json value = JsonUtils::TryParse(c.text, &error);
        if (c.reason == nullptr) {
            EXPECT_FALSE(value.is_discarded()) << error;
            EXPECT_NO_THROW(JsonUtils::Parse(c.text));
            continue;
        }
        EXPECT_TRUE(value.is_discarded());
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        try {
            JsonUtils::Parse(c.text);
            ADD_FAILURE() << "Parse accepted it";
        } catch (const JsonParseError& e) {
            // Compares text, since `error` is a std::string: the exception must carry the very
            // message TryParse stored.
            EXPECT_EQ(e.what(), error);
        }
    }
}

TEST(Json, AValueAtTheLimitWritesAndReadsBack) {
    Json deep = JsonUtils::Parse(NestedObjects(JsonUtils::MaxDepth));
    EXPECT_EQ(JsonUtils::Parse(deep.dump()), deep);
}

}  // namespace
}  // namespace pomora
