/*
 * Computes a median by sorting a copy; for {3, 1, 2, 4} the middle pair 2 and 3 gives 2.5.
 */
#include "statistics.hpp"

#include <algorithm>

namespace dorvale::bench {

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  if (values.size() % 2 == 1) return values[middle];
  return (values[middle - 1] + values[middle]) / 2;
}

}  // namespace dorvale::bench
