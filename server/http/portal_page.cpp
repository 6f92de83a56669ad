/*
 * Builds the HTML account page served at kPortalPath. The uid, account and sid query values are
 * escaped into a table, and an inline script fills the last cell with what the client's
 * window.external.getAccount() returns. If that call throws, the script shows the error message
 * instead.
 */
#include "http/portal_page.h"

#include <httplib.h>

namespace freightd {
namespace {

// Replaces the five characters that carry meaning in HTML text and quoted attributes, so each
// query value shows as text in its cell.
std::string EscapeHtml(const std::string& text) {
  std::string out;
  for (char ch : text) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

// The script asks the client's external object and shows the answer, quoted, so that the empty
// text is visible as "".
constexpr char kPortalScript[] = R"js(<script>
  (function () {
    var shown = document.getElementById("external");
    try {
      var account = window.external.getAccount();
      shown.textContent = typeof account === "string" ? JSON.stringify(account) : "(" + typeof account + ")";
}
catch (e) {
  shown.textContent = "(none: " + e.message + ")";
}
})();
</script>)js";

}  // namespace

std::string PortalPage(const std::string& user_id, const std::string& account,
                       const std::string& session_id) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>闻洛物流全国网</title>\n"
      "<style>body{font-family:'WenQuanYi Micro Hei',sans-serif;margin:24px;color:#243447}"
      "h1{font-size:22px;color:#1E4F8C}table{border-collapse:collapse}"
      "td{border:1px solid #C9D5E2;padding:6px 12px;font-size:15px}td:first-child{background:#F6F9FC}</style>"
      "</head><body>\n<h1>闻洛物流全国网 · 会员中心</h1>\n<table>\n";
  page += "<tr><td>用户编号</td><td id=\"uid\">" + EscapeHtml(user_id) + "</td></tr>\n";
  page += "<tr><td>账号</td><td id=\"account\">" + EscapeHtml(account) + "</td></tr>\n";
  page += "<tr><td>会话</td><td id=\"sid\">" + EscapeHtml(session_id) + "</td></tr>\n";
  // This cell is left empty here; the script finds it by id and fills it through textContent, so
  // the answer appears as text and is never parsed as markup.
  page += "<tr><td>getAccount()</td><td id=\"external\"></td></tr>\n</table>\n";
  // The script comes after the table, so the "external" cell already exists when the script runs
  // during parsing.
  page += kPortalScript;
  page += "\n</body></html>\n";
  return page;
}

void ServePortal(httplib::Server& server) {
  server.Get(kPortalPath, [](const httplib::Request& request, httplib::Response& response) {
    // A missing parameter comes back as an empty string from get_param_value, so the page still
    // renders, with that cell empty.
    response.set_content(PortalPage(request.get_param_value("uid"), request.get_param_value("account"),
                                    request.get_param_value("sid")),
                         "text/html; charset=utf-8");
  });
}

}  // namespace freightd
