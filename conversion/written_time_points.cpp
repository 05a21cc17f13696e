#include "conversion/written_time_points.h"

#include <algorithm>
#include <functional>

namespace conversion {

void WrittenTimePoints::Clear() {
  in_order_.clear();
  unordered_.clear();
  order_ = Order::Descending;
}

void WrittenTimePoints::Add(double t) {
  if (order_ == Order::None) {
    unordered_.insert(t);
    return;
  }
  if (in_order_.size() == 1 && t > in_order_.back()) order_ = Order::Ascending;
  const bool in_step = in_order_.empty() ||
                       (order_ == Order::Descending ? t < in_order_.back() : t > in_order_.back());
  if (in_step) {
    in_order_.push_back(t);
    return;
  }
  if (t == in_order_.back()) return;  // written already
  order_ = Order::None;
  unordered_.insert(in_order_.begin(), in_order_.end());
  unordered_.insert(t);
  in_order_.clear();
}

bool WrittenTimePoints::Contains(double t) const {
  switch (order_) {
    case Order::Descending:
      return std::binary_search(in_order_.begin(), in_order_.end(), t, std::greater<double>());
    case Order::Ascending:
      return std::binary_search(in_order_.begin(), in_order_.end(), t);
    case Order::None:
      break;
  }
  return unordered_.contains(t);
}

}  // namespace conversion
