/*
 * Holds two built-in keyword tables as entry strings and answers lookups by category name. Lookup
 * finds the first entry that contains "<category>|" and passes it to ItemsOfEntry, which splits it
 * at each "$". The public methods only choose which table to search, and whether to clear the list
 * passed in or return a new one. CKeywordList copies both arrays into its own vectors, so AddEntry
 * can append to the first table without touching the shared arrays.
 */
#include "keywords/keyword_list.h"

namespace keywords {
namespace {

// clang-format off
const char* const kFirstTable[] = {
    "常用短语|随车装$货到自提$车已定好，$马上装车，$不占空间，$请打手机，$更正信息$在一个厂装，$货在本站，$货主在本站等，$货主跟车，$货主管饭，$两货可一起走，$今天定车，明早装货，$晚上也可以装，$求多部后八轮或半挂，$求大小车，$货已定，请勿打扰。$装车付一半运费，货到付清。$货到就卸，不压车！$",
    "常用字|不$占$用$空$可$以$上$走$剩$或$是$跟$来$拉$装$的$每$在$带$也$各$等$和$超$",
    "常用词|时间$包装$货源$货主$配货$短途$长途$本地$本站$长期$回程$专线$定车$以上$以下$以内$左右$方向$附近$最好$吨位$直径$",
    "单位|台$部$方$件$张$箱$立方$公斤$公里$",
    "其它|长$宽$高$前$后$左$右$上$下$大$小$多$少$单$双$东$西$南$北$",
    "货物大类|整车$零担$重货$抛货$泡货$普货$",
    "货物中类|原料$配件$矿产$设备$仪器$电器$家俱$建材$钢材$木材$铸件$药材$医药$食物食品类$牲畜$牧产品$渔产品$化工$化肥农药$轻工产品$危险品$石油及制品$",
    "货物小类|其它$蔬菜$水果$",
    "车辆长度|4米$4.2米$4.3米$4.5米$4.8米$5米$5.8米$6米$6.2米$6.8米$7米$7.2米$7.4米$7.6米$7.8米$8米$8.7米$8.8米$9米$9.6米$12.5米$13米$",
    "车辆类型|挂车$半挂车$单桥车$双桥车$高栏车$五轮车$后八轮车$前四后八车$二拖三车$二拖四车$平板车$保温车$冷藏车$自卸车$封闭车$半封闭车$棉被车$集装箱车$斯太尔车$大货车$小货车$高底板$其它车型$",
    "运费|价格高$价高急走$价格面议$价格好商量$全价$",
};
// clang-format on

// clang-format off
const char* const kSecondTable[] = {
    "时间|早上$上午$中午$下午$晚上$今天$明早$每天$年$月$日$",
    "包装|袋装$桶装$箱装$",
    "食物食品类|食品$粮食$蔬菜$水果$饮料$白酒$",
    "其它车型|罐车$大篷车$底盘车$",
    "其它|煤炭$铁粉$焦炭$硅铁$电石$木板$板方$玻璃$烟花$树苗$蜜蜂$油漆$卷纸$板纸$毛发$饲料$面粉$自行车$收割机$",
    "蔬菜|萝卜$白菜$大蒜$蒜苔$元葱$土豆$山药$牛蒡$豆角$青椒$大葱$",
    "水果|梨$桃$苹果$香蕉$桔子$甘蔗$菠萝$西瓜$哈密瓜$柿子$",
};
// clang-format on

void Lookup(const std::vector<std::string>& table, std::string_view category, std::vector<std::string>& items,
            bool clear) {
  // Clearing happens before the search, so a category that is not found still leaves items empty
  // when clear is true.
  if (clear) items.clear();
  const std::string key = std::string(category) + "|";
  for (const std::string& entry : table) {
    if (entry.find(key) == std::string::npos) continue;
    for (std::string& item : ItemsOfEntry(entry)) items.push_back(std::move(item));
    // Stops at the first match, so a later entry with the same category, such as one appended by
    // AddEntry, is never read.
    return;
  }
}

}  // namespace

std::vector<std::string> ItemsOfEntry(std::string_view entry) {
  std::vector<std::string> items;
  const size_t bar = entry.find('|');
  // An entry with no "|" gives no items.
  if (bar == std::string_view::npos) return items;
  std::string_view rest = entry.substr(bar + 1);
  for (size_t end = rest.find('$'); end != std::string_view::npos; end = rest.find('$')) {
    // Worked example: "单位|台$部$方$" yields 台, 部, 方. "x|$$a" yields nothing, because both pieces
    // before a "$" are empty and "a" has no closing "$".
    if (end > 0) items.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  return items;
}

CKeywordList::CKeywordList()
    : first_(std::begin(kFirstTable), std::end(kFirstTable)),
      second_(std::begin(kSecondTable), std::end(kSecondTable)) {}

void CKeywordList::GetFirstTableItems(std::string_view category, std::vector<std::string>& items,
                                      bool clear) const {
  Lookup(first_, category, items, clear);
}

void CKeywordList::GetSecondTableItems(std::string_view category, std::vector<std::string>& items,
                                       bool clear) const {
  Lookup(second_, category, items, clear);
}

std::vector<std::string> CKeywordList::FirstTableItems(std::string_view category) const {
  std::vector<std::string> items;
  GetFirstTableItems(category, items);
  return items;
}

std::vector<std::string> CKeywordList::SecondTableItems(std::string_view category) const {
  std::vector<std::string> items;
  GetSecondTableItems(category, items);
  return items;
}

void CKeywordList::AddEntry(std::string entry) {
  first_.push_back(std::move(entry));
}

}  // namespace keywords
