/*
 * Checks that a Result holds either data or a failure, and refuses to be built from neither. Data
 * may be text, which is read back as a string, or a typed record, which is read back by its type.
 * Failures are shared records compared by identity, so two callers can tell kinds apart even when
 * the texts agree. The remaining tests pin the codes and texts of those shared records and the
 * JSON and exception forms of AppException.
 */
#include <gtest/gtest.h>

#include <vector>

#include "net/ErrorInfo.h"
#include "sdk/Result.h"

namespace pomora {
namespace {

// A plain struct unknown to Result, to show that data of a caller's own type goes in and comes out
// whole.
struct Record {
    std::string userId;
    int logins = 0;
};

TEST(Result, DataAndExceptionExcludeEachOther) {
    Result text(std::string("{\"Amount\": \"1.20\"}"));
    EXPECT_EQ(text.Exception(), nullptr);
    EXPECT_EQ(text.DataString(), "{\"Amount\": \"1.20\"}");

    Result record(Record{"u1", 3});
    EXPECT_EQ(record.Exception(), nullptr);
    EXPECT_EQ(record.DataAs<Record>().userId, "u1");
    EXPECT_EQ(record.DataAs<Record>().logins, 3);
    // The type must match exactly: a stored Record is not turned into text, it throws.
    EXPECT_THROW(record.DataString(), std::bad_any_cast);

    Result failed(ErrorInfo::ServerError());
    ASSERT_NE(failed.Exception(), nullptr);
    EXPECT_FALSE(failed.Data().has_value());
    EXPECT_THROW(failed.DataString(), std::bad_any_cast);
}

TEST(Result, AnyKindOfTextIsReadAsAString) {
    std::string_view view = "视图";
    const char* pointer = "指针";
    EXPECT_EQ(Result("literal").DataString(), "literal");
    EXPECT_EQ(Result(view).DataString(), "视图");
    EXPECT_EQ(Result(pointer).DataString(), "指针");
    EXPECT_EQ(Result(std::string()).DataString(), "");  // empty text is still data
}

// A null failure, a bare nullptr and an empty std::any are each turned down at construction, so a
// reader never meets a Result with nothing in it.
TEST(Result, RefusesToBeNeitherDataNorFailure) {
    const ErrorInfo::Shared none;
    const std::any empty;
    // Braces matter here: the statement Result(none); would declare a new variable called none
    // instead of building a Result from it.
    EXPECT_THROW(Result{none}, std::invalid_argument);
    EXPECT_THROW(Result{nullptr}, std::invalid_argument);
    EXPECT_THROW(Result{empty}, std::invalid_argument);
}

// Exception() hands back the shared pointer itself, so equality here means the same object and not
// equal contents.
TEST(Result, SharedFailuresAreHandedOutAsTheSameRecord) {
    Result a(ErrorInfo::RequestFailure());
    Result b(ErrorInfo::RequestFailure());
    EXPECT_EQ(a.Exception(), b.Exception());
    EXPECT_EQ(a.Exception(), ErrorInfo::RequestFailure());
    // Same code, same text, still different kinds.
    EXPECT_NE(ErrorInfo::SERVER_ERROR(), ErrorInfo::ServerError());
}

TEST(Result, BridgeFailureCarriesItsOwnCode) {
    Result r(AppException(7, "支付失败"));
    ASSERT_NE(r.Exception(), nullptr);
    EXPECT_EQ(r.Exception()->Code(), 7);
    EXPECT_EQ(r.Exception()->Msg(), "支付失败");
    // Addresses are taken because the accessors return references to long-lived records. A new
    // shared failure belongs in this list and in the table below.
    for (const auto* shared : {&ErrorInfo::REQUEST_FAILURE(), &ErrorInfo::SERVER_ERROR(),
                               &ErrorInfo::NATIVE_BRIDGE_INIT_FAILURE(), &ErrorInfo::Unauthorized(),
                               &ErrorInfo::ServerError(), &ErrorInfo::RequestFailure(),
                               &ErrorInfo::GetUserInfoFailure()}) {
        EXPECT_NE(r.Exception(), *shared);
    }
}

TEST(ErrorInfo, TableOfSharedFailures) {
    struct Row {
        const ErrorInfo::Shared& error;
        int32_t code;
        std::string message;
    };
    // SERVER_ERROR and ServerError share their text but differ in code, 1002 against -1, so the
    // text alone does not identify a failure.
    const Row rows[] = {
        {ErrorInfo::REQUEST_FAILURE(), 1001, "请求失败"},
        {ErrorInfo::SERVER_ERROR(), 1002, "服务器错误"},
        {ErrorInfo::NATIVE_BRIDGE_INIT_FAILURE(), 1003, "原生通道初始化失败"},
        {ErrorInfo::Unauthorized(), -1, "未授权"},
        {ErrorInfo::ServerError(), -1, "服务器错误"},
        {ErrorInfo::RequestFailure(), -1, "网络请求失败"},
        {ErrorInfo::GetUserInfoFailure(), -1, "获取用户信息失败"},
    };
    for (const auto& row : rows) {
        // Stops before the next lines dereference a null record.
        ASSERT_NE(row.error, nullptr) << row.message;
        EXPECT_EQ(row.error->Code(), row.code) << row.message;
        EXPECT_EQ(row.error->Msg(), row.message);
    }
}

TEST(AppException, ToStringIsIndentedJsonWithCodeThenMessage) {
    EXPECT_EQ(ErrorInfo::Unauthorized()->ToString(),
              "{\n  \"code\": -1,\n  \"message\": \"未授权\"\n}");
    // Quotes and the line break must come out escaped: the real newline in the message becomes a
    // backslash and an n in the JSON.
    EXPECT_EQ(AppException(7, "say \"no\"\n").ToString(),
              "{\n  \"code\": 7,\n  \"message\": \"say \\\"no\\\"\\n\"\n}");
    // Broken UTF-8 from a bridge is replaced, not thrown.
    EXPECT_EQ(AppException(2, "bad\xff").ToString(),
              "{\n  \"code\": 2,\n  \"message\": \"bad\xEF\xBF\xBD\"\n}");
}

TEST(AppException, IsAStandardExceptionWithItsMessage) {
    try {
        throw AppException(-1, "网络请求失败");
    } catch (const std::exception& e) {
        // Caught through the base class, so this also proves that what() is overridden. STREQ
        // compares the characters, not the pointers.
        EXPECT_STREQ(e.what(), "网络请求失败");
    }
}

}  // namespace
}  // namespace pomora
