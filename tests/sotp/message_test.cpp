/*
 * These tests cover the SOTP/2.0 text messages from three sides: requests built by SotpCallTable2
 * from a queue of pending parameters, received messages parsed by CPPSotp2, and replies and pushes
 * composed from parsed requests or parameter maps. Strings go on the wire as GB18030, so the Gb
 * helper makes expected bytes from UTF-8 literals, and the parser gives UTF-8 text back. Building
 * a call uses up the pending parameters whether the call is built or refused. The parse tests pin
 * how the first line, the header lines and the length-prefixed Pv values are read, including input
 * that is cut short or malformed.
 */
#include "sotp/message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sotp/call_table.h"
#include "text/codec.h"

namespace sotp {
namespace {

std::string Gb(const std::string& utf8) {
  // The conversion result is dereferenced directly; every literal passed in here converts.
  return *text::Utf8ToGb18030(utf8);
}

TEST(RequestTest, TemplatesByteExact) {
  SotpCallTable2 t;
  // An open request is refused as an empty string until an application name is set.
  EXPECT_EQ(t.BuildOpenRequest(1), "");  // no application name yet
  t.SetAppName("Rozozedar");
  EXPECT_EQ(t.BuildOpenRequest(1), "OPEN SOTP/2.0\nCid: 1\nApp: Rozozedar\n");
  EXPECT_EQ(t.BuildSessionRequest(kSessionOpen, "Rozozedar", 4), "OPEN SOTP/2.0\nCid: 4\nApp: Rozozedar\n");
  EXPECT_EQ(t.BuildSessionRequest(kSessionClose, "S1", 5), "CLOSE SOTP/2.0\nCid: 5\nSid: S1\n");
  EXPECT_EQ(t.BuildSessionRequest(kSessionActive, "S1", -6), "ACTIVE SOTP/2.0\nCid: -6\nSid: S1\n");
  // A session request that needs a session ID gives an empty string when the ID is empty.
  EXPECT_EQ(t.BuildSessionRequest(kSessionActive, "", 6), "");

  // Sessionless call: empty account and password in the Ua line.
  t.PushParam(zavParameter::Int("Page", 2));
  // Without a session ID the call carries the App line and an Ua line with empty fields in place
  // of Sid.
  EXPECT_EQ(t.BuildCallRequest(2, 4, "GetHistoryMsg"),
            "CALL SOTP/2.0\nApp: Rozozedar\nUa: ;pwd=;enc=\nCid: 2\nSign: 4\nApi: GetHistoryMsg\n"
            "Pv: Page;pt=int;pl=1\n2\n");
  // Building the request used up the pending Page parameter.
  EXPECT_EQ(t.PendingParamCount(), 0u);

  t.SetSessionId("ab12");
  t.PushParam(zavParameter::Int("Type", 1));
  t.PushParam(zavParameter::Int("CityID", 571));
  t.PushParam(zavParameter::Text("City", "杭州"));
  // Parameters come out sorted by name (City, CityID, Type), not in push order; pl=4 is the
  // GB18030 byte count of the two characters.
  EXPECT_EQ(t.BuildCallRequest(3, 3, "CityChange"),
            "CALL SOTP/2.0\nSid: ab12\nCid: 3\nSign: 3\nApi: CityChange\n"
            "Pv: City;pt=string;pl=4\n" +
                Gb("杭州") +
                "\n"
                "Pv: CityID;pt=int;pl=3\n571\nPv: Type;pt=int;pl=1\n1\n");
  // No parameters: the request ends with the Api line.
  EXPECT_EQ(t.BuildCallRequest(9, 22, "GetMyMsg"),
            "CALL SOTP/2.0\nSid: ab12\nCid: 9\nSign: 22\nApi: GetMyMsg\n");

  t.SetUaAccount("acc");
  t.SetUaPassword("pw");
  // Once an account is set, the open request gains an Ua line marked enc=MD5.
  EXPECT_EQ(t.BuildOpenRequest(1), "OPEN SOTP/2.0\nCid: 1\nApp: Rozozedar\nUa: acc;pwd=pw;enc=MD5\n");
}

TEST(RequestTest, ParamOperationsAndRefusals) {
  SotpCallTable2 t;
  t.SetSessionId("s");
  // PushParams keeps duplicate names as separate entries.
  t.PushParams({zavParameter::Int("A", 1), zavParameter::Int("A", 2), zavParameter::Int("B", 3)});
  EXPECT_EQ(t.BuildParamBlock(), "Pv: A;pt=int;pl=1\n1\nPv: A;pt=int;pl=1\n2\nPv: B;pt=int;pl=1\n3\n");
  // ReplaceParam leaves a single A, now boolean with pl=4, in place of both earlier ones.
  t.ReplaceParam(zavParameter::Bool("A", true));
  EXPECT_EQ(t.BuildParamBlock(), "Pv: A;pt=boolean;pl=4\ntrue\nPv: B;pt=int;pl=1\n3\n");
  t.DropParam("B");
  EXPECT_EQ(t.PendingParamCount(), 1u);
  t.DropAllParams();
  EXPECT_EQ(t.PendingParamCount(), 0u);

  // A refused call discards its parameters instead of handing them to the next call.
  t.PushParam(zavParameter::Int("Stale", 1));
  // An empty Api name refuses the call and also clears its parameters.
  EXPECT_EQ(t.BuildCallRequest(1, 1, ""), "");
  EXPECT_EQ(t.PendingParamCount(), 0u);

  // The 2000-byte limit counts wire bytes: 1000 Chinese characters are 2000 GB18030 bytes.
  std::string long_text;
  for (int i = 0; i < 1000; ++i) long_text += "货";
  t.PushParam(zavParameter::Text("Msg", long_text));
  // The request is refused because the parameter alone already has 2000 wire bytes.
  EXPECT_EQ(t.BuildCallRequest(2, 7, "LogisticInfoSend"), "");
  EXPECT_EQ(t.PendingParamCount(), 0u);

  // The longest request that fits is 1999 bytes.
  const std::string fixed = "CALL SOTP/2.0\nSid: s\nCid: 2\nSign: 7\nApi: X\n";
  // The header is 43 bytes and the Pv frame with a four-digit length is 25, so the value gets 1999
  // - 43 - 25 = 1931 bytes, which needs exactly four digits.
  size_t value_len = 1999 - fixed.size() - std::string("Pv: M;pt=string;pl=0000\n\n").size();
  std::string value(value_len, 'a');
  t.PushParam(zavParameter::Text("M", value));
  std::string fits = t.BuildCallRequest(2, 7, "X");
  EXPECT_EQ(fits.size(), 1999u);
  t.PushParam(zavParameter::Text("M", value + "a"));
  // One more byte makes 2000, and the call is refused.
  EXPECT_EQ(t.BuildCallRequest(2, 7, "X"), "");

  zavParameterMap own;
  own.Insert(zavParameter::Int("Page", 3));
  t.PushParam(zavParameter::Int("Other", 1));
  // BuildCallRequestWith uses only the given map and leaves the pending parameters alone.
  EXPECT_EQ(t.BuildCallRequestWith(4, 5, "SearchPageMsg", own),
            "CALL SOTP/2.0\nSid: s\nCid: 4\nSign: 5\nApi: SearchPageMsg\nPv: Page;pt=int;pl=1\n3\n");
  EXPECT_EQ(t.PendingParamCount(), 1u);  // pending ones untouched
}

TEST(ParseTest, CallResponseWithParameter) {
  CPPSotp2 m;
  // The trailing 0 on the first line is the result code; Cid and Sign follow as headers.
  ASSERT_TRUE(m.Parse("CALL SOTP/2.0 0\nCid: 7\nSign: 3\nPv: MsgCount;pt=int;pl=2\n15\n"));
  EXPECT_EQ(m.ParserName(), "ParserSotp");
  EXPECT_TRUE(m.IsCallKind());
  EXPECT_TRUE(m.IsCallItem());
  // A CALL item reports kind 10.
  EXPECT_EQ(m.ItemKind(), 10);
  EXPECT_TRUE(m.CarriesResult());
  EXPECT_EQ(m.ResultCode(), 0);
  EXPECT_EQ(m.CallIdOf(), 7);
  EXPECT_EQ(m.SignOf(), 3);
  EXPECT_EQ(m.ReceivedCount(), 1u);
  EXPECT_EQ(m.FindParam("MsgCount").type, kTypeInt);
  EXPECT_EQ(m.ReadInt("MsgCount"), 15);
  EXPECT_EQ(m.ReadText("MsgCount"), "15");
  // Absent names read as 0 and as an empty string instead of failing.
  EXPECT_EQ(m.ReadInt("Absent"), 0);
  EXPECT_EQ(m.ReadText("Absent"), "");
}

TEST(ParseTest, FirstLineAndKinds) {
  struct Case {
    std::string text;
    bool ok;
    int32_t protocol, item;
    bool has_result;
    int32_t result;
  };
  // Session items report protocol 1 and kinds 1 to 3, calls report 2 and 10. A trailing space
  // means no result, while any other word reads as a result with code 0. Leading whitespace is
  // skipped, the first word is case-sensitive, the version must be exactly 2.0, and a first line
  // with no line feed fails.
  const std::vector<Case> cases = {
      {"OPEN SOTP/2.0\nCid: 1\nApp: Rozozedar\n", true, 1, 1, false, 0},
      {"OPEN SOTP/2.0 \n", true, 1, 1, false, 0},
      {"OPEN SOTP/2.0 x\n", true, 1, 1, true, 0},
      {"CLOSE SOTP/2.0 -103\n", true, 1, 2, true, -103},
      {"  \tACTIVE SOTP/2.0 5\n", true, 1, 3, true, 5},
      {"CALLX SOTP/2.0 1\n", true, 2, 10, true, 1},  // the first word is a prefix test
      {"call SOTP/2.0 1\n", false, 0, 0, false, 0},
      {"UNKNOWN SOTP/2.0 1\n", false, 0, 0, false, 0},
      {"CALL SOTP/2.1 0\n", false, 0, 0, false, 0},
      {"CALL SOTP/2.0 0", false, 0, 0, false, 0},
      {"", false, 0, 0, false, 0},
  };
  for (const Case& c : cases) {
    CPPSotp2 m;
    EXPECT_EQ(m.Parse(c.text), c.ok) << c.text;
    EXPECT_EQ(m.ProtocolKindOf(), c.protocol) << c.text;
    EXPECT_EQ(m.ItemKind(), c.item) << c.text;
    EXPECT_EQ(m.CarriesResult(), c.has_result) << c.text;
    EXPECT_EQ(m.ResultCode(), c.result) << c.text;
  }
  CPPSotp2 m;
  // A null buffer is refused even when a length is given.
  EXPECT_FALSE(m.Parse(nullptr, 5));
}

TEST(ParseTest, HeaderLines) {
  CPPSotp2 m;
  const std::string gb_api = Gb("查询");
  // Cid reads the leading digits of "-12x" and Sign accepts "+4". Sid keeps its spaces and
  // semicolons, and the password runs up to ";enc=". Neither the lowercase cid line nor the
  // unknown header changes any value.
  ASSERT_TRUE(m.Parse("CALL SOTP/2.0\n  Cid: -12x\n\tSign:  +4\nApi: " + gb_api +
                      "\nApp: Rozozedar\nSid: a b;c\nUa: me;pwd=se;cret;enc=MD5\ncid: 99\nX-Other: 1\n"));
  EXPECT_FALSE(m.CarriesResult());
  EXPECT_EQ(m.CallIdOf(), -12);
  EXPECT_EQ(m.SignOf(), 4);
  EXPECT_EQ(m.OperationNameOf(), "查询");
  EXPECT_EQ(m.AppNameOf(), "Rozozedar");
  EXPECT_EQ(m.SessionIdOf(), "a b;c");
  EXPECT_EQ(m.UaAccountOf(), "me");
  EXPECT_EQ(m.UaPasswordOf(), "se;cret");

  CPPSotp2 no_enc;
  // Without ";enc=" the password stays empty, and a Cid of "abc" reads as 0.
  ASSERT_TRUE(no_enc.Parse("CALL SOTP/2.0\nUa: me;pwd=secret\nCid: abc\n"));
  EXPECT_EQ(no_enc.UaAccountOf(), "me");
  EXPECT_EQ(no_enc.UaPasswordOf(), "");
  EXPECT_EQ(no_enc.CallIdOf(), 0);
  CPPSotp2 no_pwd;
  // Without ";pwd=" the account is not taken either.
  ASSERT_TRUE(no_pwd.Parse("CALL SOTP/2.0\nUa: me;enc=x\n"));
  EXPECT_EQ(no_pwd.UaAccountOf(), "");

  // No final line feed: the last line is not read, earlier ones count.
  CPPSotp2 cut;
  // The final Sign line has no line feed, so it is skipped and Sign stays 0.
  ASSERT_TRUE(cut.Parse("CALL SOTP/2.0 0\nCid: 3\nSign: 8"));
  EXPECT_EQ(cut.CallIdOf(), 3);
  EXPECT_EQ(cut.SignOf(), 0);
}

TEST(ParseTest, ParameterValues) {
  CPPSotp2 m;
  // pl counts value bytes, so "line1\nl2" (8 bytes) is read whole even though it contains a line
  // feed.
  const std::string message =
      "CALL SOTP/2.0 0\nSign: 2\n"
      "Pv: Message;pt=string;pl=8\nline1\nl2\n"  // value with a line feed, given whole
      "Pv: Note;pt=text;pl=2\nhi\n"              // unknown type name: string
      "Pv: Dup;pt=string;pl=5\nfirst\n"
      "Pv: Dup;pt=string;pl=6\nsecond\n"
      "Pv: Flag;pt=boolean;pl=1\n1\n"
      "Pv: Obj;pt=object;pl=3\nabc\n"
      "Pv: Big;pt=bigint;pl=13\n9876543210123\n"
      "Pv: Broken;pl=3;pt=int\nabc\n"  // ";pl=" before ";pt=": an unknown line
      "Pv: City;pt=string;pl=4\n" +
      Gb("杭州") +
      "\n"
      "Pv: Empty;pt=string;pl=0\n\n"
      "Pv: Num;pt=int;pl=4\n12ab\n";
  ASSERT_TRUE(m.Parse(message));
  EXPECT_EQ(m.ReadText("Message"), "line1\nl2");
  EXPECT_EQ(m.FindParam("Note").type, kTypeString);
  EXPECT_EQ(m.ReadText("Note"), "hi");
  // Both Dup entries are kept, and reading gives the first one.
  EXPECT_EQ(m.ReadText("Dup"), "first");
  EXPECT_TRUE(m.ReadBool("Flag"));
  // An object-typed value reads as empty text.
  EXPECT_EQ(m.ReadText("Obj"), "");
  EXPECT_EQ(m.ReadBigint("Big"), 9876543210123LL);
  EXPECT_EQ(m.ReadText("City"), "杭州");
  EXPECT_EQ(m.ReadText("Empty"), "");
  // The text "12ab" reads as the integer 12.
  EXPECT_EQ(m.ReadInt("Num"), 12);
  EXPECT_EQ(m.FindParam("Broken").name, "");
  // Ten entries are counted: Message, Note, both Dups, Flag, Obj, Big, City, Empty and Num.
  EXPECT_EQ(m.ReceivedCount(), 10u);  // "abc" after the broken line is an unknown line too
}

TEST(ParseTest, MalformedParameterLengths) {
  struct Case {
    std::string text;
    size_t received;
    int32_t sign;
  };
  // In every case Parse still succeeds. Reading Pv values stops at the first bad length or bad
  // separator, so the Sign line after it is never read and stays 0; the last case sets Sign before
  // its Pv line.
  const std::vector<Case> cases = {
      // Length past the end of the message: the loop ends, what came before counts.
      {"CALL SOTP/2.0 0\nPv: A;pt=int;pl=1\n1\nPv: B;pt=string;pl=50\nshort\nSign: 4\n", 1, 0},
      {"CALL SOTP/2.0 0\nPv: A;pt=string;pl=-3\nabc\nSign: 4\n", 0, 0},
      {"CALL SOTP/2.0 0\nPv: A;pt=string;pl=99999999999999999999\nabc\n", 0, 0},
      // Value exactly up to the end of the message, without a line feed after it.
      {"CALL SOTP/2.0 0\nPv: A;pt=string;pl=3\nabc", 1, 0},
      // The byte after the value is not a line feed: the loop stops there.
      {"CALL SOTP/2.0 0\nPv: A;pt=string;pl=2\nabc\nSign: 4\n", 1, 0},
      // A zero-length value at the very end of the message.
      {"CALL SOTP/2.0 0\nSign: 5\nPv: A;pt=string;pl=0\n", 1, 5},
  };
  for (const Case& c : cases) {
    CPPSotp2 m;
    ASSERT_TRUE(m.Parse(c.text)) << c.text;
    EXPECT_EQ(m.ReceivedCount(), c.received) << c.text;
    EXPECT_EQ(m.SignOf(), c.sign) << c.text;
  }
}

// A second Parse on the same object clears the Cid, the Sign, the parameters and the result from
// the first one.
TEST(ParseTest, ReparseStartsFresh) {
  CPPSotp2 m;
  ASSERT_TRUE(m.Parse("CALL SOTP/2.0 0\nCid: 7\nSign: 3\nPv: A;pt=int;pl=1\n1\n"));
  ASSERT_TRUE(m.Parse("OPEN SOTP/2.0\n"));
  EXPECT_EQ(m.CallIdOf(), 0);
  EXPECT_EQ(m.SignOf(), 0);
  EXPECT_EQ(m.ReceivedCount(), 0u);
  EXPECT_FALSE(m.CarriesResult());
}

TEST(ComposeTest, RepliesRoundTrip) {
  CPPSotp2 request;
  ASSERT_TRUE(request.Parse("OPEN SOTP/2.0\nCid: 1\nApp: Rozozedar\n"));
  // The reply echoes the request's Cid and adds the given session ID with the result code.
  EXPECT_EQ(request.ComposeSessionReply(0, "S-9"), "OPEN SOTP/2.0 0\nCid: 1\nSid: S-9\n");
  EXPECT_EQ(ComposeSessionResponse(kItemClose, 0, 4, "x"), "CLOSE SOTP/2.0 0\nCid: 4\nSid: x\n");
  EXPECT_EQ(ComposeSessionResponse(kItemActive, -103, 5, ""), "ACTIVE SOTP/2.0 -103\nCid: 5\nSid: \n");
  // The call kind is written as OPEN, and an unknown kind such as 99 is written as UNKNOWN.
  EXPECT_EQ(ComposeSessionResponse(kItemCall, 0, 6, "y"), "OPEN SOTP/2.0 0\nCid: 6\nSid: y\n");
  EXPECT_EQ(ComposeSessionResponse(99, 0, 6, "y"), "UNKNOWN SOTP/2.0 0\nCid: 6\nSid: y\n");

  CPPSotp2 call;
  ASSERT_TRUE(
      call.Parse("CALL SOTP/2.0\nSid: S-9\nCid: 2\nSign: 3\nApi: CityChange\nPv: City;pt=string;pl=4\n" +
                 Gb("杭州") + "\n"));
  EXPECT_EQ(call.OperationNameOf(), "CityChange");
  EXPECT_EQ(call.ReadText("City"), "杭州");
  // A parameter pushed onto the parsed call goes into its reply, which echoes Cid 2 and Sign 3 and
  // then clears the queue.
  call.PushParam(zavParameter::Int("MsgCount", 15));
  const std::string reply = call.ComposeCallReply(0);
  EXPECT_EQ(reply, "CALL SOTP/2.0 0\nCid: 2\nSign: 3\nPv: MsgCount;pt=int;pl=2\n15\n");
  EXPECT_EQ(call.PendingParamCount(), 0u);

  zavParameterMap notice;
  notice.Insert(zavParameter::Text("Message", "有货\n两行"));
  notice.Insert(zavParameter::Int("ID", 77));
  CPPSotp2 pushed;
  // A push carries the given Sign and no Cid, and text with a line feed comes back intact.
  ASSERT_TRUE(pushed.Parse(ComposePush(10, notice)));
  EXPECT_EQ(pushed.SignOf(), 10);
  EXPECT_EQ(pushed.CallIdOf(), 0);
  EXPECT_EQ(pushed.ReadText("Message"), "有货\n两行");
  EXPECT_EQ(pushed.ReadInt("ID"), 77);
}

}  // namespace
}  // namespace sotp
