/*
 * Builds the demo adverts document from a fixed table, one JSON object per entry, in table order.
 */
#include "demo_adverts.h"

namespace freightd {
namespace {

struct DemoAdvert {
  const char* title;
  const char* content;
  // Seconds, written to "Delay"; the third entry has 0 and no automatic close.
  int delay_seconds;
  bool auto_close;
};

constexpr DemoAdvert kDemoAdverts[] = {
    {"{f 微软雅黑 16}{c #D03020}物流园区招商{/c}{/f}",
     "{f 微软雅黑 13}城北物流园区新建仓库与停车场即将投用，诚邀货运信息部入驻，前三个月免租金。{/f}", 8,
     true},
    {"{f 微软雅黑 16}{c #1E4F8C}会员续费优惠{/c}{/f}",
     "{f 微软雅黑 13}本月续费年度会员赠送两个月服务期，并开通全国信息搜索。{/f}", 10, true},
    {"{f 微软雅黑 16}{c #2F6FB8}货车保险团购{/c}{/f}",
     "{f 微软雅黑 13}货车交强险与商业险团购开始报名，会员享受专属折扣，详情请咨询当地客服。{/f}", 0, false},
};

}  // namespace

Json::Value DemoAdverts() {
  Json::Value adverts(Json::arrayValue);
  for (const DemoAdvert& demo : kDemoAdverts) {
    Json::Value advert;
    advert["title"] = demo.title;
    advert["Content"] = demo.content;
    advert["Width"] = 0;  // the popup layout's own size
    advert["Height"] = 0;
    advert["Delay"] = demo.delay_seconds;
    advert["AutoClose"] = demo.auto_close;
    adverts.append(advert);
  }
  return adverts;
}

}  // namespace freightd
