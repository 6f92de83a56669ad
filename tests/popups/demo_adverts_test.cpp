// The demo service's adverts, read as the client reads them.
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "freight_service.h"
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

}  // namespace
