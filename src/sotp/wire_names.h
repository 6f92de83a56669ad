#pragma once
// The protocol's parameter names, defined once for the client and for the reference service.
// Every name a request, response or pushed message carries is here and in kParameterNames;
// tests/sotp/wire_names_test.cpp fails when src/ or server/ spells one of them as a literal.
#include <string_view>

namespace sotp::wire {

// A notice record (city feed, search results, live notices, the bus between nodes).
inline constexpr char kID[] = "ID";
inline constexpr char kGlobalID[] = "GlobalID";
inline constexpr char kUserID[] = "UserID";
inline constexpr char kTypeID[] = "TypeID";
inline constexpr char kCityID[] = "CityID";
inline constexpr char kLineNum[] = "LineNum";
inline constexpr char kFromCity[] = "FromCity";
inline constexpr char kToCity[] = "ToCity";
inline constexpr char kMessage[] = "Message";  // also the text of a refusal
inline constexpr char kPhone[] = "Phone";
inline constexpr char kState[] = "State";
inline constexpr char kSendTime[] = "SendTime";

// Login (AccRegister) and the account profile of its answer and of GetUserInfo.
inline constexpr char kAccount[] = "Account";
inline constexpr char kPassword[] = "Password";
inline constexpr char kMachine[] = "Machine";
inline constexpr char kClientType[] = "ClientType";
inline constexpr char kVerCode[] = "VerCode";
inline constexpr char kName[] = "Name";
inline constexpr char kRank[] = "Rank";
inline constexpr char kCity[] = "City";
inline constexpr char kTown[] = "Town";
inline constexpr char kDefaultCity[] = "DefaultCity";
inline constexpr char kCreateCity[] = "CreateCity";
inline constexpr char kPhone1[] = "Phone1";
inline constexpr char kPhone2[] = "Phone2";
inline constexpr char kMobile[] = "Mobile";
inline constexpr char kNetPhone[] = "NetPhone";
inline constexpr char kUserType[] = "UserType";
inline constexpr char kGender[] = "Gender";
inline constexpr char kCardID[] = "CardID";
inline constexpr char kCompany[] = "Company";
inline constexpr char kCreditSite[] = "CreditSite";
inline constexpr char kYellowPages[] = "YellowPages";
inline constexpr char kWebSite[] = "WebSite";
inline constexpr char kAddress[] = "Address";
inline constexpr char kRealName[] = "RealName";
inline constexpr char kSendInterval[] = "SendInterval";
inline constexpr char kVIPID[] = "VIPID";
inline constexpr char kNumber[] = "Number";
inline constexpr char kLocalKeyWord[] = "LocalKeyWord";
inline constexpr char kClientIP[] = "ClientIP";

// Watching a city, pages, searches, publishing and the calls on one notice.
inline constexpr char kType[] = "Type";  // a NoticeType (0 in CityChange: every type)
inline constexpr char kPage[] = "Page";
inline constexpr char kMsgCount[] = "MsgCount";
inline constexpr char kKeyWord1[] = "KeyWord1";
inline constexpr char kKeyWord2[] = "KeyWord2";
inline constexpr char kMsgType[] = "MsgType";
inline constexpr char kSendToCity[] = "SendToCity";
inline constexpr char kStartCity[] = "StartCity";
inline constexpr char kMsg[] = "Msg";
inline constexpr char kTel[] = "Tel";
inline constexpr char kMsgID[] = "MsgID";

// Messages the service sends unasked: an offline order and a service notice.
inline constexpr char kReason[] = "Reason";
inline constexpr char kTitle[] = "Title";
inline constexpr char kContent[] = "Content";

// Every name above, for checks that look for them spelled out elsewhere.
inline constexpr std::string_view kParameterNames[] = {
    kID,          kGlobalID, kUserID,   kTypeID,   kCityID,       kLineNum,     kFromCity,   kToCity,
    kMessage,     kPhone,    kState,    kSendTime, kAccount,      kPassword,    kMachine,    kClientType,
    kVerCode,     kName,     kRank,     kCity,     kTown,         kDefaultCity, kCreateCity, kPhone1,
    kPhone2,      kMobile,   kNetPhone, kUserType, kGender,       kCardID,      kCompany,    kCreditSite,
    kYellowPages, kWebSite,  kAddress,  kRealName, kSendInterval, kVIPID,       kNumber,     kLocalKeyWord,
    kClientIP,    kType,     kPage,     kMsgCount, kKeyWord1,     kKeyWord2,    kMsgType,    kSendToCity,
    kStartCity,   kMsg,      kTel,      kMsgID,    kReason,       kTitle,       kContent,
};

}  // namespace sotp::wire
