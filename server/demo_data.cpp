/*
 * Produces the demo's data: cities from the area-code table, random freight and vehicle notices
 * built from fixed word lists, and a first seeding of the store. The seeding adds test accounts,
 * eight publisher accounts and a history of notices per city. NoticeMaker draws every random
 * choice. MakeSimulatedNotices rebuilds its generator from the seed and the running count, so the
 * same seed and count give the same batch.
 */
#include "demo_data.h"

#include <chrono>
#include <set>

#include "password_hash.h"
#include "places/city_list.h"
#include "sotp/vocabulary.h"
#include "storage/notice_store.h"

namespace freightd {
namespace {

// Word lists the notice texts are assembled from, one pick per slot in the text.
const std::vector<std::string> kGoods = {"钢材",     "煤炭", "化肥", "水泥",     "木材",     "家具", "粮食",
                                         "蔬菜",     "水果", "建材", "机械设备", "日用百货", "服装", "纸箱",
                                         "塑料颗粒", "玻璃", "瓷砖", "饲料",     "电缆",     "石材"};
const std::vector<std::string> kLengths = {"4.2米", "6.8米", "7.6米", "9.6米", "13米", "17.5米"};
const std::vector<std::string> kBodies = {"高栏", "平板", "厢式", "冷藏", "半挂", "低栏"};
const std::vector<std::string> kWeights = {"5吨", "10吨", "15吨", "20吨", "25吨", "30吨", "32吨"};
const std::vector<std::string> kPrices = {"运费面议",   "价格优惠",   "每吨120元", "每吨180元",
                                          "整车3500元", "整车5200元", "现金结算",  "回单付"};
const std::vector<std::string> kExtras = {"急走",   "今天装车", "明天装货", "长期合作",
                                          "可配货", "随时发车", "求车",     "有车的联系"};

// Publisher accounts are named pub1 to pub8; PublisherIds finds them again by these names.
constexpr const char* kPublisherPrefix = "pub";
constexpr int kPublisherCount = 8;

}  // namespace

const std::vector<City>& DemoCities() {
  // Built once, on first use, and shared by every caller.
  static const std::vector<City> cities = [] {
    std::vector<City> list;
    std::set<std::string> seen;
    for (const auto& entry : places::CCityList().AreaCodeEntries()) {
      // Skips entries without a name or code, and any repeated name, so a city keeps the code of
      // its first entry.
      if (entry.name.empty() || entry.code.empty() || !seen.insert(entry.name).second) continue;
      list.push_back({entry.name, static_cast<int32_t>(std::stol(entry.code))});
    }
    return list;
  }();
  return cities;
}

std::string NoticeMaker::Telephone() {
  static const std::vector<std::string> prefixes = {"138", "139", "136", "135", "158", "186", "187", "150"};
  std::string phone = Pick(prefixes);
  // A three-digit prefix plus eight random digits: eleven digits in all.
  for (int i = 0; i < 8; ++i)
    phone += static_cast<char>('0' + std::uniform_int_distribution<int>(0, 9)(random_));
  return phone;
}

Notice NoticeMaker::Make(const City& city, const std::vector<int32_t>& publishers, int64_t sent_ms) {
  const auto& cities = DemoCities();
  // Drawn from all demo cities, so it may be the same city as the one the notice is listed in.
  const City& other = Pick(cities);
  Notice n;
  // Any type in the inclusive range. Freight gets the goods-wanted text; every other type gets the
  // vehicle text.
  n.type = std::uniform_int_distribution<int>(sotp::kNoticeFreight, sotp::kNoticeVehicle)(random_);
  // 0 when there are no publishers.
  n.user_id = publishers.empty() ? 0 : Pick(publishers);
  n.city_id = city.code;
  n.from_city = city.name;
  n.to_city = other.name;
  n.phone = Telephone();
  if (n.type == sotp::kNoticeFreight) {
    n.message = city.name + "到" + other.name + "，有" + Pick(kWeights) + Pick(kGoods) + "，求" +
                Pick(kLengths) + Pick(kBodies) + "车，" + Pick(kPrices) + "，" + Pick(kExtras) + "。";
  } else {
    n.message = Pick(kLengths) + Pick(kBodies) + "车，" + city.name + "回" + other.name + "，求" +
                Pick(kGoods) + "等货源，" + Pick(kExtras) + "。";
  }
  n.sent_ms = sent_ms;
  n.send_time = FormatSendTime(sent_ms);
  return n;
}

std::vector<Notice> MakeSimulatedNotices(uint32_t seed, int64_t first, int count,
                                         const std::vector<int32_t>& publishers, int64_t sent_ms,
                                         const City* city) {
  // Both halves of the 64-bit index go into the seed, so batches starting at different counts draw
  // different notices.
  std::seed_seq sequence{seed, static_cast<uint32_t>(first), static_cast<uint32_t>(first >> 32)};
  NoticeMaker maker(sequence);
  std::vector<Notice> made;
  // A count of zero or less makes an empty batch.
  made.reserve(count > 0 ? count : 0);
  for (int i = 0; i < count; ++i) {
    const City& listed_in = city ? *city : maker.AnyCity();
    made.push_back(maker.Make(listed_in, publishers, sent_ms));
  }
  return made;
}

const City* FindDemoCity(const std::string& name_or_code) {
  // Text of up to six digits is read as a code, e.g. "010" as 10. Other text is matched by name,
  // with the code set to -1.
  const bool digits = !name_or_code.empty() && name_or_code.size() <= 6 &&
                      name_or_code.find_first_not_of("0123456789") == std::string::npos;
  const int32_t code = digits ? static_cast<int32_t>(std::stol(name_or_code)) : -1;
  for (const auto& city : DemoCities()) {
    if (city.name == name_or_code || city.code == code) return &city;
  }
  return nullptr;
}

std::vector<int32_t> SeedDemoData(Storage& store, uint32_t seed, int per_city, const PasswordCost& cost) {
  store.Begin();
  // Another node sharing the store may have seeded it since the caller looked.
  if (!store.Empty()) {
    store.Commit();
    return PublisherIds(store);
  }
  // Each password here is the account name, except the publishers', which are publisher1 to
  // publisher8. The returned id is kept only for publishers.
  auto add = [&](Account a, const std::string& password) {
    return store.AddAccount(a, HashPassword(password, cost));
  };

  Account demo;
  demo.account = "demo";
  demo.name = "演示用户";
  demo.rank = "金牌会员";
  demo.city = "北京";
  demo.default_city = "北京";
  demo.create_city = "北京";
  demo.phone1 = "010-62345678";
  demo.mobile = "13812345678";
  demo.user_type = "000";
  demo.gender = "1";
  demo.company = "演示物流有限公司";
  demo.real_name = "张三";
  demo.number = "8001";
  demo.local_keyword = "钢材,煤炭;化肥";
  demo.send_interval = 30;
  add(demo, "demo");

  // Copies demo, so every field not changed here stays as in demo.
  Account province = demo;
  province.account = "hebei";
  province.name = "河北用户";
  province.city = "石家庄";
  province.default_city = "石家庄";
  province.create_city = "石家庄";
  province.user_type = "100";
  province.number = "";
  province.phone1 = "0311-87654321";
  add(province, "hebei");

  // Copied from province, so it keeps province's city and phone fields and changes only the name
  // and type.
  Account city = province;
  city.account = "sjz";
  city.name = "石家庄用户";
  city.user_type = "200";
  add(city, "sjz");

  // Sees only part of each telephone number in the lists (the last digit of its type).
  Account restricted = demo;
  restricted.account = "restricted";
  restricted.name = "受限用户";
  restricted.user_type = "002";
  add(restricted, "restricted");

  Account locked = demo;
  locked.account = "locked";
  locked.locked = true;
  add(locked, "locked");

  Account tester = demo;
  tester.account = "tester";
  tester.name = "测试用户";
  tester.test_user = true;
  add(tester, "tester");

  Account single = demo;
  single.account = "single";
  single.single_session = true;
  add(single, "single");

  Account expired = demo;
  expired.account = "expired";
  expired.refusal = "您的账号已过期，请联系客服续费。";
  add(expired, "expired");

  Account busy = demo;
  busy.account = "busy";
  busy.daily_limit = 1;
  busy.send_interval = 0;
  add(busy, "busy");

  std::vector<int32_t> publishers;
  for (int i = 1; i <= kPublisherCount; ++i) {
    Account pub = demo;
    pub.account = kPublisherPrefix + std::to_string(i);
    pub.name = "货运信息部" + std::to_string(i);
    pub.number = "";
    pub.daily_limit = 1000000;
    pub.send_interval = 0;
    publishers.push_back(add(pub, "publisher" + std::to_string(i)));
  }

  NoticeMaker maker(seed);
  const int64_t now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
  // Oldest first, so the newest notices have the highest ids; a few minutes apart.
  for (int round = per_city - 1; round >= 0; --round) {
    for (const City& c : DemoCities()) {
      Notice n = maker.Make(c, publishers, now_ms - static_cast<int64_t>(round) * 180000);
      store.AddNotice(n);
    }
  }
  store.Commit();
  return publishers;
}

std::vector<int32_t> PublisherIds(const Storage& store) {
  std::vector<int32_t> ids;
  for (int i = 1; i <= kPublisherCount; ++i) {
    // A missing publisher is skipped, so fewer than eight ids can come back.
    if (auto a = store.FindAccount(kPublisherPrefix + std::to_string(i))) ids.push_back(a->user_id);
  }
  return ids;
}

}  // namespace freightd
