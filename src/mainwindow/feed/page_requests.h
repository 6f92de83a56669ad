#pragma once
// Which pages a paint of a message list asks for. The list walks the display rows it paints,
// newest first; an empty slot it reaches gets a placeholder row, and the page of that slot's line
// is asked for ("getpagemsg") after the paint. Page 1 (lines 0 to 29) is never asked for: the
// service sends it by itself after the count reply. Every page is asked for at most once per
// reset, and every page met in one paint is asked for, in the order met.
#include <cstdint>
#include <vector>

#include "mainwindow/feed/feed_store.h"

namespace feed {

class PaintPages {
 public:
  explicit PaintPages(FeedStore& store) : store_(store) {}

  // The row to paint at the display row (null past the last slot). An empty slot first gets a
  // placeholder row, and its page is noted when it is 2 or more and not yet asked for.
  CMessageElementUI* RowToPaint(int32_t display_row);

  // The pages to raise "getpagemsg" for once the paint is done.
  const std::vector<int32_t>& Pages() const { return pages_; }

 private:
  FeedStore& store_;
  std::vector<int32_t> pages_;
};

// Walks `row_count` display rows from `first_row` (stopping at the last slot) as a paint does and
// returns the pages to ask for.
std::vector<int32_t> PagesForPaint(FeedStore& store, int32_t first_row, int32_t row_count);

}  // namespace feed
