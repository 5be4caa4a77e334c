// How the local command server reads its parameters from GET and POST requests.

#include "bridge/RequestParams.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using test_support::gbk;

TEST(RequestParams, ReadsGetAndPostAsTheTillsProgramsExpect)
{
    const char* form = "application/x-www-form-urlencoded";
    const struct {
        const char* method;
        const char* target;
        const char* contentType;
        const char* body;
        std::vector<std::string> lines;  // UTF-8 expectations
    } cases[] = {
        {"GET", "/?cmd=cmd_begin", "", "", {"cmd=cmd_begin"}},
        {"GET", "/", "", "", {}},
        {"GET", "/any/path?", "", "", {}},
        {"GET", "/?a=1&b=x+y%20z", "", "", {"a=1", "b=x y z"}},
        // An encoded "&" cuts a GET value; the rest becomes a line of its own.
        {"GET", "/?cmd=cmd_list%3D%7B%22a%22%3A%221%262%22%7D", "", "", {"cmd=cmd_list={\"a\":\"1", "2\"}"}},
        {"GET", "/?cmd=%E4%B8%AD%E6%96%87", "", "", {"cmd=中文"}},
        // One invalid UTF-8 sequence anywhere empties the whole GET text.
        {"GET", "/?cmd=cmd_begin&x=%FF", "", "", {}},
        {"GET", "/?cmd=cmd_begin&x=%ED%A0%80", "", "", {}},  // a surrogate
        {"GET", "/?cmd=%C0%AF", "", "", {}},                 // an overlong form
        {"GET", "/?cmd=%F0%9F%98%80", "", "", {"cmd=?"}},    // valid, outside the code page
        {"GET", "/?cmd=a%0D%0Ab", "", "", {"cmd=a", "b"}},
        {"POST", "/", form, "cmd=cmd_list%3D%7B%22a%22%3A%221%262%22%7D", {"cmd=cmd_list={\"a\":\"1&2\"}"}},
        {"POST", "/", "application/x-www-form-urlencoded; charset=UTF-8", "cmd=%E4%B8%AD", {"cmd=中"}},
        // POST lines are converted one by one; an invalid one becomes empty.
        {"POST", "/", form, "x=%FF&cmd=ok", {"", "cmd=ok"}},
        {"POST", "/?q=1", form, "cmd=b", {"q=1", "cmd=b"}},
        {"POST", "/", "text/plain", "cmd=b", {}},
        {"POST", "/", form, "", {}},
        {"PUT", "/?cmd=cmd_begin", form, "cmd=cmd_begin", {}},
        {"DELETE", "/?cmd=x", "", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.target + " " + c.body);
        const RequestParams params = ParseRequestParams(c.method, c.target, c.contentType, c.body);
        std::vector<std::string> expected;
        for (const auto& line : c.lines)
            expected.push_back(gbk(line.c_str()));
        EXPECT_EQ(params.lines, expected);
        EXPECT_EQ(params.usable(), !c.lines.empty());
    }
}

TEST(RequestParams, NamesMatchWithoutCaseAndTheFirstCounts)
{
    const RequestParams params{{"x=1", "CMD=first", "cmd=second", "cmdx=no", "plain"}};
    EXPECT_EQ(params.value("cmd"), "first");
    EXPECT_EQ(params.value("Cmd"), "first");
    EXPECT_EQ(params.value("X"), "1");
    EXPECT_EQ(params.value("plain"), "");
    EXPECT_EQ(params.value("missing"), "");
    EXPECT_EQ(RequestParams{{"cmd=a=b"}}.value("cmd"), "a=b");
}

TEST(RequestParams, DecodingLeavesBrokenEscapesAlone)
{
    EXPECT_EQ(decodeFormComponent("a%2"), "a%2");
    EXPECT_EQ(decodeFormComponent("%zz%41"), "%zzA");
    EXPECT_EQ(decodeFormComponent("%"), "%");
    EXPECT_EQ(decodeFormComponent("%25%2B+"), "%+ ");
}
