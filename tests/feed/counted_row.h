#pragma once
// A notice row that counts its destruction, to see when and by whom rows are freed.
#include <atomic>
#include <memory>
#include <string>

#include "mainwindow/feed/message_element.h"

namespace feed::testing {

class CountedRow : public CMessageElementUI {
 public:
  CountedRow(std::atomic<int>* freed, std::string message) : freed_(freed) { Message = std::move(message); }
  ~CountedRow() override { freed_->fetch_add(1); }

 private:
  std::atomic<int>* freed_;
};

inline std::unique_ptr<CMessageElementUI> Counted(std::atomic<int>* freed, std::string message = "notice") {
  return std::make_unique<CountedRow>(freed, std::move(message));
}

inline std::unique_ptr<CMessageElementUI> Notice(std::string message) {
  auto row = std::make_unique<CMessageElementUI>();
  row->Message = std::move(message);
  return row;
}

}  // namespace feed::testing
