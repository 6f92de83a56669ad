#pragma once
// Demo data of a fresh data folder: accounts that reach every login result and search scope,
// and realistic notices for every city of the place tables, made from keyword tables.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "protocol_limits.h"
#include "storage/storage.h"

namespace freightd {

struct City {
  std::string name;
  int32_t code = 0;  // area code without its leading zero
};

// Every city of the area-code table, once each.
const std::vector<City>& DemoCities();

// Makes notice texts, telephones and routes from the keyword tables.
// The telephone goes into the notice's telephone field only, never into its text.
class NoticeMaker {
 public:
  explicit NoticeMaker(uint32_t seed) : random_(seed) {}
  explicit NoticeMaker(std::seed_seq& seed) : random_(seed) {}
  // A notice listed under `city`, of a random type, by one of the publisher accounts.
  Notice Make(const City& city, const std::vector<int32_t>& publishers, int64_t sent_ms);
  // One of the demo cities.
  const City& AnyCity() { return Pick(DemoCities()); }

 private:
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[std::uniform_int_distribution<size_t>(0, items.size() - 1)(random_)];
  }
  std::string Telephone();

  std::mt19937 random_;
};

// Live notices number `first` to `first + count - 1` of the simulation for the seed, each in
// `city` or, without one, in a random city. One random stream per batch, seeded by the seed and
// `first`: the same batch is always the same notices, and a service restarted on its data folder
// starts its next batch after the last notice it made, on a stream of its own, instead of making
// the same notices again. (A stream per notice cost more than storing the notice.)
std::vector<Notice> MakeSimulatedNotices(uint32_t seed, int64_t first, int count,
                                         const std::vector<int32_t>& publishers, int64_t sent_ms,
                                         const City* city = nullptr);

// The demo city of that name, or of that area code (without its leading zero); nullptr for none.
const City* FindDemoCity(const std::string& name_or_code);

// Seeds accounts (their passwords hashed at `cost`) and `per_city` notices for every city into an empty
// store, in one transaction (a store seeded meanwhile by another node is left as it is). Returns the user ids
// of the publisher accounts (used by the simulation).
std::vector<int32_t> SeedDemoData(Storage& store, uint32_t seed, int per_city, const PasswordCost& cost);

// The publisher accounts of a seeded store.
std::vector<int32_t> PublisherIds(const Storage& store);

}  // namespace freightd
