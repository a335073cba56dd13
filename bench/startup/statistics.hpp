#pragma once

#include <vector>

namespace dorvale::bench {

/// The median of `values` (the mean of the middle two for an even count); 0 for none.
double median(std::vector<double> values);

}  // namespace dorvale::bench
