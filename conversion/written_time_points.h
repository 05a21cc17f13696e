#pragma once
// The time points one series has written so far, to tell a reading that
// replaces one of its own series (a repeat within its file) from one that
// replaces an earlier file's. A series comes in time order nearly always:
// while it does, the points stay a sorted list in reading order, searched
// by halves; the first step against that order moves them into a hash set.

#include <unordered_set>
#include <vector>

namespace conversion {

class WrittenTimePoints {
 public:
  void Clear();
  void Add(double t);
  bool Contains(double t) const;

 private:
  enum class Order { Descending, Ascending, None };

  std::vector<double> in_order_;          // while Order is not None
  std::unordered_set<double> unordered_;  // once it is
  Order order_ = Order::Descending;
};

}  // namespace conversion
