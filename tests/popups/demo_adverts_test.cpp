// The demo service's adverts, read as the client reads them, and the pages of the web advert
// panels.
#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "freight_service.h"
#include "http/web_advert_pages.h"
#include "mainwindow/popups/popup_adverts.h"
#include "service/http_get_text.h"
#include "support/loopback_service.h"

namespace {

TEST(FreightdDemoAdverts, DemoAdvertsAreServedInTheDocumentTheClientShows) {
  freightd::ServiceConfig config = testsupport::LoopbackServiceConfig();
  config.demo_adverts = true;
  freightd::FreightService service(config);
  const auto ports = service.Start();
  const std::string url = "http://127.0.0.1:" + std::to_string(ports.http) + "/loginpopupad.aspx?uid=demo";

  std::string body;
  ASSERT_EQ(service::HttpGetText(url, body), service::kHttpOk);
  Json::Value document;
  std::istringstream body_stream(body);
  ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), body_stream, &document, nullptr)) << body;
  const auto adverts = popups::ParsePopupAdverts(body);
  ASSERT_TRUE(adverts.has_value()) << body;
  EXPECT_GE(adverts->size(), 2u);
  EXPECT_EQ(adverts->size(), document.size()) << "the client shows every advert: " << body;
  for (const auto& advert : *adverts) {
    // Chinese text for the user, and time to read it before it fades.
    EXPECT_TRUE(std::any_of(advert.content.begin(), advert.content.end(), [](char c) {
      return static_cast<unsigned char>(c) >= 0x80;
    })) << advert.content;
    if (advert.auto_close) {
      EXPECT_GE(advert.delay, 5u) << advert.content;
    }
  }

  // An operator's own adverts take their place.
  std::ofstream(config.data_dir / "adverts.json") << "[]";
  ASSERT_EQ(service::HttpGetText(url, body), service::kHttpOk);
  EXPECT_EQ(body, "[]");
  service.Stop();
}

TEST(FreightdWebAdverts, EachPanelHasItsPageAndThePlaceNamesNoOtherFile) {
  freightd::ServiceConfig config = testsupport::LoopbackServiceConfig();
  config.demo_adverts = true;
  freightd::FreightService service(config);
  const auto ports = service.Start();
  httplib::Client http("127.0.0.1", ports.http);
  const auto page = [&](const std::string& place) {
    auto answer = http.Get(std::string(freightd::kWebAdvertPath) + "?pos=" + place);
    return answer ? std::make_pair(answer->status, answer->body) : std::make_pair(0, std::string());
  };

  for (const char* place : {"left", "right", "side"}) {
    const auto [status, body] = page(place);
    EXPECT_EQ(status, 200) << place;
    EXPECT_NE(body.find("id=\"advert\" href=\"http://"), std::string::npos) << place << ": " << body;
  }
  // Only the panels' places are answered: nothing else of the data folder is reachable.
  std::ofstream(config.data_dir / "webad_x.html") << "operator's other file";
  for (const char* place : {"", "x", "LEFT", "..%2Ffreightd.db", "left%2F..%2F..%2Fx"}) {
    EXPECT_EQ(page(place).first, 404) << place;
  }
  // The operator's page of a place takes the demo's place.
  std::ofstream(config.data_dir / "webad_right.html") << "<p>本地广告</p>";
  EXPECT_EQ(page("right").second, "<p>本地广告</p>");
  EXPECT_NE(page("left").second.find("advert"), std::string::npos);
  service.Stop();

  // Without demo adverts a panel shows an empty page rather than an error.
  config.demo_adverts = false;
  std::filesystem::remove(config.data_dir / "webad_right.html");
  freightd::FreightService plain(config);
  const auto plain_ports = plain.Start();
  httplib::Client plain_http("127.0.0.1", plain_ports.http);
  auto empty = plain_http.Get(std::string(freightd::kWebAdvertPath) + "?pos=left");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->status, 200);
  EXPECT_EQ(empty->body.find("advert\""), std::string::npos) << empty->body;
  EXPECT_NE(empty->body.find("<body></body>"), std::string::npos) << empty->body;
  plain.Stop();
}

}  // namespace
