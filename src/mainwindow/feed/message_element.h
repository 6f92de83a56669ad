#pragma once
// CMessageElementUI: one notice as the message lists hold it. The record's fields are members of
// the row, so handing over a record means handing over its row. Rows are plain objects that the
// list paints; they are not widgets, so the row-deletion thread may free them.
// BuildRecord makes a row from a parsed notice message on the dispatch thread.
#include <cstdint>
#include <memory>
#include <string>

namespace sotp {
class CPPSotp2;
}

namespace feed {

class CMessageElementUI {
 public:
  CMessageElementUI() = default;
  // Virtual so that a list may keep its own kind of row in the store.
  virtual ~CMessageElementUI() = default;
  CMessageElementUI(const CMessageElementUI&) = delete;
  CMessageElementUI& operator=(const CMessageElementUI&) = delete;

  // The notice record, in the service's order. Texts are UTF-8.
  int32_t ID = 0;
  int32_t LineNum = 0;  // 0 is the newest notice of the counted snapshot
  int32_t TypeID = 0;
  int32_t UserID = 0;
  int32_t CityID = 0;    // area code without its leading zero
  int32_t GlobalID = 0;  // 0: the notice cannot be deleted
  std::string FromCity;
  std::string ToCity;
  std::string Message;  // empty: not loaded, painted as a placeholder
  std::string Phone;
  std::string State;
  std::string SendTime;

  // A row without notice text is painted blank, one line tall.
  bool IsPlaceholder() const { return Message.empty(); }

  // Row fields: index in the store, selection, the list that holds the row, the composed text.
  int32_t Position() const { return position_; }
  void SetPosition(int32_t position) { position_ = position; }
  bool Selected() const { return selected_; }
  void SetSelected(bool selected) { selected_ = selected; }
  void* Owner() const { return owner_; }
  void SetOwner(void* owner) { owner_ = owner; }
  const std::string& DisplayText() const { return display_text_; }
  void SetDisplayText(std::string text) { display_text_ = std::move(text); }

 private:
  int32_t position_ = 0;
  bool selected_ = false;
  void* owner_ = nullptr;
  std::string display_text_;
};

// Live notices show only the time of day: the text after the first space, when that space is
// not the first character ("2016-05-12 08:31:05" becomes "08:31:05").
std::string TrimLiveSendTime(const std::string& send_time);

// The record of a notice message (signs 2, 10, 11, 12). Missing integers read -1 and missing
// texts read empty; live notices (10, 12) keep only the time of SendTime. Null for other signs,
// and for a live search hit (12) while the search results show the user's own notices.
std::unique_ptr<CMessageElementUI> BuildRecord(const sotp::CPPSotp2& message, bool own_notices_shown);

}  // namespace feed
