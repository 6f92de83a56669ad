/*
 * Builds the HTML for each advert panel place. A fixed demo table names the three places and their
 * texts, and DemoWebAdvertPage wraps a place's entry in the shared page shell. ServeWebAdverts
 * uses that same lookup twice: to turn away unknown places, and as the fallback page when the
 * operator's file for the place cannot be opened.
 */
#include "http/web_advert_pages.h"

#include <httplib.h>

#include <fstream>
#include <iterator>

namespace freightd {
namespace {

// The fields point at string literals of the constant table below, so entries need no ownership.
struct DemoWebAdvert {
  const char* place;
  const char* title;
  const char* text;
  const char* link;
};

// Short texts: the panels above the feed are 64 pixels high, the side column 160 pixels wide.
constexpr DemoWebAdvert kDemoWebAdverts[] = {
    {"left", "城北物流园区招商", "新建仓库与停车场即将投用，货运信息部入驻前三个月免租金。",
     "http://www.freight.example.net/partners/logistics"},
    {"right", "货车保险团购", "交强险与商业险团购报名中，会员享受专属折扣。",
     "http://www.freight.example.net/partners/credit"},
    {"side", "全国信息搜索", "年度会员续费赠送两个月服务期，并开通全国信息搜索。",
     "http://www.freight.example.net/"},
};

constexpr char kPageStyle[] =
    "<style>html,body{margin:0;height:100%;overflow:hidden;background:#F2F5F9}"
    "body{font-family:'WenQuanYi Micro Hei',sans-serif;font-size:13px;color:#3C4858;padding:6px 10px;"
    "box-sizing:border-box}a{color:#1E4F8C;text-decoration:none;font-weight:bold}a:hover{text-decoration:"
    "underline}"
    "p{margin:4px 0 0 0}</style>";

// Every page, whether demo or empty, gets the same shell and style; the body is inserted as given.
std::string Page(const std::string& body) {
  return "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>广告</title>" +
         std::string(kPageStyle) + "</head><body>" + body + "</body></html>\n";
}

// Gives nullopt only when the file cannot be opened; an existing empty file yields an empty
// string, which is then served as is.
std::optional<std::string> OperatorPage(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::optional<std::string> DemoWebAdvertPage(const std::string& place) {
  for (const DemoWebAdvert& advert : kDemoWebAdverts) {
    // Exact, case-sensitive match against the table, so "Left" finds nothing and the route answers
    // 404.
    if (place != advert.place) continue;
    return Page(std::string("<a id=\"advert\" href=\"") + advert.link + "\">" + advert.title + "</a><p>" +
                advert.text + "</p>");
  }
  return std::nullopt;
}

void ServeWebAdverts(httplib::Server& server, const std::filesystem::path& data_dir, bool demo_adverts) {
  server.Get(kWebAdvertPath,
             [data_dir, demo_adverts](const httplib::Request& request, httplib::Response& response) {
               // The place is checked against the demo's list before it names a file, so that the query
               // cannot reach any other file of the data folder.
               const std::string place = request.get_param_value("pos");
               const std::optional<std::string> demo = DemoWebAdvertPage(place);
               if (!demo) {
                 response.status = 404;
                 return;
               }
               // For pos=right this reads data_dir/webad_right.html; the place has already matched
               // a table entry, so only the three webad_ names can be built here.
               std::optional<std::string> page = OperatorPage(data_dir / ("webad_" + place + ".html"));
               // Without the operator's file, the demo text is used only when demo adverts are on.
               // Otherwise the bare shell with an empty body is sent, so the panel still gets a
               // 200 HTML page.
               if (!page) page = demo_adverts ? *demo : Page("");
               response.set_content(*page, "text/html; charset=utf-8");
             });
}

}  // namespace freightd
